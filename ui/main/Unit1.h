#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/entry_table.h"
#include "core/format_tool.h"
#include "core/list_check.h"
#include "core/name_search.h"
#include "core/text_replace.h"
#include "ui/main/SecondTicks.h"
#include "ui/modules/CameraOutcome.h"
#include "ui/program/Dialogs.h"
#include "ui/program/HandlerGuard.h"
#include "ui/program/TextCodec.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace lomtrak::ui {

class CameraCheckWindow;
class CameraEngine;
class CameraHistory;
class EditBar;
class EntryGrid;
class EntryTableModel;
class FileSession;
class FindDialog;
class FormatPanel;
class HistoryKeeper;
class ReplaceDialog;
class ListCheckWindow;
class MenuKeyFilter;
class PrintEngine;
class TAboutBox;
class TNahled;

// The main window: the entry list in the grid StringGrid1, the main menu and the button bar.
// It owns the entry table and hands it, with the pieces it is built of, to whoever needs it;
// the rules of the list live in the core.
//
// Its pieces, each with its controls: the edit bar (EditBar, ToolBar3), the format panel
// (FormatPanel, ToolBar2), the data file with its commands, text view, outside changes and
// recovery record (FileSession, ui/files). The window's making, its menus, list editing, the
// grid's events and the samples live in Unit1.cpp, the list check in Unit1Check.cpp, the camera
// check in Unit1Cameras.cpp, preview, help, about and links in Unit1Preview.cpp,
// the history of changes and Nahradit in Unit1History.cpp.
class TMain : public QMainWindow {
    Q_OBJECT

public:
    // `dialogs` answers every message box and file dialog; nullptr uses the real ones.
    // `startFile`, when given, is loaded instead of Data/vkl.ini below the working directory.
    explicit TMain(Dialogs* dialogs = nullptr, QWidget* parent = nullptr,
                   const QString& startFile = QString());
    ~TMain() override;

    // The about box and the preview window, each made by its giver when first asked for.
    void SetCompanions(std::function<TAboutBox*()> aboutBox, std::function<TNahled*()> nahled);

    EntryTable& table() { return table_; }
    const EntryTable& table() const { return table_; }
    EntryTableModel* model() const { return model_; }
    // Texts of the list as shown: CP1250, or UTF-8 for a file with a byte-order mark.
    const TextCodec& codec() const { return codec_; }
    // The problems of the list as it stands.
    const ListCheck& listCheck() const { return listCheck_; }
    // The data file in use, its commands and its recovery record.
    FileSession& files() const { return *files_; }

    // The moment the format panel, the format sample and the path samples show; the real
    // clock unless a test fixes it, with the ticks of its seconds (FormatPanel::setClock).
    const Clock& clock() const;
    void setClock(Clock clock, std::unique_ptr<SecondTicks> ticks = nullptr);

    // The camera module the first camera check loads: the installed one unless set.
    void setCameraModule(const QString& moduleFile) { cameraModuleFile_ = moduleFile; }
    // The limits of the camera checks started from now on: the product's unless set.
    void setCameraLimits(const CameraLimits& limits) { cameraLimits_ = limits; }

    // Runs a handler body; an exception skips its remaining steps and its text is shown in an
    // error box (HandlerGuard). The program keeps running.
    void runGuarded(const std::function<void()>& body) { guard_.run(body); }

private:
    // The menus' entries (Unit1.cpp); each names the member that keeps its action and the
    // handler it runs, on the window or on the piece that owns the command.
    struct MenuEntry;
    struct Handler;
    static const MenuEntry kActions[];
    void run(const Handler& handler);

    // Controls, named as in the window's layout. Their objectName carries the same name, and
    // that name is how anything outside the window (the tests) reaches them.
    EntryGrid* StringGrid1 = nullptr;
    QPlainTextEdit* TextEdit = nullptr;  // made by textView()
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;  // Open
    QToolButton* ToolButton2 = nullptr;  // Save
    QToolButton* ToolButton4 = nullptr;  // Add row
    QToolButton* ToolButton5 = nullptr;  // Remove row
    QToolButton* ToolButton7 = nullptr;  // Find
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* UkazkaCesty = nullptr;  // status bar part: the current row's path sample
    QMenu* PopupMenu1 = nullptr;
    FindDialog* FindDialog1 = nullptr;         // made on first use
    ReplaceDialog* NahraditDialog1 = nullptr;  // made on first use
    ListCheckWindow* KontrolaSeznamu = nullptr;
    // While it is open; it is deleted when it closes.
    QPointer<CameraCheckWindow> KontrolaKamer;
    // The camera module's engine, loaded by the first camera check; it stays for the run.
    QString cameraModuleFile_;
    CameraLimits cameraLimits_;
    CameraEngine* cameraEngine_ = nullptr;
    std::unique_ptr<CameraHistory> cameraHistory_;
    bool cameraHistoryOpened_ = false;
    // The print module's engine, loaded by the first print.
    PrintEngine* printEngine_ = nullptr;

