#pragma once

#include <QObject>
#include <memory>

#include "core/format_tool.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QToolBar;

namespace lomtrak {
class EntryTable;
}

namespace lomtrak::ui {

class Dialogs;
class EditBar;
class HandlerGuard;
class SecondTicks;
class TextCodec;

// The format panel ToolBar2 of the main window: a date/time format in Edit1, built from the
// specifiers of ComboBox1 (Button3 "<<", Button4 "?"), evaluated (Button2) and put into the
// format field of the edit bar's row (Button1), with UkazkaFormatu showing what the format gives
// now. It also keeps the clock that the samples read and the ticks that wake them.
//
// The window opens without the panel's controls; they are made when the panel is first shown.
class FormatPanel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QMainWindow* window;  // the panel's band goes in its tool bar area
        EntryTable& table;
        const TextCodec& codec;  // Edit1 takes what the list's encoding can store
        EditBar& editBar;        // the band goes above it; Button1 writes into its format field
        Dialogs& dialogs;
        const HandlerGuard& guard;  // runs the buttons' handlers
        const FormatSettings& settings;
    };
    explicit FormatPanel(const Parts& parts);
    ~FormatPanel() override;

    // Shows the band above the edit bar, making it first; hides it.
    void show();
    void hide();

    // The moment the panel and the samples show; the real clock unless a test fixes it.
    // `ticks` tell when that clock begins a new second; the panel takes them over, and without
    // any it keeps the ticks it has (at first the real clock's timer).
    const Clock& clock() const { return clock_; }
    void setClock(Clock clock, std::unique_ptr<SecondTicks> ticks = nullptr);

signals:
    // The clock has begun a new second (or is another clock now), and the format sample shows
    // it: what else shows the time follows.
    void ticked();

private slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    void createControls();
    void refreshFormatSample();
    void tick();

    Parts parts_;
    Clock clock_ = SystemClock;
    SecondTicks* sampleTicks_ = nullptr;

    QToolBar* ToolBar2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* UkazkaFormatu = nullptr;  // what Edit1 gives now, right of the buttons
};

}  // namespace lomtrak::ui
