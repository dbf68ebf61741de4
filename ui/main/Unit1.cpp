/*
 * Builds the main window around one entry table and wires its menus, tool bars, grid and status
 * bar to the handlers that change that table. Menu entries and tool buttons name their handler as
 * a member pointer; run() picks the object it belongs to and calls it inside the guard, so an
 * exception ends the command but not the program. The handlers here do little themselves and pass
 * the work to the table, the file session, the edit bar or the format panel. Changes come back as
 * signals of the model and of the format panel's clock, which refresh the path samples.
 * Construction and teardown both depend on their order, since the pieces hold references to each
 * other and to the window's members.
 */
#include "ui/main/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <utility>
#include <variant>

#include "ui/cameras/CameraCheckWindow.h"
#include "ui/files/FileSession.h"
#include "ui/files/TextView.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/history/HistoryKeeper.h"
#include "ui/main/EditBar.h"
#include "ui/main/FindDialog.h"
#include "ui/main/FormatPanel.h"
#include "ui/main/MenuKeyFilter.h"
#include "ui/main/ToolBand.h"
#include "ui/modules/CameraHistory.h"
#include "ui/modules/PrintEngine.h"
#include "ui/modules/ProgramModule.h"
#include "ui/program/ImageList.h"
#include "ui/program/Named.h"