    // Main menu MainMenu1: menus, then entries in menu order.
    QMenu* Program1 = nullptr;
    QMenu* Soubor1 = nullptr;
    QMenu* pravy1 = nullptr;  // "Úpravy"
    QMenu* Vloit2 = nullptr;  // "Vložit" (the menu)
    QMenu* dek2 = nullptr;    // "Vložit" > "Řádek"
    QMenu* Text1 = nullptr;   // "Vložit" > "Text"
    QMenu* Zobrazit1 = nullptr;
    QMenu* Npovda1 = nullptr;  // "Nápověda"

    QAction* Textoveditor1 = nullptr;
    QAction* Konec1 = nullptr;
    QAction* Nov1 = nullptr;
    QAction* Otevt1 = nullptr;
    QAction* Uloit1 = nullptr;
    QAction* Uloitjako1 = nullptr;
    QAction* Tisk1 = nullptr;
    QAction* Zpt1 = nullptr;
    QAction* Krokzpt1 = nullptr;       // "Krok zpět"
    QAction* Krokvped1 = nullptr;      // "Krok vpřed"
    QAction* Historieprav1 = nullptr;  // "Historie úprav"
    QAction* N1 = nullptr;
    QAction* Vyjmout1 = nullptr;
    QAction* Koprovat1 = nullptr;
    QAction* Vloit1 = nullptr;  // "Úpravy" > "Vložit"
    QAction* Smazat1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Najt1 = nullptr;
    QAction* Nahradit1 = nullptr;
    QAction* Zkontrolovatseznam1 = nullptr;
    QAction* Zkontrolovatkamery1 = nullptr;
    QAction* Vymazathistoriikamer1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Pidatdek1 = nullptr;
    QAction* Odebratdek1 = nullptr;
    QAction* Posunoutnahoru1 = nullptr;
    QAction* Posunoutdolu1 = nullptr;
    QAction* dek1 = nullptr;  // "Na aktuální pozici"
    QAction* Nakonec1 = nullptr;
    QAction* Timestamp1 = nullptr;
    QAction* Formtasu1 = nullptr;  // "Vložit" > "Formát času"
    QAction* Kamera1 = nullptr;
    QAction* Paneltlatek1 = nullptr;
    QAction* PanelTS1 = nullptr;  // "Panel Formát času"
    QAction* Stavovdek1 = nullptr;
    QAction* Nhled1 = nullptr;
    QAction* Obsah1 = nullptr;
    QAction* Rejstk1 = nullptr;
    QAction* N4 = nullptr;
    QAction* MultiportlVyk1 = nullptr;
    QAction* Domovskstrnka1 = nullptr;
    QAction* N5 = nullptr;
    QAction* Oprogramu1 = nullptr;

    // Pop-up menu PopupMenu1 (no keys, no pictures).
    QAction* Pidatdek2 = nullptr;
    QAction* Odebratdek2 = nullptr;
    QAction* Posunoutnahoru2 = nullptr;
    QAction* Posunoutdolu2 = nullptr;
    QAction* N6 = nullptr;
    QAction* Zpt2 = nullptr;
    QAction* Vyjmout2 = nullptr;
    QAction* Koprovat2 = nullptr;
    QAction* Vloit3 = nullptr;

public slots:
    // The window's own commands; the file commands are FileSession's, the edit bar's
    // EditBar's.
    void Konec1Click();
    void Tisk1Click();

    // List editing (Unit1.cpp).
    void Zpt1Click();
    void Najt1Click();
    void dek1Click();
    void Nakonec1Click();
    void Odebratdek2Click();
    void Posunoutnahoru1Click();
    void Posunoutdolu1Click();

    // The history of changes and Nahradit (Unit1History.cpp).
    void Krokzpt1Click();
    void Krokvped1Click();
    void Historieprav1Click();
    void Nahradit1Click();

