#pragma once

#include <memory>

#include "ui/about/Unit2.h"
#include "ui/main/Unit1.h"
#include "ui/preview/Unit3.h"

namespace lomtrak::ui {

// The program's windows: the main window, and the about box and the preview window, which are
// made the first time a command shows them, so that a start pays only for what it shows. They
// are torn down before the main window, their parent. `startFile`, when given, is the list to
// load instead of Data/vkl.ini below the working directory.
class ProgramWindows {
public:
    explicit ProgramWindows(Dialogs* dialogs = nullptr, const QString& startFile = QString())
        : main(dialogs, nullptr, startFile) {
        main.SetCompanions([this] { return &about(); }, [this] { return &preview(); });
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
    ~ProgramWindows() {
        preview_.reset();
        about_.reset();
    }

    TAboutBox& about() {
        if (!about_) about_ = std::make_unique<TAboutBox>(&main);
        return *about_;
    }
    TNahled& preview() {
        if (!preview_) preview_ = std::make_unique<TNahled>(&main);
        return *preview_;
    }
    // The preview window if a command has made it; nothing is made by asking.
    const TNahled* previewIfMade() const { return preview_.get(); }

    TMain main;

private:
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TNahled> preview_;
};

}  // namespace lomtrak::ui
