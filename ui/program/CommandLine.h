#pragma once

#include <QString>
#include <QStringList>

namespace lomtrak::ui {

// What the program was asked to do on its command line: lomtrak [--user-data] [SOUBOR],
// lomtrak --help, lomtrak --version.
struct CommandLine {
    enum class Action {
        Run,          // start the windows
        ShowHelp,     // print `text` (the Czech help) to standard output and end
        ShowVersion,  // print `text` (name and version) to standard output and end
        Fail,         // print `text` (what was wrong, then how to ask for help) to standard
                      // error and end with a failure
    };
    Action action = Action::Run;
    QString text;
    // The file to open, absolute and clean; empty when none was given.
    QString file;
    // Work in the user's own data folder instead of the working directory.
    bool userData = false;
};

// Reads `arguments` (program name first, as QCoreApplication::arguments() gives them).
// A relative SOUBOR is taken from `workingDir`. Needs a QCoreApplication for the help texts.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDir);

}  // namespace lomtrak::ui