namespace lomtrak::ui {

namespace {
// Compared with the width of the frame, borders included, not with that of the client area.
constexpr int kMinimumWidth = 300;
// The progress bar starts 200 px from the left and is 215 px narrower than the frame, which leaves
// 15 px free on the right: a frame of 736 px gives a bar of 521 px, from 200 to 721.
constexpr int kProgressLeft = 200;
constexpr int kProgressTop = 5;
constexpr int kProgressHeight = 18;
constexpr int kProgressMargin = 215;
constexpr int kButtonBarButtonWidth = 26;

const QString kSamplePrefix = QStringLiteral("Ukázka: ");
}  // namespace

// ownDialogs_ is declared before dialogs_, so it already exists when the initializer of dialogs_
// assigns to it; with the two declarations swapped, its own initialization would come later and
// drop the new object. guard_, declared further down, can then take *dialogs_. The steps of the
// body build on each other: each one uses members that earlier ones have set.
TMain::TMain(Dialogs* dialogs, QWidget* parent, const QString& startFile)
    : QMainWindow(parent),
      dialogs_(dialogs != nullptr ? dialogs : (ownDialogs_ = std::make_unique<QtDialogs>()).get()) {
    setObjectName(QStringLiteral("Main"));
    // "[*]" shows only while the window is marked modified: the title reads "Lomtrak" whenever
    // nothing is unsaved.
    setWindowTitle(QStringLiteral("Lomtrak[*]"));
    // The menus and tool bars are fixed: no menu for hiding bands on a right click.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The grid, the file session and the path samples all use the model, so it is made before
    // them.
    model_ = new EntryTableModel(table_, listCheck_, codec_, this);

    // Must run before the two menu builders, which put the action pointers into menus and would
    // otherwise find them null.
    createActions();
    createMenus();
    createGridPopupMenu();
    // The cool bar's three bands, each on a line of its own: the button bar, the format panel
    // and the edit bar. The window opens without the format panel's controls.
    createButtonBar();
    addToolBarBreak();
    // Made before the format panel, which is given a reference to it.
    editBar_ = new EditBar(this, table_, codec_);
    formatPanel_ =
        new FormatPanel({this, table_, codec_, *editBar_, *dialogs_, guard_, formatSettings_});
    createCentralArea();
    createStatusBar();
    connectGrid();
    // The grid, the two actions, the progress bar and the status bar are passed as pointers, so
    // they must exist by now. The text view does not exist yet, so a function that makes it on
    // demand is passed instead.
    files_ = new FileSession({this, table_, codec_, *model_, *dialogs_, guard_,
                              [this] { return textView(); }, StringGrid1, Textoveditor1, Tisk1,
                              ProgressBar1, StatusBar1});
    // Needs the status bar, the model, the edit bar and the format panel.
    setupPathSamples();
    setupHistory();

    menuKeyFilter_ = new MenuKeyFilter(menuBar(), this);
    // Installed on the application and not on single controls, so that controls made later, such
    // as the text view and the format panel's, are covered too.
    qApp->installEventFilter(menuKeyFilter_);

    setGeometry(265, 140, 736, 480);
    // The list has the focus when the window opens.
    StringGrid1->setFocus(Qt::OtherFocusReason);
    // Comes last: loading the start file changes the table, and by now the grid, the samples and
    // the history are there to follow it.
    FormCreate(startFile);
}

// The members are destroyed after this body, but the window's child objects only after the
// members, in the base class. A child that still used table_ or codec_ would then reach a
// destroyed object, so those children are deleted here by hand. Deleting a pointer that is still
// null, such as that of a find dialog never opened, does nothing.
TMain::~TMain() {
    // Its recovery record follows the table and reads the text view, which go before the
    // window's children do.
    delete files_;
    // It follows the table too.
    guard_.recordStepsIn(nullptr);
    // The guard was told to stop recording first; otherwise it would keep a pointer to the deleted
    // keeper.
    delete history_;
    history_ = nullptr;
    qApp->removeEventFilter(menuKeyFilter_);
    // It follows the table and marks the grid's cells; taking the marks away repaints them.
    delete KontrolaKamer;
    // The controls hold the table and the codec (an open cell editor writes back when it
    // closes), so they go before those members do, not later with the window's children.
    delete centralWidget();
    delete FindDialog1;
    // Goes before the edit bar, to which it holds a reference.
    delete formatPanel_;
    delete editBar_;
    delete ToolBar1;
    // The grid that shows the model is already gone, while the table, the list check and the codec
    // that the model was given still live until this body ends.
    delete model_;
}

// Only stores the two functions and calls neither. An empty `nahled` is allowed: nahled() then
// gives nullptr.
void TMain::SetCompanions(std::function<TAboutBox*()> aboutBox, std::function<TNahled*()> nahled) {
    aboutBox_ = std::move(aboutBox);
    nahled_ = std::move(nahled);
}

// The panel holds the only clock of the window, so the format sample and the path samples cannot
// show different times.
const Clock& TMain::clock() const { return formatPanel_->clock(); }

// Ownership of the ticks moves on to the panel. The path samples need no call here, as they follow
// the panel's `ticked` signal.
void TMain::setClock(Clock clock, std::unique_ptr<SecondTicks> ticks) {
    formatPanel_->setClock(std::move(clock), std::move(ticks));
}

// ---- Building the window -------------------------------------------------------------------

// A command's handler, on the window or on the piece that owns the command.
struct TMain::Handler
    : std::variant<void (TMain::*)(), void (FileSession::*)(), void (EditBar::*)()> {
    using variant::variant;
};

// The type of the stored member pointer decides the object it is called on: the file session, the
// edit bar or the window. files_ and editBar_ are read only when the command runs, which lets the
// static table kActions name their handlers before either piece exists.
void TMain::run(const Handler& handler) {
    runGuarded([&] {
        // The handler is cast to its variant base because C++17 did not at first guarantee that
        // std::visit accepts a class derived from std::variant.
        std::visit(
            [this](auto member) {
                using Member = decltype(member);
                // The branches must be `if constexpr`: each call compiles only for its own kind of
                // member pointer.
                if constexpr (std::is_same_v<Member, void (FileSession::*)()>) {
                    (files_->*member)();
                } else if constexpr (std::is_same_v<Member, void (EditBar::*)()>) {
                    (editBar_->*member)();
                } else {
                    (this->*member)();
                }
            },
            static_cast<const Handler::variant&>(handler));
    });
}

// One entry of the menus: the action's member and name, its text, key and picture, the handler
// it runs and whether it carries a tick.
struct TMain::MenuEntry {
    // The window's member that receives the new action; createActions writes through it, so an
    // entry needs no code of its own.
    QAction* TMain::*action;
    const char* name;
    const char* text;  // UTF-8
    // Read as Latin-1 and parsed by QKeySequence; null leaves the action without a shortcut.
    const char* key = nullptr;
    // Index for ImageList::Picture; a negative value means no picture.
    int picture = -1;
    Handler handler;
    // Makes the action checkable. Its handler must then set the tick itself, as createActions
    // takes back the change Qt made.
    bool ticked = false;
};

// The main menu's entries in menu order, then the grid's pop-up menu (no keys, no pictures).
// Several entries share a handler where they do the same thing.
const TMain::MenuEntry TMain::kActions[] = {
    {&TMain::Textoveditor1, "Textoveditor1", "Textový editor", "Ctrl+Alt+T", 9,
     &FileSession::Textoveditor1Click, true},
    {&TMain::Konec1, "Konec1", "Konec", "Ctrl+Q", 10, &TMain::Konec1Click},
    {&TMain::Nov1, "Nov1", "Nový", nullptr, -1, &FileSession::Nov1Click},
    {&TMain::Otevt1, "Otevt1", "Otevřít", "Ctrl+O", 0, &FileSession::Otevt1Click},
    {&TMain::Uloit1, "Uloit1", "Uložit", "Ctrl+S", 1, &FileSession::Uloit1Click},
    {&TMain::Uloitjako1, "Uloitjako1", "Uložit jako...", nullptr, -1,
     &FileSession::Uloitjako1Click},
    {&TMain::Tisk1, "Tisk1", "Tisk", nullptr, 12, &TMain::Tisk1Click},

    {&TMain::Zpt1, "Zpt1", "Zpět", "Ctrl+Z", -1, &TMain::Zpt1Click},
    {&TMain::Krokzpt1, "Krokzpt1", "Krok zpět", "Alt+Backspace", -1, &TMain::Krokzpt1Click},
    {&TMain::Krokvped1, "Krokvped1", "Krok vpřed", "Shift+Alt+Backspace", -1,
     &TMain::Krokvped1Click},
    {&TMain::Historieprav1, "Historieprav1", "Historie úprav", nullptr, -1,
     &TMain::Historieprav1Click},
    {&TMain::Vyjmout1, "Vyjmout1", "Vyjmout", "Ctrl+X", -1, &EditBar::Vyjmout1Click},
    {&TMain::Koprovat1, "Koprovat1", "Kopírovat", "Ctrl+C", -1, &EditBar::Koprovat1Click},
    {&TMain::Vloit1, "Vloit1", "Vložit", "Ctrl+V", -1, &EditBar::Vloit1Click},
    {&TMain::Smazat1, "Smazat1", "Smazat", "Shift+Del", -1, &EditBar::Smazat1Click},
    {&TMain::Najt1, "Najt1", "Najít", "Ctrl+F", 11, &TMain::Najt1Click},
    {&TMain::Nahradit1, "Nahradit1", "Nahradit…", "Ctrl+H", -1, &TMain::Nahradit1Click},
    {&TMain::Zkontrolovatseznam1, "Zkontrolovatseznam1", "Zkontrolovat seznam", "F7", -1,
     &TMain::Zkontrolovatseznam1Click},
    {&TMain::Zkontrolovatkamery1, "Zkontrolovatkamery1", "Zkontrolovat kamery", "Shift+F7", -1,
     &TMain::Zkontrolovatkamery1Click},
    {&TMain::Vymazathistoriikamer1, "Vymazathistoriikamer1", "Vymazat historii kamer", nullptr, -1,
     &TMain::Vymazathistoriikamer1Click},
    {&TMain::Pidatdek1, "Pidatdek1", "Přidat řádek", "Ins", 2, &TMain::dek1Click},
    {&TMain::Odebratdek1, "Odebratdek1", "Odebrat řádek", "Ctrl+Del", 3, &TMain::Odebratdek2Click},
    {&TMain::Posunoutnahoru1, "Posunoutnahoru1", "Posunout nahoru", "Alt+Up", -1,
     &TMain::Posunoutnahoru1Click},
    {&TMain::Posunoutdolu1, "Posunoutdolu1", "Posunout dolů", "Alt+Down", -1,
     &TMain::Posunoutdolu1Click},

    {&TMain::dek1, "dek1", "Na aktuální pozici", "Ctrl+N", 2, &TMain::dek1Click},
    {&TMain::Nakonec1, "Nakonec1", "Na konec", "Ctrl+Ins", -1, &TMain::Nakonec1Click},
    {&TMain::Timestamp1, "Timestamp1", "Timestamp", "Ctrl+T", -1, &EditBar::Timestamp1Click},
    {&TMain::Formtasu1, "Formtasu1", "Formát času", nullptr, -1, &TMain::PanelTS1Click},
    {&TMain::Kamera1, "Kamera1", "Kamera", "Ctrl+Alt+K", -1, &EditBar::Kamera1Click},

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
    {&TMain::Vyjmout2, "Vyjmout2", "Vyjmout", nullptr, -1, &EditBar::Vyjmout1Click},
    {&TMain::Koprovat2, "Koprovat2", "Kopírovat", nullptr, -1, &EditBar::Koprovat1Click},
    {&TMain::Vloit3, "Vloit3", "Vložit", nullptr, -1, &EditBar::Vloit1Click},
};

// Turns each entry of kActions into an action owned by the window and stores it in the member the
// entry names. A new command therefore needs an entry in the table and a place in a menu, but
// nothing here.
void TMain::createActions() {
    for (const MenuEntry& entry : kActions) {
        QAction* action = Named(new QAction(QString::fromUtf8(entry.text), this), entry.name);
        if (entry.key != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(entry.key)));
        if (entry.picture >= 0) action->setIcon(ImageList::Picture(entry.picture));
        action->setCheckable(entry.ticked);
        // `entry` is captured by reference, which holds because kActions is static and outlives
        // the window. `action` is a local pointer and has to be copied.
        connect(action, &QAction::triggered, this, [this, action, &entry] {
            // A ticked entry's handler reads the tick as it was and sets it itself, as a call
            // from code would see it; undo the tick that Qt flips before `triggered`.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            run(entry.handler);
        });
        this->*entry.action = action;
    }
    Tisk1->setVisible(false);
    // The first ticks must match what the window shows when it opens, because the toggle handlers
    // work out the new state from the tick. PanelTS1 stays unticked, as the format panel has not
    // been made yet. setChecked does not emit `triggered`, so no handler runs here.
    Paneltlatek1->setChecked(true);
    Stavovdek1->setChecked(true);
}

