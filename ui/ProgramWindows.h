#pragma once

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

namespace lomtrak::ui {

// The program's three windows in start-up order: the main window, then the about box and the
// preview window, which stay hidden until a command shows them. The members are declared in
// that order so they are built in it and torn down the other way round. `startFile`, when
// given, is the list to load instead of Data/vkl.ini below the working directory.
struct ProgramWindows {
    explicit ProgramWindows(Dialogs* dialogs = nullptr, const QString& startFile = QString())
        : main(dialogs, nullptr, startFile), about(&main), preview(&main) {
        main.SetCompanions(&about, &preview);
    }

    TMain main;
    TAboutBox about;
    TNahled preview;
};

}  // namespace lomtrak::ui