    // The list check (Unit1Check.cpp).
    void Zkontrolovatseznam1Click();
    // The camera check (Unit1Cameras.cpp).
    void Zkontrolovatkamery1Click();
    void Vymazathistoriikamer1Click();
    bool loadCameraEngine();
    // The camera history, opened by its first use for the rest of the run; none when the
    // module keeps none.
    CameraHistory* cameraHistory();

    // View toggles (Unit1.cpp).
    void Paneltlatek1Click();
    void PanelTS1Click();
    void Stavovdek1Click();

    // Preview, help, about and links (Unit1Preview.cpp).
    void Nhled1Click();
    void Obsah1Click();
    void Rejstk1Click();
    void Oprogramu1Click();
    void MultiportlVyk1Click();
    void Domovskstrnka1Click();

private slots:
    // "Najít další" in FindDialog1 (Unit1.cpp).
    void FindDialog1Find();
    // The buttons of NahraditDialog1 (Unit1History.cpp).
    void NahraditDalsiClick();
    void NahraditVseClick();

    // Grid events (Unit1.cpp; the double click in Unit1Preview.cpp). The selection event
    // fills the edit bar (EditBar::StringGrid1SelectCell).
    void StringGrid1Click();
    void StringGrid1Exit();
    void StringGrid1DblClick();

protected:
    void FormCreate(const QString& startFile);
    void FormResize();

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The first paint hands on what a start leaves for after it (afterFirstPaint).
    void paintEvent(QPaintEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createGridPopupMenu();
    void createButtonBar();
    void createCentralArea();
    // TextEdit, made the first time it is asked for: most starts never show the text view.
    QPlainTextEdit* textView();
    // What a start leaves until the window has been painted once, so that the window shows
    // first: the recovery offer of the start's file, and the text view.
    void afterFirstPaint();
    void createStatusBar();
    void connectGrid();
    // As a click in the grid would choose the cell: the selection step when the cell changes,
    // then the click that sets GridClicked. For the check windows' lines.
    void chooseCell(int col, int row);

    // The path samples: the status bar's and the path field's for the current and the edit
    // bar's row, and the grid's path tooltips. Each refresh costs the same whatever the
    // list's length.
    void setupPathSamples();
    // Row `row`'s path as it would be read now: each "§t" replaced by what the row's format
    // gives. Shown as it is when the format holds text the format engine cannot take (a UTF-8
    // list may).
    QString pathSample(int row) const;
    void refreshPathSamples();

    // The preview window, made on first ask; nullptr without one.
    TNahled* nahled() const { return nahled_ ? nahled_() : nullptr; }
    // The preview window told whose row to name and whose tick to clear; nullptr without one
    // (Unit1Preview.cpp).
    TNahled* wiredPreview();
    // A help page in the preview window.
    void showHelp(const QString& page);

    // The history of changes; every command runGuarded runs is one step of it
    // (Unit1History.cpp).
    void setupHistory();
    // Writes a planned replace as the running command's step and reports it (reportReplace).
    bool applyReplace(const ReplacePlan& plan);
    // Names the step of a replace and shows its counts in the dialog; false when the list's
    // encoding refused it, which the user is told.
    bool reportReplace(const ReplacePlan& plan);

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    EntryTable table_;
    // Read once for the whole program: the samples evaluate formats every second and at each
    // keystroke, and the process's locale does not change while it runs.
    FormatSettings formatSettings_ = FormatSettings::FromLocale();
    // Follows table_; made before the grid's model, which reads it.
    // A long list is shown first and checked in passes after a load (EntryTableModel).
    ListCheck listCheck_{table_, formatSettings_, ListCheck::AfterReset::kCheckInPasses};
    NameSearch search_;
    // Decodes and encodes the cells: follows table_.Encoding(), which the file session sets.
    TextCodec codec_;
    HandlerGuard guard_{this, *dialogs_, table_, codec_};
    EntryTableModel* model_ = nullptr;
    MenuKeyFilter* menuKeyFilter_ = nullptr;
    std::function<TAboutBox*()> aboutBox_;
    std::function<TNahled*()> nahled_;
    // The pieces; each goes, with its controls, before the table and the codec do.
    EditBar* editBar_ = nullptr;
    FormatPanel* formatPanel_ = nullptr;
    FileSession* files_ = nullptr;
    // Follows the table; every command the guard runs is one step of it.
    HistoryKeeper* history_ = nullptr;
    bool painted_ = false;
};

}  // namespace lomtrak::ui
