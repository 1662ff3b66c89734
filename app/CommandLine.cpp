#include "app/CommandLine.h"

#include "platform/Windows1252.h"
#include "platform/settings/AdultPin.h"

#include <exception>

namespace
{

// The folder (or file) given to `option` as "--option DIR" or "--option=DIR"
// at arguments[i] (moving i past it); false when `argument` is not that option.
bool ReadFolderOption(const QStringList& arguments, qsizetype& i, QLatin1String option, QString& folder,
                      CCommandLine& line, const QString& needs = QStringLiteral("en mappe"))
{
    const QString& argument = arguments[i];
    if (argument == option)
    {
        if (i + 1 < arguments.size())
            folder = arguments[++i];
        else
            folder.clear();
    }
    else if (argument.startsWith(option + QLatin1Char('=')))
        folder = argument.mid(option.size() + 1);
    else
        return false;
    if (folder.isEmpty())
    {
        line.action = CCommandLine::Action::Error;
        line.error = QStringLiteral("Valget %1 trenger %2").arg(option, needs);
    }
    return true;
}

} // namespace

CCommandLine ParseCommandLine(const QStringList& arguments)
{
    CCommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i)
    {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
        {
            line.action = CCommandLine::Action::ShowHelp;
            return line;
        }
        if (argument == QLatin1String("--reset-pin"))
        {
            line.action = CCommandLine::Action::ResetPin;
            continue;
        }
        if (argument == QLatin1String("--friends-in-class"))
        {
            line.friendsInClass = true;
            continue;
        }
        if (ReadFolderOption(arguments, i, QLatin1String("--data"), line.dataFolder, line) ||
            ReadFolderOption(arguments, i, QLatin1String("--import"), line.importFolder, line) ||
            ReadFolderOption(arguments, i, QLatin1String("--import-class"), line.classList, line,
                             QStringLiteral("en fil")))
        {
            if (line.action == CCommandLine::Action::Error)
                return line;
            continue;
        }
        line.action = CCommandLine::Action::Error;
        line.error = QStringLiteral("Ukjent valg: %1").arg(argument);
        return line;
    }
    if (!line.classList.isEmpty() && line.action == CCommandLine::Action::Run)
        line.action = CCommandLine::Action::ImportClass;
    else if (line.friendsInClass && line.classList.isEmpty())
    {
        line.action = CCommandLine::Action::Error;
        line.error = QStringLiteral("Valget --friends-in-class h\u00f8rer til --import-class");
    }
    return line;
}

QString CommandLineHelp()
{
    return QStringLiteral(
        "Bruk: vimlo [valg]\n"
        "Vimlo er e-post i bilder for barn. Uten valg starter programmet som vanlig.\n"
        "\n"
        "Valg:\n"
        "  -h, --help        vis denne teksten\n"
        "  --data MAPPE      hold brukerne, e-postene og bildene i MAPPE (f.eks. en klasses\n"
        "                    mappe p\u00e5 en delt disk) i stedet for i brukerens egen datamappe\n"
        "  --import MAPPE    hent brukere, e-post og bilder fra en tidligere programmappe;\n"
        "                    bare ved f\u00f8rste start, n\u00e5r datamappen er tom\n"
        "  --import-class FIL  hent barna i klasselisten FIL (CSV med kolonnene navn, adresse,\n"
        "                    spr\u00e5k, bilde, brukernavn, passord, og gjerne klasse og voksne)\n"
        "                    inn i datamappen, og avslutt\n"
        "  --friends-in-class  sammen med --import-class: alle i en klasse er venner med\n"
        "                    alle, ogs\u00e5 med barn som kommer til senere\n"
        "  --reset-pin       fjern voksenl\u00e5sens PIN-kode (om den er glemt) for din\n"
        "                    brukerkonto p\u00e5 denne maskinen\n"
        "\n"
        "En installert Vimlo holder dataene i $XDG_DATA_HOME/vimlo (vanligvis\n"
        "~/.local/share/vimlo). Startet fra en mappe den kan skrive i, holder den dem der.\n");
}

CResetPinResult ResetPin()
{
    try
    {
        const platform::CAdultPin pin(platform::AdultPinPath());
        const QString file = QString::fromStdString(pin.Path());
        const bool removed = pin.Remove();
        // A PIN the school set stays: only the computer's administrator removes it.
        const std::string school = platform::AdultPinReadPath();
        if (school != pin.Path() && platform::CAdultPin(school).IsSet())
            return {
                QStringLiteral("PIN-koden er bestemt av skolen (%1) og kan bare fjernes av den som styrer "
                               "maskinen.")
                    .arg(QString::fromStdString(school)),
                1};
        if (removed)
            return {
                QStringLiteral("PIN-koden for voksenl\u00e5sen er fjernet (%1). Programoppsett og Avslutt "
                               "sp\u00f8r ikke lenger etter den.")
                    .arg(file),
                0};
        return {QStringLiteral("Ingen PIN-kode var satt (%1 finnes ikke), s\u00e5 det var ingenting \u00e5 "
                               "fjerne.")
                    .arg(file),
                0};
    }
    catch (const std::exception& error)
    {
        // The program's error texts are Windows-1252.
        return {QStringLiteral("PIN-koden kunne ikke fjernes: %1")
                    .arg(QString::fromStdString(platform::Cp1252ToUtf8(error.what()))),
                1};
    }
}
