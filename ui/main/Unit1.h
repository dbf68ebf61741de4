#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/file_stamp.h"
#include "core/format_tool.h"
#include "core/list_check.h"
#include "core/name_search.h"
#include "core/text_replace.h"
#include "ui/files/TextView.h"
#include "ui/main/SecondTicks.h"
#include "ui/program/Dialogs.h"
#include "ui/program/TextCodec.h"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace lomtrak::ui {

class CameraCheckWindow;
class CameraEngine;
class PrintEngine;
class EditField;
class EntryGrid;
class EntryTableModel;
class FindDialog;
class HistoryKeeper;
class ReplaceDialog;
class ListCheckWindow;
class MenuKeyFilter;
class DataFileWatcher;
class RecoveryKeeper;
class TAboutBox;
class TNahled;

// The main window: the entry list in the grid StringGrid1, the edit bar mirroring the selected
// row, the format panel, the text view and every command of the main menu. It owns the entry
// table; the rules of the list live in the core, this class wires them to the controls.
//
// Handlers keep the names of the controls and events they serve. The window's making, list
// editing and the grid's events live in Unit1.cpp, file commands and the text view in
// Unit1Files.cpp, the list check in Unit1Check.cpp, the format panel in Unit1Format.cpp,
// preview, help and links in Unit1Preview.cpp, the title's mark, file drops and outside changes
// in Unit1Outside.cpp, the history of changes and Nahradit in Unit1History.cpp.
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
    // The problems of the list as it stands.
    const ListCheck& listCheck() const { return listCheck_; }
    // Keeps the unsaved work in a recovery record (Unit1Recovery.cpp).
    RecoveryKeeper* recovery() const { return recovery_; }

    // The moment the format panel, the format sample and the path samples show; the real
    // clock unless a test fixes it. `ticks` tell the samples when that clock begins a new
    // second; the window takes them over, and without any it keeps the ticks it has (at
    // first the real clock's timer).
    const Clock& clock() const { return clock_; }
    void setClock(Clock clock, std::unique_ptr<SecondTicks> ticks = nullptr);

    // The camera module the first camera check loads: the installed one unless set.
    void setCameraModule(const QString& moduleFile) { cameraModuleFile_ = moduleFile; }

    // CurrentFile: the data file in use (a native path).
    const QString& currentFile() const { return currentFile_; }
    void setCurrentFile(const QString& path) { currentFile_ = path; }

    // Texts of the list as shown: CP1250, or UTF-8 for a file with a byte-order mark.
    const TextCodec& codec() const { return codec_; }

    // NaplnStringGrid: the list becomes CurrentFile's (LoadList) and takes the file's text
    // encoding. A load is one model reset, not a signal per row.
    void NaplnStringGrid();

    // Runs a handler body; an exception skips its remaining steps and its text is shown in an
    // error box. The program keeps running.
    void runGuarded(const std::function<void()>& body);

