#include "ui/main/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <exception>

#include "core/data_file.h"
#include "core/data_folder.h"
#include "core/file_error.h"
#include "ui/cameras/CameraCheckWindow.h"
#include "ui/files/RecoveryKeeper.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/main/FindDialog.h"
#include "ui/main/MenuKeyFilter.h"
#include "ui/program/ImageList.h"
#include "ui/program/Named.h"

namespace lomtrak::ui {

namespace {
constexpr int kMinimumWidth = 300;
constexpr int kProgressLeft = 200;
constexpr int kProgressTop = 5;
constexpr int kProgressHeight = 18;
constexpr int kProgressMargin = 215;
constexpr int kBandHeight = 21;
constexpr int kButtonBarButtonWidth = 26;
constexpr int kEditBarGap = 21;

// A band of the cool bar stays where it is.
void FixBand(QToolBar* band) {
    band->setMovable(false);
    band->setFloatable(false);
    band->toggleViewAction()->setVisible(false);
}
}  // namespace

TMain::TMain(Dialogs* dialogs, QWidget* parent, const QString& startFile)
    : QMainWindow(parent), dialogs_(dialogs) {
    if (dialogs_ == nullptr) {
        ownDialogs_ = std::make_unique<QtDialogs>();
        dialogs_ = ownDialogs_.get();
    }
    setObjectName(QStringLiteral("Main"));
    // "[*]" shows only while the window is marked modified: the title reads "Lomtrak" whenever
    // nothing is unsaved.
    setWindowTitle(QStringLiteral("Lomtrak[*]"));
    // The menus and tool bars are fixed: no menu for hiding bands on a right click.
    setContextMenuPolicy(Qt::PreventContextMenu);
    model_ = new EntryTableModel(table_, listCheck_, codec_, this);

    createActions();
    createMenus();
    createGridPopupMenu();
    createToolBars();
    createCentralArea();
    createStatusBar();
    connectGrid();
    setupFileCommands();
    setupOutsideChanges();
    setupSamples();
    setupRecovery();
    setupHistory();

    menuKeyFilter_ = new MenuKeyFilter(menuBar(), this);
    qApp->installEventFilter(menuKeyFilter_);

    setGeometry(265, 140, 736, 480);
    // The list has the focus when the window opens.
    StringGrid1->setFocus(Qt::OtherFocusReason);
    FormCreate(startFile);
}

TMain::~TMain() {
    // It follows the table and reads the controls, which go before the window's children do.
    delete recovery_;
    recovery_ = nullptr;
    // It follows the table too.
    delete history_;
    history_ = nullptr;
    qApp->removeEventFilter(menuKeyFilter_);
    // It follows the table and marks the grid's cells; taking the marks away repaints them.
    delete KontrolaKamer;
    // The controls hold the table and the codec (an open cell editor writes back when it
    // closes), so they go before those members do, not later with the window's children.
    delete centralWidget();
    delete FindDialog1;
    for (QToolBar* band : {ToolBar1, ToolBar2, ToolBar3}) delete band;
    delete model_;
}

void TMain::SetCompanions(std::function<TAboutBox*()> aboutBox, std::function<TNahled*()> nahled) {
    aboutBox_ = std::move(aboutBox);
    nahled_ = std::move(nahled);
}

std::string TMain::currentFilePath() const { return QFile::encodeName(currentFile_).toStdString(); }

void TMain::NaplnStringGrid() {
    // The codec changes within the same reset, so the grid never shows the new list through
    // the old one.
    table_.ResetAround([this] {
        const LoadInfo info = LoadList(table_, currentFilePath());
        codec_ = TextCodec(TextCodec::For(table_.Encoding()));
        // The file is tracked as the load read it, when the reset ends, without reading it again.
        loadedStamp_ = info.stamp;
    });
}

void TMain::runGuarded(const std::function<void()>& body) {
    // Whatever a command changes is one step of the history.
    const CommandStep step(history_);
    try {
        body();
    } catch (const EncodingError& e) {
        // Refused before anything was written, so the user learns the file is as it was.
        dialogs_->Message(
            this, Dialogs::Kind::Warning,
            QStringLiteral("Soubor %1 je v kódování %2, které Lomtrak neumí zapsat "
                           "zpět beze změny. Soubor nebyl změněn.")
                .arg(QString::fromLocal8Bit(e.path()), QString::fromLatin1(e.encoding())));
    } catch (const UnwritableCharacterError& e) {
        // Also refused before anything was written; the character is shown as the list holds it.
        dialogs_->Message(
            this, Dialogs::Kind::Warning,
            QStringLiteral("Soubor %1 je v kódování %2, do kterého nelze zapsat znak "
                           "„%3“ (řádek %4, %5). Soubor nebyl změněn.")
                .arg(QString::fromLocal8Bit(e.path()), QString::fromLatin1(e.encoding()),
                     codec_.Decode(e.character()), QString::number(e.row()),
                     codec_.Decode(table_.Cell(e.column(), 0))));
    } catch (const std::exception& e) {
        dialogs_->Message(this, Dialogs::Kind::Error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs_->Message(this, Dialogs::Kind::Error, QString());
    }
}

QLineEdit* TMain::editFieldForColumn(int col) const {
    switch (col) {
        case kName:
            return Edit5;
        case kPath:
            return Edit4;
        case kCam:
            return Edit3;
        case kFormat:
            return Edit2;
        default:
            return nullptr;
    }
}

// ---- Building the window -------------------------------------------------------------------

// One entry of the menus: the action's member and name, its text, key and picture, the handler
// it runs and whether it carries a tick.
struct TMain::MenuEntry {
    QAction* TMain::*action;
    const char* name;
    const char* text;  // UTF-8
    const char* key = nullptr;
    int picture = -1;
    void (TMain::*handler)() = nullptr;
    bool ticked = false;
};

// The main menu's entries in menu order, then the grid's pop-up menu (no keys, no pictures).
// Several entries share a handler where they do the same thing.
const TMain::MenuEntry TMain::kActions[] = {
    {&TMain::Textoveditor1, "Textoveditor1", "Textový editor", "Ctrl+Alt+T", 9,
     &TMain::Textoveditor1Click, true},
    {&TMain::Konec1, "Konec1", "Konec", "Ctrl+Q", 10, &TMain::Konec1Click},
    {&TMain::Nov1, "Nov1", "Nový", nullptr, -1, &TMain::Nov1Click},
    {&TMain::Otevt1, "Otevt1", "Otevřít", "Ctrl+O", 0, &TMain::Otevt1Click},
    {&TMain::Uloit1, "Uloit1", "Uložit", "Ctrl+S", 1, &TMain::Uloit1Click},
    {&TMain::Uloitjako1, "Uloitjako1", "Uložit jako...", nullptr, -1, &TMain::Uloitjako1Click},
    {&TMain::Tisk1, "Tisk1", "Tisk", nullptr, 12, &TMain::Tisk1Click},

    {&TMain::Zpt1, "Zpt1", "Zpět", "Ctrl+Z", -1, &TMain::Zpt1Click},
    {&TMain::Krokzpt1, "Krokzpt1", "Krok zpět", "Alt+Backspace", -1, &TMain::Krokzpt1Click},
    {&TMain::Krokvped1, "Krokvped1", "Krok vpřed", "Shift+Alt+Backspace", -1,
     &TMain::Krokvped1Click},
    {&TMain::Historieprav1, "Historieprav1", "Historie úprav", nullptr, -1,
     &TMain::Historieprav1Click},
    {&TMain::Vyjmout1, "Vyjmout1", "Vyjmout", "Ctrl+X", -1, &TMain::Vyjmout1Click},
    {&TMain::Koprovat1, "Koprovat1", "Kopírovat", "Ctrl+C", -1, &TMain::Koprovat1Click},
    {&TMain::Vloit1, "Vloit1", "Vložit", "Ctrl+V", -1, &TMain::Vloit1Click},
    {&TMain::Smazat1, "Smazat1", "Smazat", "Shift+Del", -1, &TMain::Smazat1Click},
    {&TMain::Najt1, "Najt1", "Najít", "Ctrl+F", 11, &TMain::Najt1Click},
    {&TMain::Nahradit1, "Nahradit1", "Nahradit…", "Ctrl+H", -1, &TMain::Nahradit1Click},
    {&TMain::Zkontrolovatseznam1, "Zkontrolovatseznam1", "Zkontrolovat seznam", "F7", -1,
     &TMain::Zkontrolovatseznam1Click},
    {&TMain::Zkontrolovatkamery1, "Zkontrolovatkamery1", "Zkontrolovat kamery", "Shift+F7", -1,
     &TMain::Zkontrolovatkamery1Click},
    {&TMain::Pidatdek1, "Pidatdek1", "Přidat řádek", "Ins", 2, &TMain::dek1Click},
    {&TMain::Odebratdek1, "Odebratdek1", "Odebrat řádek", "Ctrl+Del", 3, &TMain::Odebratdek2Click},
    {&TMain::Posunoutnahoru1, "Posunoutnahoru1", "Posunout nahoru", "Alt+Up", -1,
     &TMain::Posunoutnahoru1Click},
    {&TMain::Posunoutdolu1, "Posunoutdolu1", "Posunout dolů", "Alt+Down", -1,
     &TMain::Posunoutdolu1Click},

    {&TMain::dek1, "dek1", "Na aktuální pozici", "Ctrl+N", 2, &TMain::dek1Click},
    {&TMain::Nakonec1, "Nakonec1", "Na konec", "Ctrl+Ins", -1, &TMain::Nakonec1Click},
    {&TMain::Timestamp1, "Timestamp1", "Timestamp", "Ctrl+T", -1, &TMain::Timestamp1Click},
    {&TMain::Formtasu1, "Formtasu1", "Formát času", nullptr, -1, &TMain::PanelTS1Click},
    {&TMain::Kamera1, "Kamera1", "Kamera", "Ctrl+Alt+K", -1, &TMain::Kamera1Click},

    {&TMain::Paneltlatek1, "Paneltlatek1", "Panel tlačítek", nullptr, -1, &TMain::Paneltlatek1Click,
     true},
    {&TMain::PanelTS1, "PanelTS1", "Panel Formát času", nullptr, -1, &TMain::PanelTS1Click, true},
    {&TMain::Stavovdek1, "Stavovdek1", "Stavový řádek", nullptr, -1, &TMain::Stavovdek1Click, true},
    {&TMain::Nhled1, "Nhled1", "Náhled", nullptr, -1, &TMain::Nhled1Click, true},

    {&TMain::Obsah1, "Obsah1", "Obsah", "F1", 13, &TMain::Obsah1Click},
    {&TMain::Rejstk1, "Rejstk1", "Rejstřík", "Ctrl+F1", 14, &TMain::Rejstk1Click},
    {&TMain::MultiportlVyk1, "MultiportlVyk1", "Multiportál Vyk", nullptr, 15,
     &TMain::MultiportlVyk1Click},
    {&TMain::Domovskstrnka1, "Domovskstrnka1", "Domovská stránka", nullptr, 16,
     &TMain::Domovskstrnka1Click},
    {&TMain::Oprogramu1, "Oprogramu1", "O programu...", "Ctrl+A", 17, &TMain::Oprogramu1Click},

    {&TMain::Pidatdek2, "Pidatdek2", "Přidat řádek", nullptr, -1, &TMain::dek1Click},
    {&TMain::Odebratdek2, "Odebratdek2", "Odebrat řádek", nullptr, -1, &TMain::Odebratdek2Click},
    {&TMain::Posunoutnahoru2, "Posunoutnahoru2", "Posunout nahoru", nullptr, -1,
     &TMain::Posunoutnahoru1Click},
    {&TMain::Posunoutdolu2, "Posunoutdolu2", "Posunout dolů", nullptr, -1,
     &TMain::Posunoutdolu1Click},
    {&TMain::Zpt2, "Zpt2", "Zpět", nullptr, -1, &TMain::Zpt1Click},
    {&TMain::Vyjmout2, "Vyjmout2", "Vyjmout", nullptr, -1, &TMain::Vyjmout1Click},
    {&TMain::Koprovat2, "Koprovat2", "Kopírovat", nullptr, -1, &TMain::Koprovat1Click},
    {&TMain::Vloit3, "Vloit3", "Vložit", nullptr, -1, &TMain::Vloit1Click},
};

void TMain::createActions() {
    for (const MenuEntry& entry : kActions) {
        QAction* action = Named(new QAction(QString::fromUtf8(entry.text), this), entry.name);
        if (entry.key != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(entry.key)));
        if (entry.picture >= 0) action->setIcon(ImageList::Picture(entry.picture));
        action->setCheckable(entry.ticked);
        connect(action, &QAction::triggered, this, [this, action, handler = entry.handler] {
            // A ticked entry's handler reads the tick as it was and sets it itself, as a call
            // from code would see it; undo the tick that Qt flips before `triggered`.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            runGuarded([&] { (this->*handler)(); });
        });
        this->*entry.action = action;
    }
    Tisk1->setVisible(false);
    Paneltlatek1->setChecked(true);
    Stavovdek1->setChecked(true);
}

void TMain::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto separator = [this](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    Program1 = Named(bar->addMenu(QStringLiteral("Program")), "Program1");
    Program1->addActions({Textoveditor1, Konec1});

    Soubor1 = Named(bar->addMenu(QStringLiteral("Soubor")), "Soubor1");
    Soubor1->addActions({Nov1, Otevt1, Uloit1, Uloitjako1, Tisk1});

    pravy1 = Named(bar->addMenu(QStringLiteral("Úpravy")), "pravy1");
    pravy1->addActions({Zpt1, Krokzpt1, Krokvped1, Historieprav1});
    N1 = separator(pravy1, "N1");
    pravy1->addActions({Vyjmout1, Koprovat1, Vloit1, Smazat1});
    N2 = separator(pravy1, "N2");
    pravy1->addActions({Nahradit1, Najt1, Zkontrolovatseznam1, Zkontrolovatkamery1});
    N3 = separator(pravy1, "N3");
    pravy1->addActions({Pidatdek1, Odebratdek1, Posunoutnahoru1, Posunoutdolu1});

    Vloit2 = Named(bar->addMenu(QStringLiteral("Vložit")), "Vloit2");
    dek2 = Named(Vloit2->addMenu(QStringLiteral("Řádek")), "dek2");
    dek2->addActions({dek1, Nakonec1});
    Vloit2->addActions({Timestamp1, Formtasu1});
    Text1 = Named(Vloit2->addMenu(QStringLiteral("Text")), "Text1");
    Text1->addAction(Kamera1);

    Zobrazit1 = Named(bar->addMenu(QStringLiteral("Zobrazit")), "Zobrazit1");
    Zobrazit1->addActions({Paneltlatek1, PanelTS1, Stavovdek1, Nhled1});

    Npovda1 = Named(bar->addMenu(QStringLiteral("Nápověda")), "Npovda1");
    Npovda1->addActions({Obsah1, Rejstk1});
    N4 = separator(Npovda1, "N4");
    Npovda1->addActions({MultiportlVyk1, Domovskstrnka1});
    N5 = separator(Npovda1, "N5");
    Npovda1->addAction(Oprogramu1);
}

void TMain::createGridPopupMenu() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addActions({Pidatdek2, Odebratdek2, Posunoutnahoru2, Posunoutdolu2});
    N6 = PopupMenu1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    PopupMenu1->addActions({Zpt2, Vyjmout2, Koprovat2, Vloit3});
}

