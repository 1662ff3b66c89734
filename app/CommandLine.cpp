#include "app/CommandLine.h"

#include "platform/AdultPin.h"
#include "platform/Windows1252.h"

#include <exception>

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
        line.action = CCommandLine::Action::Error;
        line.error = QStringLiteral("Ukjent valg: %1").arg(argument);
        return line;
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
        "  -h, --help    vis denne teksten\n"
        "  --reset-pin   fjern voksenl\u00e5sens PIN-kode (om den er glemt) for din\n"
        "                brukerkonto p\u00e5 denne maskinen\n");
}

CResetPinResult ResetPin()
{
    try
    {
        const platform::CAdultPin pin(platform::AdultPinPath());
        const QString file = QString::fromStdString(pin.Path());
        if (pin.Remove())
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