private:
    // The menus' entries (Unit1.cpp); each names the member that keeps its action.
    struct MenuEntry;
    static const MenuEntry kActions[];

    // Controls, named as in the window's layout. Their objectName carries the same name, and
    // that name is how anything outside the window (the tests) reaches them.
    EntryGrid* StringGrid1 = nullptr;
    QPlainTextEdit* TextEdit = nullptr;
    QLineEdit* Edit1 = nullptr;
    EditField* Edit2 = nullptr;
    EditField* Edit3 = nullptr;
    EditField* Edit4 = nullptr;
    EditField* Edit5 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QToolButton* ToolButton1 = nullptr;  // Open
    QToolButton* ToolButton2 = nullptr;  // Save
    QToolButton* ToolButton4 = nullptr;  // Add row
    QToolButton* ToolButton5 = nullptr;  // Remove row
    QToolButton* ToolButton7 = nullptr;  // Find
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* UkazkaFormatu = nullptr;  // what Edit1 gives now, right of the panel's buttons
    QLabel* UkazkaCesty = nullptr;    // status bar part: the current row's path sample
    QMenu* PopupMenu1 = nullptr;
    // Made on first use.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    FindDialog* FindDialog1 = nullptr;
    ReplaceDialog* NahraditDialog1 = nullptr;
    ListCheckWindow* KontrolaSeznamu = nullptr;
    // While it is open; it is deleted when it closes.
    QPointer<CameraCheckWindow> KontrolaKamer;
    // The camera module's engine, loaded by the first camera check; it stays for the run.
    QString cameraModuleFile_;
    CameraEngine* cameraEngine_ = nullptr;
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
    // The commands of the menus and the button bar.
    // Program and file commands, text view (Unit1Files.cpp).
    void Textoveditor1Click();
    void Konec1Click();
    void Nov1Click();
    void Otevt1Click();
    void Uloit1Click();
    void Uloitjako1Click();
    void Tisk1Click();

    // List editing (Unit1.cpp).
    void Zpt1Click();
    void Vyjmout1Click();
    void Koprovat1Click();
    void Vloit1Click();
    void Smazat1Click();
    void Najt1Click();
    void dek1Click();
    void Nakonec1Click();
    void Odebratdek2Click();
    void Posunoutnahoru1Click();
    void Posunoutdolu1Click();
    void Timestamp1Click();
    void Kamera1Click();

    // The history of changes and Nahradit (Unit1History.cpp).
    void Krokzpt1Click();
    void Krokvped1Click();
    void Historieprav1Click();
    void Nahradit1Click();

    // The list check (Unit1Check.cpp).
    void Zkontrolovatseznam1Click();
    // The camera check (Unit1Cameras.cpp).
    void Zkontrolovatkamery1Click();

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
    // Events of the window's own controls; the commands above are what the menus run.
    // "Najít další" in FindDialog1 (Unit1.cpp).
    void FindDialog1Find();
    // The buttons of NahraditDialog1 (Unit1History.cpp).
    void NahraditDalsiClick();
    void NahraditVseClick();

    // Format panel (Unit1Format.cpp).
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // Grid events (Unit1.cpp; the double click in Unit1Preview.cpp).
    // Selection event: the table has taken its snapshot of (col, row); fill the edit bar.
    void StringGrid1SelectCell(int col, int row);
    void StringGrid1Click();
    void StringGrid1Exit();
    void StringGrid1DblClick();

    // Edit bar: each field writes its whole text into row LastRow.
    void Edit5Change(const QString& text);
    void Edit4Change(const QString& text);
    void Edit3Change(const QString& text);
    void Edit2Change(const QString& text);

