#pragma once

#include <QString>

#include "ui/program/CommandLine.h"

namespace lomtrak::ui {

// The user's own working directory for starts from the desktop menu: the application data
// location under ~/.local/share, which the user can always write to.
QString UserDataFolder();

// Applies the command line before the windows are made. --user-data makes UserDataFolder()
// the working directory, first creating it with a copy of the installed sample list when it
// has no list yet. A SOUBOR makes its folder the working directory, as a choice in the open
// dialog does, and is returned as the file to load instead of Data/vkl.ini (an empty text
// when none was given). Throws FileError when the user's folder cannot be made.
QString EnterStartFolder(const CommandLine& commandLine);

}  // namespace lomtrak::ui