// The order inside the braces is the order on screen and may differ from that of kActions:
// Nahradit1 stands above Najt1 here but after it in the table. The key filter is given this menu
// bar as its root, so the shortcuts of the actions placed here win over the focused control.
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
    pravy1->addActions(
        {Nahradit1, Najt1, Zkontrolovatseznam1, Zkontrolovatkamery1, Vymazathistoriikamer1});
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

// The pop-up menu has actions of its own that share handlers with the main menu but carry no keys.
// The same key on two actions of one window would be ambiguous to Qt, and neither would be
// triggered.
void TMain::createGridPopupMenu() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addActions({Pidatdek2, Odebratdek2, Posunoutnahoru2, Posunoutdolu2});
    N6 = PopupMenu1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    PopupMenu1->addActions({Zpt2, Vyjmout2, Koprovat2, Vloit3});
}

// The buttons call run() directly and do not go through the menu's actions, so disabling or hiding
// an action leaves its button as it is. The picture numbers are those of the matching menu
// entries.
void TMain::createButtonBar() {
    ToolBar1 = Named(addToolBar(QStringLiteral("ToolBar1")), "ToolBar1");
    FixBand(ToolBar1);
    const auto button = [this](const char* name, int picture, Handler handler) {
        auto* tool = Named(new QToolButton(ToolBar1), name);
        tool->setIcon(ImageList::Picture(picture));
        tool->setAutoRaise(true);
        tool->setFixedWidth(kButtonBarButtonWidth);
        // A click must not take the focus from the grid: that would run StringGrid1Exit and clear
        // the table's GridClicked flag before the button's handler starts.
        tool->setFocusPolicy(Qt::NoFocus);
        // `handler` is a parameter that ends with this call, so the connection keeps a copy.
        connect(tool, &QToolButton::clicked, this, [this, handler] { run(handler); });
        ToolBar1->addWidget(tool);
        return tool;
    };
    ToolButton1 = button("ToolButton1", 0, &FileSession::Otevt1Click);
    ToolButton2 = button("ToolButton2", 1, &FileSession::Uloit1Click);
    ToolBar1->addSeparator();
    ToolButton4 = button("ToolButton4", 2, &TMain::dek1Click);
    ToolButton5 = button("ToolButton5", 3, &TMain::Odebratdek2Click);
    ToolBar1->addSeparator();
    ToolButton7 = button("ToolButton7", 11, &TMain::Najt1Click);
}