void TMain::createToolBars() {
    // The cool bar's three bands, each on a line of its own: the button bar, the format panel
    // and the edit bar. The window opens without the format panel, which is made when it is
    // first shown (createFormatPanel).
    createButtonBar();
    addToolBarBreak();
    createEditBar();
    for (QToolBar* band : {ToolBar1, ToolBar3}) FixBand(band);
}

void TMain::createButtonBar() {
    ToolBar1 = Named(addToolBar(QStringLiteral("ToolBar1")), "ToolBar1");
    const auto button = [this](const char* name, int picture, void (TMain::*handler)()) {
        auto* tool = Named(new QToolButton(ToolBar1), name);
        tool->setIcon(ImageList::Picture(picture));
        tool->setAutoRaise(true);
        tool->setFixedWidth(kButtonBarButtonWidth);
        tool->setFocusPolicy(Qt::NoFocus);
        connect(tool, &QToolButton::clicked, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
        ToolBar1->addWidget(tool);
        return tool;
    };
    ToolButton1 = button("ToolButton1", 0, &TMain::Otevt1Click);
    ToolButton2 = button("ToolButton2", 1, &TMain::Uloit1Click);
    ToolBar1->addSeparator();
    ToolButton4 = button("ToolButton4", 2, &TMain::dek1Click);
    ToolButton5 = button("ToolButton5", 3, &TMain::Odebratdek2Click);
    ToolBar1->addSeparator();
    ToolButton7 = button("ToolButton7", 11, &TMain::Najt1Click);
}

void TMain::createFormatPanel() {
    ToolBar2 = Named(new QToolBar(QStringLiteral("ToolBar2"), this), "ToolBar2");
    FixBand(ToolBar2);
    // On a line of its own, between the button bar and the edit bar.
    insertToolBar(ToolBar3, ToolBar2);
    insertToolBarBreak(ToolBar3);
    Edit1 = Named(new QLineEdit(ToolBar2), "Edit1");
    Edit1->setValidator(new CodecValidator(codec_, Edit1));
    ComboBox1 = Named(new QComboBox(ToolBar2), "ComboBox1");
    ComboBox1->setEditable(false);
    Button3 = Named(new QPushButton(QStringLiteral("<<"), ToolBar2), "Button3");
    Button4 = Named(new QPushButton(QStringLiteral("?"), ToolBar2), "Button4");
    Button4->setToolTip(QStringLiteral("Nápověda"));
    Button2 = Named(new QPushButton(QStringLiteral("Vyhodnotit"), ToolBar2), "Button2");
    Button1 = Named(new QPushButton(QStringLiteral("Vložit"), ToolBar2), "Button1");
    Button1->setToolTip(
        QStringLiteral("Vloží formát datumu/času do čtvrtého sloupce příslušného řádku"));

    const std::pair<QWidget*, int> controls[] = {{Edit1, 124},  {ComboBox1, 69}, {Button3, 28},
                                                 {Button4, 28}, {Button2, 75},   {Button1, 75}};
    for (const auto& [control, width] : controls) {
        control->setFixedSize(width, kBandHeight);
        ToolBar2->addWidget(control);
    }
    setTabOrder(Edit1, ComboBox1);
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);

    const std::pair<QPushButton*, void (TMain::*)()> handlers[] = {{Button1, &TMain::Button1Click},
                                                                   {Button2, &TMain::Button2Click},
                                                                   {Button3, &TMain::Button3Click},
                                                                   {Button4, &TMain::Button4Click}};
    for (const auto& [button, handler] : handlers) {
        connect(button, &QPushButton::clicked, this,
                [this, h = handler] { runGuarded([&] { (this->*h)(); }); });
    }
    setupFormatPanel();
}

