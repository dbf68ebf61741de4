#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/file_stamp.h"
#include "core/recovery_record.h"
#include "ui/files/TextView.h"

class QAction;
class QFileDialog;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace lomtrak {
class EntryTable;
struct FileEncoding;
}  // namespace lomtrak

namespace lomtrak::ui {

class DataFileWatcher;
class Dialogs;
class EntryTableModel;
class HandlerGuard;
class RecoveryKeeper;
class TextCodec;

// The data file the main window works on: CurrentFile, how its list and its text are read and
// written back, its stamp and the watch for changes other programs make to it, the text view's
// file side, and the recovery record of its unsaved work. Every way to load, save or replace
// the file goes through here: Nový, Otevřít, Uložit, Uložit jako, a drop, the text view's
// switch, a reload after an outside change, a recovery, and the question on closing.
class FileSession : public QObject {
    Q_OBJECT
public:
    // What the session works with; everything must outlive it.
    struct Parts {
        QMainWindow* window;  // parent of the questions; its title marks unsaved changes
        EntryTable& table;
        // Decodes and encodes the cells: follows the table's encoding, set anew whenever the
        // session changes that.
        TextCodec& codec;
        EntryTableModel& model;
        Dialogs& dialogs;
        const HandlerGuard& guard;
        // TextEdit, the text view; the call makes it the first time, and the maker then tells
        // textViewMade.
        std::function<QPlainTextEdit*()> text;
        QWidget* grid;           // StringGrid1, which the text view takes turns with
        QAction* textMode;       // Textoveditor1, ticked in text mode
        QAction* print;          // Tisk1, seen in text mode only
        QProgressBar* progress;  // ProgressBar1, seen while a list is saved
        QStatusBar* status;      // StatusBar1, which tells of outside changes
    };
    explicit FileSession(const Parts& parts);
    ~FileSession() override;

    // The program's start: CurrentFile becomes `startFile`, or Data/vkl.ini below the working
    // directory, whose folder the file dialogs start in, and it is loaded. A record of it left
    // by a Lomtrak that ended without saving is offered by offerLeftWork, once the window has
    // had its first paint; a file that cannot be loaded has its record offered at once, before
    // the user is told so.
    void start(const QString& startFile);
    // The offer that start leaves for after the first paint; does nothing after the first call,
    // nor once another list (Otevřít, a drop, Nový) has replaced the start's.
    void offerLeftWork();

    // The text view has been made: its document is followed from now on.
    void textViewMade(QPlainTextEdit* view);

    // CurrentFile: the data file in use (a native path).
    const QString& currentFile() const { return currentFile_; }
    // The same in the system's file-name encoding, as the core takes file names.
    std::string currentFilePath() const;

    // NaplnStringGrid: the list becomes CurrentFile's (LoadList) and takes the file's text
    // encoding. A load is one model reset, not a signal per row.
    void NaplnStringGrid();
    // The part of Otevřít after its dialog: CurrentFile := `file`, then its record is offered
    // or it is loaded, into the text view too in text mode.
    void open(const QString& file);
    // Asks about unsaved changes before the window closes; true when it may close, and the
    // recovery record goes then.
    bool mayClose();

    // What the recovery record keeps.
    bool textMode() const;
    bool textModified() const;
    RecordedText recordedText() const;
    // CurrentFile as last loaded or saved.
    const FileStamp& trackedStamp() const;

    // Keeps the unsaved work in a recovery record.
    RecoveryKeeper* recovery() const { return recovery_; }

public slots:
    void Textoveditor1Click();
    void Nov1Click();
    void Otevt1Click();
    void Uloit1Click();
    void Uloitjako1Click();

signals:
    // Nový replaced the list with an empty one (a load announces itself by the table's reset).
    void newListStarted();

private:
    // Opens `file` as Otevřít opens its choice, asking first about unsaved changes.
    void openDroppedFile(const QString& file);
    void showTextMode(bool on);
    // The text view, made now unless it was.
    QPlainTextEdit* text() const { return parts_.text(); }
    // The list changed since it was last loaded or saved, or the text view holds edits.
    bool hasUnsavedChanges() const;
    void updateModifiedMark();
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
    // Loads CurrentFile into the text view; it counts as loaded.
    void loadTextView();

    // Changes made by other programs.
    // CurrentFile's present content counts as loaded or saved by this program.
    void trackCurrentFile();
    void fileChangedOutside();
    void reloadKeepingPlace();
    // False when CurrentFile changed on disk since it was last loaded or saved and the user
    // does not want to overwrite that.
    bool confirmOverwritingOutsideChange();

    // Offers a record of CurrentFile left by a Lomtrak that ended without saving; true when
    // the user took it and the window now shows that work instead of the file.
    bool offerRecovery();

    Parts parts_;
    QString currentFile_;
    QString dialogFolder_;  // the working directory at start-up
    // Made on first use.
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    // The stamp of the file as the last load read it, until the file is tracked with it.
    std::optional<FileStamp> loadedStamp_;
    TextView textView_;  // how the text view's file was read
    DataFileWatcher* fileWatcher_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    QPlainTextEdit* view_ = nullptr;  // the text view, once made
    QObject* drops_ = nullptr;        // the filter that opens dropped files
    bool leftWorkOffered_ = false;
};

}  // namespace lomtrak::ui