void TMain::createCentralArea() {
    // The grid and the text view share the area, one shown at a time; the text view is made
    // hidden, after the first paint or when asked for earlier (textView).
    auto* area = new QWidget(this);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = Named(new EntryGrid(area), "StringGrid1");
    StringGrid1->setEntryModel(model_);
    StringGrid1->setItemDelegate(new CellEditorDelegate(codec_, StringGrid1));
    layout->addWidget(StringGrid1, 0, 0);
    // The window now owns `area` and, through it, the grid and later the text view; deleting the
    // central widget in the destructor removes them together.
    setCentralWidget(area);
}

// Makes the text view at the first call and gives the same one afterwards. It needs the central
// area, whose layout is known to be a QGridLayout because createCentralArea made it.
QPlainTextEdit* TMain::textView() {
    if (TextEdit == nullptr) {
        QWidget* area = centralWidget();
        TextEdit = Named(new QPlainTextEdit(area), "TextEdit");
        TextView::SetUp(TextEdit);
        TextEdit->hide();
        static_cast<QGridLayout*>(area->layout())->addWidget(TextEdit, 0, 0);
        // A new child widget lies above its older siblings, and both share cell 0,0 of the layout,
        // so the grid is put back on top.
        StringGrid1->raise();
        // Called once TextEdit is set, so a request for the text view made from inside this call
        // finds it and does not build a second one.
        files_->textViewMade(TextEdit);
    }
    return TextEdit;
}