void TMain::createEditBar() {
    ToolBar3 = Named(addToolBar(QStringLiteral("ToolBar3")), "ToolBar3");
    auto* gap = new QWidget(ToolBar3);
    gap->setFixedSize(kEditBarGap, kBandHeight);
    ToolBar3->addWidget(gap);
    Edit5 = Named(new EditField(codec_, ToolBar3), "Edit5");
    Edit4 = Named(new EditField(codec_, ToolBar3), "Edit4");
    Edit3 = Named(new EditField(codec_, ToolBar3), "Edit3");
    Edit2 = Named(new EditField(codec_, ToolBar3), "Edit2");
    const std::pair<EditField*, int> fields[] = {
        {Edit5, 209}, {Edit4, 363}, {Edit3, 24}, {Edit2, 80}};
    for (const auto& [field, width] : fields) {
        field->setFixedSize(width, kBandHeight);
        ToolBar3->addWidget(field);
    }
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    connect(Edit5, &QLineEdit::textChanged, this, &TMain::Edit5Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TMain::Edit4Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TMain::Edit3Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TMain::Edit2Change);
}

void TMain::createCentralArea() {
    // The grid and the text view share the area, one shown at a time; the text view stays
    // hidden, and costs nothing to show, until text mode shows it.
    auto* area = new QWidget(this);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    TextEdit = Named(new QPlainTextEdit(area), "TextEdit");
    TextView::SetUp(TextEdit);
    TextEdit->hide();
    StringGrid1 = Named(new EntryGrid(area), "StringGrid1");
    StringGrid1->setEntryModel(model_);
    StringGrid1->setItemDelegate(new CellEditorDelegate(codec_, StringGrid1));
    layout->addWidget(TextEdit, 0, 0);
    layout->addWidget(StringGrid1, 0, 0);
    StringGrid1->raise();
    setCentralWidget(area);
}

