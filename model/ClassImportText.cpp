/*
 * Turns the outcome of an import into Norwegian lines for the adult. ClassImportReportLines picks
 * one of three forms: a file that could not be read, rows that were refused, or a finished import
 * with its counts and remarks. It leaves the wording of the first two to ClassListFaultText and
 * ClassRowErrorText, whose sentences are built around the detail text set by the parser or the
 * import.
 */
#include "model/ClassImportText.h"

namespace
{

// The separator goes in front of an item once the text has content, so "a" and "b" give "a, b"
// with none left over at the end.
std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The keys are the labels that Check in ClassImport.cpp puts in a NotStorable error, and both
// places must agree. Anything not matched above ends as the password, so a new label needs its own
// test here.
std::string ColumnText(const std::string& column)
{
    if (column == "name")
        return "navnet";
    if (column == "address")
        return "adressen";
    if (column == "language")
        return "spr\u00e5ket";
    if (column == "login")
        return "brukernavnet";
    return "passordet";
}

} // namespace

std::string ClassListFaultText(ClassListFault fault, const std::string& detail)
{
    switch (fault)
    {
    case ClassListFault::None:
        return {};
    case ClassListFault::Empty:
        return "Filen er tom: den f\u00f8rste linjen skal navngi kolonnene (navn, adresse, spr\u00e5k, "
               "bilde, "
               "brukernavn, passord, og gjerne klasse og voksne).";
    // The detail may hold several columns, such as "name, language", and is put in as it is.
    case ClassListFault::MissingColumns:
        return "Den f\u00f8rste linjen mangler kolonnen " + detail +
               ". Den skal navngi kolonnene (navn, adresse, spr\u00e5k, bilde, brukernavn, passord, og "
               "gjerne "
               "klasse og voksne).";
    case ClassListFault::RepeatedColumn:
        return "Kolonnen \u00ab" + detail + "\u00bb st\u00e5r to ganger i den f\u00f8rste linjen.";
    }
    // Reached only for a value that is none of the cases; the function must still return a string.
    return {};
}

std::string ClassRowErrorText(const ClassRowError& error)
{
    std::string why;
    switch (error.problem)
    {
    case ClassRowProblem::UnterminatedQuote:
        why = "et anf\u00f8rselstegn (\") blir aldri lukket";
        break;
    case ClassRowProblem::TooManyFields:
        why = "flere felt enn den f\u00f8rste linjen har kolonner";
        break;
    case ClassRowProblem::NoName:
        why = "navnet mangler";
        break;
    case ClassRowProblem::BadAddress:
        // An empty detail means the cell was blank, so there is no address to quote.
        why = error.detail.empty() ? std::string("adressen mangler")
                                   : "\u00ab" + error.detail + "\u00bb er ingen e-postadresse";
        break;
    case ClassRowProblem::NoLanguage:
        why = "spr\u00e5ket mangler";
        break;
    case ClassRowProblem::UnknownLanguage:
        why = "spr\u00e5ket \u00ab" + error.detail + "\u00bb finnes ikke i Vimlo";
        break;
    case ClassRowProblem::NotStorable:
        // The detail is a column label here, not the text that could not be stored.
        why = ColumnText(error.detail) + " har tegn Vimlo ikke kan lagre";
        break;
    case ClassRowProblem::DuplicateAddress:
        // The detail is the earlier row's line number, already written as text.
        why = "samme adresse som linje " + error.detail;
        break;
    case ClassRowProblem::BadAdult:
        why = "\u00ab" + error.detail + "\u00bb (voksne) er ingen e-postadresse";
        break;
    }
    return "Linje " + std::to_string(error.line) + ": " + why + ".";
}

std::vector<std::string> ClassImportReportLines(const ClassImportReport& report)
{
    std::vector<std::string> lines;
    // A fault is tested first because the import then stopped before looking at any row.
    if (report.fault != ClassListFault::None)
    {
        lines.push_back("Klasselisten ble ikke hentet. " +
                        ClassListFaultText(report.fault, report.faultDetail));
        return lines;
    }
    // One heading and then a line for each bad row, in file order: two errors give three lines. No
    // counts follow, since nothing was applied.
    if (!report.errors.empty())
    {
        lines.push_back(
            "Klasselisten ble ikke hentet, ingen barn er lagt til eller endret. Rett disse linjene "
            "og pr\u00f8v igjen:");
        for (const ClassRowError& error : report.errors)
            lines.push_back(ClassRowErrorText(error));
        return lines;
    }
    lines.push_back("Klasselisten er hentet: " + std::to_string(report.added) + " nye barn, " +
                    std::to_string(report.updated) + " endret, " + std::to_string(report.unchanged) +
                    " uendret, " + std::to_string(report.friendLinksAdded) + " nye vennskap.");
    // The remarks from here on are added only when they have something to tell, so a plain import
    // gives one line.
    if (!report.picturesMissing.empty())
        lines.push_back("Disse bildene finnes ikke, og barna f\u00e5r det ukjente bildet: " +
                        Joined(report.picturesMissing));
    if (!report.picturesUnusable.empty())
        lines.push_back("Disse bildene kan ikke brukes, og barna f\u00e5r det ukjente bildet: " +
                        Joined(report.picturesUnusable));
    if (!report.ignoredColumns.empty())
        lines.push_back("Disse kolonnene ble ikke brukt: " + Joined(report.ignoredColumns));
    if (report.passwordsInFile)
        lines.push_back("Passordene er lagret kryptert i Vimlo. Slett klasselisten n\u00e5, s\u00e5 ingen "
                        "andre kan lese passordene i den.");
    return lines;
}