void TMain::createStatusBar() {
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    // A child of the window and not of the status bar: FormResize places it by hand just below the
    // menu bar, over the tool bars.
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

// The selection comes from the model and the other events from the grid. Only the double click is
// wrapped in the guard here; the click and the loss of focus merely set a flag in the table.
void TMain::connectGrid() {
    connect(model_, &EntryTableModel::cellSelected, editBar_, &EditBar::StringGrid1SelectCell);
    connect(StringGrid1, &EntryGrid::clicked, this, &TMain::StringGrid1Click);
    connect(StringGrid1, &EntryGrid::focusLeft, this, &TMain::StringGrid1Exit);
    connect(StringGrid1, &EntryGrid::gridDoubleClicked, this,
            [this] { runGuarded([this] { StringGrid1DblClick(); }); });
    // QMenu::popup takes global coordinates, so the signal has to deliver the position in them.
    connect(StringGrid1, &EntryGrid::popupRequested, PopupMenu1,
            [this](const QPoint& pos) { PopupMenu1->popup(pos); });
}

// ---- Window events -------------------------------------------------------------------------

void TMain::FormCreate(const QString& startFile) { files_->start(startFile); }

// Places the progress bar and keeps the frame at least 300 px wide. With a frame of 280 px around
// a client area of 264 px, the borders take 16 px, so the client area is set to 284 px and the
// frame comes to 300. That resize leads back here once more and then stops, as the width is no
// longer below the limit. Below 215 px the bar's width is held at 0 instead of turning negative.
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

void TMain::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // exchange returns the old value while setting the flag, so only the first paint gets past
    // this line.
    if (std::exchange(painted_, true)) return;
    // Queued: the paint finishes, and the window reaches the screen, first.
    QMetaObject::invokeMethod(this, &TMain::afterFirstPaint, Qt::QueuedConnection);
}

