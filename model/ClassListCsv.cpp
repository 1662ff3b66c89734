/*
 * Reads the bytes of a class list into rows with one field per ClassColumn. ParseClassList settles
 * the encoding and turns the text into UTF-8, guesses the separator, and lets SplitRecords cut the
 * text into raw records. The first record that is not blank is the header; it maps cell positions
 * to columns, and the later records are read through that map. A header fault ends the parse
 * before any row is made, while trouble in one row is noted on that row and the rest are still
 * read.
 */
#include "model/ClassListCsv.h"

#include "platform/Windows1252.h"

#include <algorithm>
#include <array>

namespace
{

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kQuote = '"';

struct ColumnNames
{
    // The entries must stand in ClassColumn order, because ParseClassList uses the column's value
    // as an index into the table.
    ClassColumn column;
    // Unused places are empty and are passed over in a search. The first name is the one shown
    // when the column is missing.
    std::array<std::string_view, 6> names;
};

// Lower case; what a teacher's spreadsheet is likely to call each column.
constexpr ColumnNames kColumnNames[] = {
    {ClassColumn::Name, {"name", "navn", "", "", "", ""}},
    {ClassColumn::Address, {"address", "adresse", "e-post", "epost", "email", "e-mail"}},
    {ClassColumn::Language, {"language", "spr\xC3\xA5k", "sprak", "", "", ""}},
    {ClassColumn::Picture, {"picture", "bilde", "", "", "", ""}},
    {ClassColumn::Login, {"login", "brukernavn", "", "", "", ""}},
    {ClassColumn::Password, {"password", "passord", "", "", "", ""}},
    {ClassColumn::Class, {"class", "klasse", "", "", "", ""}},
    {ClassColumn::Adults, {"adults", "voksne", "copy", "kopi", "", ""}},
};

constexpr ClassColumn kRequired[] = {ClassColumn::Name, ClassColumn::Address, ClassColumn::Language};

// Tells UTF-8 from Windows-1252 by its byte pattern: a lead byte must be followed by the right
// number of bytes from 0x80 to 0xBF. A Windows-1252 "å" is 0xE5, which calls for two such bytes,
// so "språk" in that encoding fails at the "k".
bool IsUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t follow = 0;
        if (lead < 0x80)
            follow = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            follow = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            follow = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        // The text ends in the middle of a character.
        if (i + follow >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= follow; ++k)
        {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string AsciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The separator the header row uses: the one of ';' and ',' it holds more of
// outside quotes (a comma when neither).
char SeparatorOf(std::string_view text)
{
    int commas = 0;
    int semicolons = 0;
    bool quoted = false;
    for (const char c : text)
    {
        // A doubled quote flips the state twice and so leaves it as it was. Line breaks inside
        // quotes belong to the header and do not end the count.
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // "navn;adresse;klasse" counts two semicolons and no commas, giving ';'. A tie gives the
    // comma.
    return semicolons > commas ? ';' : ',';
}

struct Record
{
    int line = 0;
    std::vector<std::string> cells;
    bool unterminatedQuote = false;
};

// Walks the text once, with `quoted` deciding whether separators and line breaks are plain text.
// Lines are counted as in the file, so errors can point to where a row starts.
std::vector<Record> SplitRecords(std::string_view text, char separator)
{
    std::vector<Record> records;
    Record record;
    std::string cell;
    bool quoted = false;
    bool started = false; // the record has a character
    int line = 1;
    record.line = 1;
    const auto endRecord = [&]
    {
        record.cells.push_back(cell);
        cell.clear();
        // A line with no characters is dropped here, but its line break is still counted by the
        // caller.
        if (started)
            records.push_back(std::move(record));
        record = Record{};
        started = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // Two quotes inside a quoted cell stand for one, and the second is skipped so that it
            // does not close the cell.
            if (c == kQuote && i + 1 < text.size() && text[i + 1] == kQuote)
            {
                cell += kQuote;
                ++i;
            }
            else if (c == kQuote)
                quoted = false;
            else
            {
                // A quoted line break stays in the cell but moves the count on, or later rows
                // would report too low a line.
                if (c == '\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            // CR LF is one line break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRecord();
            ++line;
            // endRecord has just reset the record, so its starting line is set again here.
            record.line = line;
            continue;
        }
        started = true;
        if (c == kQuote)
            quoted = true;
        else if (c == separator)
        {
            record.cells.push_back(cell);
            cell.clear();
        }
        else
            cell += c;
    }
    // A quote still open at the end has taken in the rest of the text, so only this last record
    // can be marked.
    if (quoted)
        record.unterminatedQuote = true;
    // Stores a last line that has no line break; after a final line break nothing has started and
    // nothing is added.
    endRecord();
    return records;
}

bool AllEmpty(const std::vector<std::string>& cells)
{
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return Trimmed(cell).empty(); });
}

} // namespace

std::optional<ClassColumn> ColumnNamed(const std::string& header)
{
    const std::string wanted = AsciiLower(Trimmed(header));
    for (const ColumnNames& names : kColumnNames)
    {
        for (const std::string_view name : names.names)
        {
            // Without the test for empty names, a blank header cell would match the first unused
            // place in the table and count as the name column.
            if (!name.empty() && wanted == name)
                return names.column;
        }
    }
    return std::nullopt;
}

ClassListParse ParseClassList(const std::string& bytes)
{
    ClassListParse parse;
    ClassListFile& file = parse.file;
    std::string text;
    // A byte-order mark settles the encoding without further checks, and is cut off so it does not
    // become part of the first header.
    if (std::string_view(bytes).starts_with(kByteOrderMark))
        text = bytes.substr(kByteOrderMark.size());
    else if (IsUtf8(bytes))
        text = bytes;
    else
    {
        file.encoding = ClassListFile::Encoding::Windows1252;
        text = platform::Cp1252ToUtf8(bytes);
    }
    file.separator = SeparatorOf(text);
    std::vector<Record> records = SplitRecords(text, file.separator);
    // Rows of nothing but separators and blanks are dropped, except one with an open quote, which
    // must reach the report.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const Record& record)
                                 { return !record.unterminatedQuote && AllEmpty(record.cells); }),
                  records.end());
    if (records.empty())
    {
        parse.fault = ClassListFault::Empty;
        return parse;
    }

    // Which cell of a row holds which column; -1 for a cell of no column.
    std::vector<int> cellColumn;
    for (const std::string& header : records.front().cells)
    {
        const std::optional<ClassColumn> column = ColumnNamed(header);
        if (!column)
        {
            if (!Trimmed(header).empty())
                file.ignoredColumns.push_back(Trimmed(header));
            // A cell of no known column still takes a place, or the cells after it would be read
            // into the wrong columns.
            cellColumn.push_back(-1);
            continue;
        }
        const int index = static_cast<int>(*column);
        // Different names can mean the same column: "adresse" and "epost" together are a repeat.
        if (file.columns[index])
        {
            parse.fault = ClassListFault::RepeatedColumn;
            parse.detail = Trimmed(header);
            return parse;
        }
        file.columns[index] = true;
        cellColumn.push_back(index);
    }
    for (const ClassColumn required : kRequired)
    {
        if (!file.Has(required))
        {
            parse.fault = ClassListFault::MissingColumns;
            // Only the first name of a column is added before the break, while the outer loop goes
            // on, so a header without address and language gives "address, language".
            for (const std::string_view name : kColumnNames[static_cast<int>(required)].names)
            {
                parse.detail += (parse.detail.empty() ? "" : ", ") + std::string(name);
                break;
            }
        }
    }
    if (parse.fault != ClassListFault::None)
        return parse;

    for (std::size_t r = 1; r < records.size(); ++r)
    {
        const Record& record = records[r];
        ClassListRow row;
        row.line = record.line;
        // Sized for all columns, so Get works for columns the header lacks and for cells a short
        // row leaves out.
        row.fields.resize(kClassColumnCount);
        if (record.unterminatedQuote)
            row.problem = ClassRowProblem::UnterminatedQuote;
        else if (record.cells.size() > cellColumn.size() &&
                 !AllEmpty({record.cells.begin() + static_cast<std::ptrdiff_t>(cellColumn.size()),
                            record.cells.end()}))
            row.problem = ClassRowProblem::TooManyFields;
        for (std::size_t c = 0; c < record.cells.size() && c < cellColumn.size(); ++c)
        {
            if (cellColumn[c] >= 0)
                row.fields[static_cast<std::size_t>(cellColumn[c])] = Trimmed(record.cells[c]);
        }
        file.rows.push_back(std::move(row));
    }
    return parse;
}