void TMain::createStatusBar() {
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

void TMain::connectGrid() {
    connect(model_, &EntryTableModel::cellSelected, this, &TMain::StringGrid1SelectCell);
    connect(StringGrid1, &EntryGrid::clicked, this, &TMain::StringGrid1Click);
    connect(StringGrid1, &EntryGrid::focusLeft, this, &TMain::StringGrid1Exit);
    connect(StringGrid1, &EntryGrid::gridDoubleClicked, this,
            [this] { runGuarded([this] { StringGrid1DblClick(); }); });
    connect(StringGrid1, &EntryGrid::popupRequested, PopupMenu1,
            [this](const QPoint& pos) { PopupMenu1->popup(pos); });
}

// ---- Window events -------------------------------------------------------------------------

void TMain::FormCreate(const QString& startFile) {
    const QString workingDir = QDir::currentPath();
    dialogFolder_ = workingDir;
    currentFile_ = QFile::decodeName(
        DefaultDataFile(QFile::encodeName(QDir::toNativeSeparators(workingDir)).toStdString())
            .c_str());
    if (!startFile.isEmpty()) currentFile_ = QDir::toNativeSeparators(startFile);
    runGuarded([this] {
        if (!offerRecovery()) NaplnStringGrid();
    });
}

void TMain::FormResize() {
    const int width = frameGeometry().width();
    ProgressBar1->setGeometry(kProgressLeft, menuBar()->height() + kProgressTop,
                              std::max(0, width - kProgressMargin), kProgressHeight);
    ProgressBar1->raise();
    if (width < kMinimumWidth) resize(kMinimumWidth - (width - this->width()), height());
}

void TMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// ---- View toggles --------------------------------------------------------------------------

void TMain::Paneltlatek1Click() {
    const bool show = !Paneltlatek1->isChecked();
    ToolBar1->setVisible(show);
    Paneltlatek1->setChecked(show);
}

void TMain::Stavovdek1Click() {
    const bool show = !Stavovdek1->isChecked();
    StatusBar1->setVisible(show);
    Stavovdek1->setChecked(show);
}

void TMain::PanelTS1Click() {
    if (PanelTS1->isChecked()) {
        ToolBar2->hide();
        PanelTS1->setChecked(false);
        return;
    }
    if (ToolBar2 == nullptr) createFormatPanel();
    // The edit bar goes and comes back so the format panel's band lands above it.
    ToolBar3->hide();
    ToolBar2->show();
    ToolBar3->show();
    PanelTS1->setChecked(true);
}

// ---- Grid events ---------------------------------------------------------------------------

void TMain::StringGrid1SelectCell(int /*col*/, int row) {
    const auto text = [this, row](int col) { return codec_.Decode(table_.Cell(col, row)); };
    // Order matters: each field's change writes into row `row`, which the snapshot has set.
    Edit5->setText(text(kName));
    Edit4->setText(text(kPath));
    Edit3->setText(text(kCam));
    Edit2->setText(text(kFormat));
}

void TMain::StringGrid1Click() { table_.SetGridClicked(true); }

void TMain::StringGrid1Exit() { table_.SetGridClicked(false); }

// ---- Edit bar ------------------------------------------------------------------------------

void TMain::writeEditField(int col, const QString& text) {
    auto bytes = codec_.Encode(text);
    if (bytes) table_.WriteSelectedRow(col, std::move(*bytes));
}

void TMain::Edit5Change(const QString& text) { writeEditField(kName, text); }
void TMain::Edit4Change(const QString& text) { writeEditField(kPath, text); }
void TMain::Edit3Change(const QString& text) { writeEditField(kCam, text); }
void TMain::Edit2Change(const QString& text) { writeEditField(kFormat, text); }

// ---- List editing commands -----------------------------------------------------------------

void TMain::Zpt1Click() { table_.UndoCell(); }

void TMain::Vyjmout1Click() {
    if (QLineEdit* field = editFieldForColumn(table_.LastCol())) field->cut();
}

void TMain::Koprovat1Click() {
    if (QLineEdit* field = editFieldForColumn(table_.LastCol())) field->copy();
}

void TMain::Vloit1Click() {
    if (QLineEdit* field = editFieldForColumn(table_.LastCol())) field->paste();
}

void TMain::Smazat1Click() {
    if (auto* field = static_cast<EditField*>(editFieldForColumn(table_.LastCol()))) {
        field->deleteSelection();
    }
}

void TMain::dek1Click() { table_.InsertRow(); }

void TMain::Nakonec1Click() { table_.InsertRowAtEnd(); }

void TMain::Odebratdek2Click() { table_.DeleteRow(); }

void TMain::Posunoutnahoru1Click() { table_.MoveCurrentRow(-1); }

void TMain::Posunoutdolu1Click() { table_.MoveCurrentRow(+1); }

void TMain::Timestamp1Click() {
    Edit4->setText(Edit4->text() + codec_.Decode(TimestampMark(table_.Encoding().Text())));
}

void TMain::Kamera1Click() { Edit5->setText(Edit5->text() + QStringLiteral("Kamera ")); }

void TMain::Najt1Click() {
    search_.Restart();
    // Made on first use, like the open and save dialogs (dataFileDialog): a start pays only
    // for what it shows.
    if (!FindDialog1) {
        FindDialog1 = new FindDialog(codec_, this);
        connect(FindDialog1, &FindDialog::find, this,
                [this] { runGuarded([this] { FindDialog1Find(); }); });
    }
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TMain::FindDialog1Find() {
    const auto text = codec_.Encode(FindDialog1->findText());
    if (!text) return;
    search_.FindNext(table_, *text, FindDialog1->matchCase());
}

}  // namespace lomtrak::ui