protected:
    void FormCreate(const QString& startFile);
    void FormResize();

    void resizeEvent(QResizeEvent* event) override;
    // Closing the main window (Unit1Files.cpp).
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createGridPopupMenu();
    void createToolBars();
    void createButtonBar();
    // Made the first time the panel is shown (PanelTS1Click).
    void createFormatPanel();
    void createEditBar();
    void createCentralArea();
    void createStatusBar();
    void connectGrid();
    // Fills ComboBox1 and adds the format's sample to the panel (Unit1Format.cpp).
    void setupFormatPanel();
    // Row `row`'s path as it would be read now: each "§t" replaced by what the row's format
    // gives. Shown as it is when the format holds text the format engine cannot take (a UTF-8
    // list may).
    QString pathSample(int row) const;
    // The format sample, the path samples and the timer that keeps them current
    // (Unit1Format.cpp). Each refresh costs the same whatever the list's length.
    void setupSamples();
    void refreshFormatSample();
    void refreshPathSamples();
    void tickSamples();

    // File commands and text view (Unit1Files.cpp).
    void setupFileCommands();
    // The core takes file names as bytes in the system's file-name encoding.
    std::string currentFilePath() const;
    // Opens `file` as Otevřít opens its choice, asking first about unsaved changes; used for
    // a file dropped onto the window (Unit1Files.cpp).
    void openDroppedFile(const QString& file);
    bool textMode() const;
    void showTextMode(bool on);
    // The list changed since it was last loaded or saved, or the text view holds edits.
    bool hasUnsavedChanges() const;
    // Runs a configured data file dialog; a choice makes its folder the working directory.
    QFileDialog* dataFileDialog(bool forSaving);
    QString chooseDataFile(bool forSaving);
    // Save in the present mode. False when the user declined or the text cannot be stored;
    // a failed write throws and leaves the file as it was.
    bool saveCurrentFile();
    // After a save into a file of `file`'s encoding: the list's cells become that file's text
    // and the codec follows, so the edit bar, the cell editor and the next save work in it.
    void takeOnFileEncoding(const FileEncoding& file);
    // Asks `question` (Yes saves, No discards, Cancel keeps) when there are unsaved changes.
    // True when the caller may go on: nothing unsaved, discarded, or saved successfully.
    bool saveOrDiscardChanges(const QString& question);
    // The part of Otevřít after its dialog: CurrentFile := `file`, then load it.
    void openChosenFile(const QString& file);

    // The preview window, made on first ask; nullptr without one.
    TNahled* nahled() const { return nahled_ ? nahled_() : nullptr; }
    // The preview window told whose row to name and whose tick to clear; nullptr without one
    // (Unit1Preview.cpp).
    TNahled* wiredPreview();
    // A help page in the preview window.
    void showHelp(const QString& page);

    // Title mark, file drops and changes made by other programs (Unit1Outside.cpp).
    void setupOutsideChanges();
    void updateModifiedMark();
    // CurrentFile's present content counts as loaded or saved by this program.
    void trackCurrentFile();
    void fileChangedOutside();
    void reloadKeepingPlace();
    // False when CurrentFile changed on disk since it was last loaded or saved and the user
    // does not want to overwrite that.
    bool confirmOverwritingOutsideChange();

    // The edit bar field bound to a table column (1 -> Edit5 ... 4 -> Edit2), nullptr for 0.
    QLineEdit* editFieldForColumn(int col) const;
    void writeEditField(int col, const QString& text);

    // The history of changes; every command runGuarded runs is one step of it
    // (Unit1History.cpp).
    void setupHistory();
    // Writes a planned replace as the running command's step and reports it (reportReplace).
    bool applyReplace(const ReplacePlan& plan);
    // Names the step of a replace and shows its counts in the dialog; false when the list's
    // encoding refused it, which the user is told.
    bool reportReplace(const ReplacePlan& plan);

    // Recovery of unsaved work after a crash (Unit1Recovery.cpp).
    void setupRecovery();
    // Offers a record of CurrentFile left by a Lomtrak that ended without saving; true when
    // the user took it and the window now shows that work instead of the file.
    bool offerRecovery();

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    EntryTable table_;
    // Read once for the whole program: the samples evaluate formats every second and at each
    // keystroke, and the process's locale does not change while it runs.
    FormatSettings formatSettings_ = FormatSettings::FromLocale();
    // Follows table_; made before the grid's model, which reads it.
    // A long list is shown first and checked in passes after a load (EntryTableModel).
    ListCheck listCheck_{table_, formatSettings_, ListCheck::AfterReset::kCheckInPasses};
    // The stamp of the file as the last load read it, until the file is tracked with it.
    std::optional<FileStamp> loadedStamp_;
    NameSearch search_;
    // Decodes and encodes the cells: follows table_.Encoding(), set anew whenever that changes.
    TextCodec codec_;
    QString currentFile_;
    QString dialogFolder_;  // the working directory at start-up
    EntryTableModel* model_ = nullptr;
    MenuKeyFilter* menuKeyFilter_ = nullptr;
    std::function<TAboutBox*()> aboutBox_;
    std::function<TNahled*()> nahled_;
    TextView textView_;  // how the text view's file was read
    DataFileWatcher* fileWatcher_ = nullptr;
    Clock clock_ = SystemClock;
    SecondTicks* sampleTicks_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    HistoryKeeper* history_ = nullptr;
};

}  // namespace lomtrak::ui