// The recovery offer comes before the text view is built. textView() is called here just to create
// the view; if something has asked for it earlier, the call changes nothing.
void TMain::afterFirstPaint() {
    files_->offerLeftWork();
    textView();
}

// The file session decides: when mayClose() returns false the event is ignored and the window
// stays open.
void TMain::closeEvent(QCloseEvent* event) {
    if (files_->mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// close() sends a close event, so leaving through the menu passes the same mayClose() question as
// closing the window by its frame.
void TMain::Konec1Click() { close(); }

// The first print loads the print module; without it the user is told why.
void TMain::Tisk1Click() {
    // A failed load leaves the pointer null, so the next print tries again; after a success the
    // engine is kept and reused.
    if (printEngine_ == nullptr) {
        QString error;
        printEngine_ = LoadModule<PrintEngine>(InstalledModule("lomtrak_print"),
                                               QStringLiteral("print module"), &error);
        if (printEngine_ == nullptr) {
            dialogs_->Message(this, Dialogs::Kind::Error, error);
            return;
        }
    }
    // textView() makes the view if it does not exist yet. The engine gets a function for running
    // its dialogs, so they go through dialogs_ like the window's own.
    printEngine_->Print(textView(), this,
                        [this](QDialog* dialog) { return dialogs_->Run(dialog); });
}

// ---- View toggles --------------------------------------------------------------------------

void TMain::Paneltlatek1Click() {
    // The tick still shows the old state here. With the bar visible, a click makes Qt clear the
    // tick and createActions set it again, so `show` becomes false, the bar is hidden and the tick
    // is cleared for good.
    const bool show = !Paneltlatek1->isChecked();
    ToolBar1->setVisible(show);
    Paneltlatek1->setChecked(show);
}

void TMain::Stavovdek1Click() {
    const bool show = !Stavovdek1->isChecked();
    StatusBar1->setVisible(show);
    Stavovdek1->setChecked(show);
}

// Serves both PanelTS1 and Formtasu1. The state is always read from the tick of PanelTS1, so
// choosing Formtasu1 while the panel is open hides it.
void TMain::PanelTS1Click() {
    if (PanelTS1->isChecked()) {
        formatPanel_->hide();
        PanelTS1->setChecked(false);
        return;
    }
    // Shown before the tick is set: if making the panel throws, the guard skips the next line and
    // the tick stays off.
    formatPanel_->show();
    PanelTS1->setChecked(true);
}

// ---- Grid events ---------------------------------------------------------------------------

void TMain::StringGrid1Click() { table_.SetGridClicked(true); }

// Ends what a click in the grid or chooseCell began: GridClicked stays set until the grid reports
// that the focus has left it.
void TMain::StringGrid1Exit() { table_.SetGridClicked(false); }

// A row that IsDataRow refuses changes neither the current cell nor the GridClicked flag.
void TMain::chooseCell(int col, int row) {
    if (!table_.IsDataRow(row)) return;
    table_.MoveCurrentCell(col, row);
    StringGrid1Click();
}

// ---- List editing commands -----------------------------------------------------------------

void TMain::Zpt1Click() { table_.UndoCell(); }

// The entries dek1, Pidatdek1 and Pidatdek2 and the button ToolButton4 all end here, so a change
// affects the four of them.
void TMain::dek1Click() { table_.InsertRow(); }

void TMain::Nakonec1Click() { table_.InsertRowAtEnd(); }

void TMain::Odebratdek2Click() { table_.DeleteRow(); }

// The argument is the direction: -1 moves the row up, +1 moves it down.
void TMain::Posunoutnahoru1Click() { table_.MoveCurrentRow(-1); }

void TMain::Posunoutdolu1Click() { table_.MoveCurrentRow(+1); }

// The search is restarted each time the command is chosen, even if the dialog is already open,
// whereas pressing the dialog's own button continues from the last hit.
void TMain::Najt1Click() {
    search_.Restart();
    // Made on first use, like the open and save dialogs (dataFileDialog): a start pays only
    // for what it shows.
    if (!FindDialog1) {
        FindDialog1 = new FindDialog(codec_, this);
        // Connected only when the dialog is made; connecting at each opening would run several
        // searches for one press.
        connect(FindDialog1, &FindDialog::find, this,
                [this] { runGuarded([this] { FindDialog1Find(); }); });
    }
    // show() alone would leave a dialog that is already open behind other windows, hence the two
    // calls after it.
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

// The search compares encoded text with the cells. Text that the list's encoding cannot hold
// cannot occur in a cell, so the search ends there without a message.
void TMain::FindDialog1Find() {
    const auto text = codec_.Encode(FindDialog1->findText());
    if (!text) return;
    search_.FindNext(table_, *text, FindDialog1->matchCase());
}

// ---- Samples -------------------------------------------------------------------------------

void TMain::setupPathSamples() {
    UkazkaCesty = new QLabel(StatusBar1);
    UkazkaCesty->setObjectName(QStringLiteral("UkazkaCesty"));
    // A path is shown as typed; with automatic detection, a label could take characters such as <
    // and > for markup.
    UkazkaCesty->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(UkazkaCesty, 1);

    // The grid gets a function instead of finished text, so a tooltip is worked out for its row at
    // the moment it is asked for.
    model_->setPathToolTip([this](int row) { return kSamplePrefix + pathSample(row); });
    // Only the path or the format of the current row or of the edit bar's row alters what the
    // samples show; a keystroke in the name or Cam field costs nothing here.
    const auto refreshFor = [this](const QModelIndex& first, const QModelIndex& last) {
        // Table columns and rows count from 1 in the cells and the model's from 0: table column 3
        // is model column 2. The row test below does the same, so a change in model rows 4 to 6
        // concerns table rows 5 to 7.
        const auto spans = [&](int col) {
            return first.column() <= col - 1 && col - 1 <= last.column();
        };
        if (!spans(kPath) && !spans(kFormat)) return;
        // The current row and the edit bar's row are often the same. The return after the first
        // match keeps one change from refreshing twice.
        for (const int row : {table_.Row(), table_.LastRow()}) {
            if (row - 1 >= first.row() && row - 1 <= last.row()) {
                refreshPathSamples();
                return;
            }
        }
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, refreshFor);
    // These signals change which row is sampled, or which entry stands in it, without a
    // dataChanged for its cells.
    connect(model_, &QAbstractItemModel::modelReset, this, &TMain::refreshPathSamples);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TMain::refreshPathSamples);
    connect(model_, &EntryTableModel::cellSelected, this, &TMain::refreshPathSamples);
    connect(model_, &EntryTableModel::currentCellMoved, this, &TMain::refreshPathSamples);
    // Each new second of the clock, just after the format sample.
    connect(formatPanel_, &FormatPanel::ticked, this, &TMain::refreshPathSamples);
    // No signal has arrived yet, so the first texts are set directly.
    refreshPathSamples();
}

// The cells are passed on in the list's own encoding, named by the last argument, and only the
// finished result is decoded for display. Nothing is cached, so each call uses the clock's present
// moment.
QString TMain::pathSample(int row) const {
    return codec_.Decode(ExpandTimestampMarks(table_.Cell(kPath, row), table_.Cell(kFormat, row),
                                              formatSettings_, clock(), table_.Encoding().Text()));
}

// The label follows the current row and the path field's tooltip the edit bar's row, which can
// differ. If either is no data row, as in an empty list, its text is cleared so that no old sample
// stays behind.
void TMain::refreshPathSamples() {
    const int row = table_.Row();
    UkazkaCesty->setText(table_.IsDataRow(row) ? kSamplePrefix + pathSample(row) : QString());
    const int edited = table_.LastRow();
    editBar_->fieldForColumn(kPath)->setToolTip(
        table_.IsDataRow(edited) ? kSamplePrefix + pathSample(edited) : QString());
}

}  // namespace lomtrak::ui
