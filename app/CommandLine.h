#pragma once
// What the program was asked to do on its command line. The child's program
// takes no arguments; the options are for the adult at a terminal.

#include <QString>
#include <QStringList>

struct CCommandLine
{
    enum class Action
    {
        Run,         // start the program as usual
        ShowHelp,    // print the options and end
        ResetPin,    // remove the adult's PIN for this machine's user, say so and end
        ImportClass, // bring a class list into the data folder, say what was done and end
        Error,       // an option the program does not know: say so and end
    };
    Action action = Action::Run;
    QString error; // what was wrong, for Action::Error
    // --data DIR: the folder for the stores and the pictures (a class's
    // folder on a shared disk); empty for the usual one.
    QString dataFolder;
    // --import DIR: a program folder whose stores and pictures the first
    // start with an empty data folder copies; empty for none.
    QString importFolder;
    // --import-class FILE: the class list (CSV) to bring in; --friends-in-class:
    // everyone in each of its classes is friends with everyone, also later.
    QString classList;
    bool friendsInClass = false;
};

// The command line as the program reads it (the first entry is the program).
CCommandLine ParseCommandLine(const QStringList& arguments);

// The text --help prints, UTF-8 ready for a terminal.
QString CommandLineHelp();

// Removes the adult's PIN for this machine's user (his or her own file) and
// returns the line to print and the exit code: 0 when there is no PIN any
// more, 1 when it could not be removed. Needs no display.
struct CResetPinResult
{
    QString line;
    int exitCode = 0;
};
CResetPinResult ResetPin();
