#include "app/CommandLine.h"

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
        "  -h, --help    vis denne teksten\n");
}
