/*
 * The main window: it builds the menus, tool bars, grid and text view, loads the list and turns
 * commands into calls on the shared table. Data runs in a circle. The table reports a selected
 * cell through the model, StringGrid1SelectCell copies that row into the four edit fields, and a
 * change in a field is encoded and written back to the table's selected row. Menu and button
 * commands run inside runGuarded, which shows exceptions as messages. The constructor's order
 * matters, because later steps use the actions, controls and model made by earlier ones.
 */
#include "ui/Unit1.h"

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
#include "core/file_error.h"
#include "ui/EditField.h"
#include "ui/EntryGrid.h"
#include "ui/EntryTableModel.h"
#include "ui/FindDialog.h"
#include "ui/ImageList.h"
#include "ui/MenuKeyFilter.h"
#include "ui/Named.h"

namespace lomtrak::ui {

namespace {
constexpr int kMinimumWidth = 300;
constexpr int kProgressLeft = 200;
constexpr int kProgressTop = 5;
constexpr int kProgressHeight = 18;
// Taken off the frame width to size the progress bar: a frame 736 wide gives a bar of 736 - 215 =
// 521 pixels, which ends at 200 + 521 = 721.
constexpr int kProgressMargin = 215;
constexpr int kBandHeight = 21;
constexpr int kButtonBarButtonWidth = 26;
constexpr int kEditBarGap = 21;
}  // namespace

// `dialogs` stays the caller's and must outlive the window; with null the window makes and owns a
// QtDialogs instead.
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
    // The grid and the signal connections below need the model, so it is made before them. It
    // refers to table_ and codec_ and does not copy them.
    model_ = new EntryTableModel(table_, codec_, this);

    // The actions come first because both menus are filled with them. connectGrid needs the grid,
    // the pop-up menu and the model, so it follows all three.
    createActions();
    createMenus();
    createGridPopupMenu();
    createToolBars();
    createCentralArea();
    createStatusBar();
    createDialogs();
    connectGrid();
    setupFileCommands();
    setupOutsideChanges();
    setupSamples();

    // Installed on the application, the filter sees the events of every window, not just this one;
    // the destructor has to take it out again.
    menuKeyFilter_ = new MenuKeyFilter(menuBar(), this);
    qApp->installEventFilter(menuKeyFilter_);

    setGeometry(265, 140, 736, 480);
    // The list has the focus when the window opens.
    StringGrid1->setFocus(Qt::OtherFocusReason);
    // Loading comes last: the selection hooks can fire while it runs, and they fill edit fields
    // that must already exist and be connected.
    FormCreate(startFile);
}

TMain::~TMain() {
    // Taken out before the teardown, so that events sent while the controls are being deleted no
    // longer pass through it.
    qApp->removeEventFilter(menuKeyFilter_);
    // The controls hold the table and the codec (an open cell editor writes back when it
    // closes), so they go before those members do, not later with the window's children.
    delete centralWidget();
    delete FindDialog1;
    for (QToolBar* band : {ToolBar1, ToolBar2, ToolBar3}) delete band;
    // The model goes after the grid that shows it, yet before table_, which it refers to and which
    // is destroyed only once this body has ended.
    delete model_;
}

// Keeps the pointers only. ProgramWindows owns both windows and destroys them before this one,
// since its members are torn down in reverse order.
void TMain::SetCompanions(TAboutBox* aboutBox, TNahled* nahled) {
    aboutBox_ = aboutBox;
    nahled_ = nahled;
}

// The core takes paths as byte strings, so the name is put into the encoding Qt uses for file
// names on this system.
std::string TMain::currentFilePath() const { return QFile::encodeName(currentFile_).toStdString(); }

// The codec changes before the reset ends, so the grid reads the new rows in the encoding they
// were loaded with. Assigning codec_ in place is enough for the model, which holds a reference to
// it. If LoadList throws, codec_ keeps its old value, resetAround still closes the reset, and the
// exception goes on to the caller.
void TMain::NaplnStringGrid() {
    model_->resetAround([this] {
        const LoadInfo info = LoadList(table_, currentFilePath());
        codec_ = TextCodec(TextCodec::For(info.encoding));
    });
}

// Qt does not support exceptions passing out of a slot through its event loop, so commands are run
// in here. The handler for EncodingError stands before the general one, as the first match wins.
void TMain::runGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const EncodingError& e) {
        // Refused before anything was written, so the user learns the file is as it was.
        dialogs_->Message(
            this, Dialogs::Kind::Warning,
            QStringLiteral("Soubor %1 je v kódování %2, které Lomtrak neumí zapsat "
                           "zpět beze změny. Soubor nebyl změněn.")
                .arg(QString::fromLocal8Bit(e.path()), QString::fromLatin1(e.encoding())));
    } catch (const std::exception& e) {
        dialogs_->Message(this, Dialogs::Kind::Error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // An exception of an unknown type carries no text that could be shown.
        dialogs_->Message(this, Dialogs::Kind::Error, QString());
    }
}

// Links a table column to the edit field that mirrors it. Other columns give null, which callers
// must test for; the clipboard commands then do nothing.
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

QAction* TMain::makeAction(const char* name, const QString& text, const QKeySequence& key,
                           int picture) {
    auto* action = Named(new QAction(text, this), name);
    if (!key.isEmpty()) action->setShortcut(key);
    // A negative number means no icon. Number 9 is looked up as ":/icons/09.png", and an index
    // without a picture yields an empty icon.
    if (picture >= 0) action->setIcon(ImageList::Picture(picture));
    return action;
}

void TMain::createActions() {
    Textoveditor1 = makeAction("Textoveditor1", QStringLiteral("Textový editor"),
                               QKeySequence(QStringLiteral("Ctrl+Alt+T")), 9);
    Textoveditor1->setCheckable(true);
    Konec1 =
        makeAction("Konec1", QStringLiteral("Konec"), QKeySequence(QStringLiteral("Ctrl+Q")), 10);
    Nov1 = makeAction("Nov1", QStringLiteral("Nový"));
    Otevt1 =
        makeAction("Otevt1", QStringLiteral("Otevřít"), QKeySequence(QStringLiteral("Ctrl+O")), 0);
    Uloit1 =
        makeAction("Uloit1", QStringLiteral("Uložit"), QKeySequence(QStringLiteral("Ctrl+S")), 1);
    Uloitjako1 = makeAction("Uloitjako1", QStringLiteral("Uložit jako..."));
    Tisk1 = makeAction("Tisk1", QStringLiteral("Tisk"), {}, 12);
    // The action is still added to its menu and bound to its handler; being invisible, it just
    // does not appear there.
    Tisk1->setVisible(false);

    Zpt1 = makeAction("Zpt1", QStringLiteral("Zpět"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Vyjmout1 =
        makeAction("Vyjmout1", QStringLiteral("Vyjmout"), QKeySequence(QStringLiteral("Ctrl+X")));
    Koprovat1 = makeAction("Koprovat1", QStringLiteral("Kopírovat"),
                           QKeySequence(QStringLiteral("Ctrl+C")));
    Vloit1 = makeAction("Vloit1", QStringLiteral("Vložit"), QKeySequence(QStringLiteral("Ctrl+V")));
    Smazat1 =
        makeAction("Smazat1", QStringLiteral("Smazat"), QKeySequence(QStringLiteral("Shift+Del")));
    Najt1 =
        makeAction("Najt1", QStringLiteral("Najít"), QKeySequence(QStringLiteral("Ctrl+F")), 11);
    Zkontrolovatseznam1 = makeAction("Zkontrolovatseznam1", QStringLiteral("Zkontrolovat seznam"),
                                     QKeySequence(QStringLiteral("F7")));
    Pidatdek1 = makeAction("Pidatdek1", QStringLiteral("Přidat řádek"),
                           QKeySequence(QStringLiteral("Ins")), 2);
    Odebratdek1 = makeAction("Odebratdek1", QStringLiteral("Odebrat řádek"),
                             QKeySequence(QStringLiteral("Ctrl+Del")), 3);
    Posunoutnahoru1 = makeAction("Posunoutnahoru1", QStringLiteral("Posunout nahoru"),
                                 QKeySequence(QStringLiteral("Alt+Up")));
    Posunoutdolu1 = makeAction("Posunoutdolu1", QStringLiteral("Posunout dolů"),
                               QKeySequence(QStringLiteral("Alt+Down")));

    dek1 = makeAction("dek1", QStringLiteral("Na aktuální pozici"),
                      QKeySequence(QStringLiteral("Ctrl+N")), 2);
    Nakonec1 = makeAction("Nakonec1", QStringLiteral("Na konec"),
                          QKeySequence(QStringLiteral("Ctrl+Ins")));
    Timestamp1 = makeAction("Timestamp1", QStringLiteral("Timestamp"),
                            QKeySequence(QStringLiteral("Ctrl+T")));
    Formtasu1 = makeAction("Formtasu1", QStringLiteral("Formát času"));
    Kamera1 =
        makeAction("Kamera1", QStringLiteral("Kamera"), QKeySequence(QStringLiteral("Ctrl+Alt+K")));

    Paneltlatek1 = makeAction("Paneltlatek1", QStringLiteral("Panel tlačítek"));
    PanelTS1 = makeAction("PanelTS1", QStringLiteral("Panel Formát času"));
    Stavovdek1 = makeAction("Stavovdek1", QStringLiteral("Stavový řádek"));
    Nhled1 = makeAction("Nhled1", QStringLiteral("Náhled"));
    for (QAction* toggle : {Paneltlatek1, PanelTS1, Stavovdek1, Nhled1}) toggle->setCheckable(true);
    // The ticks must agree with what the window shows at first: the button bar and the status bar
    // are visible, while FormShow hides the format panel.
    Paneltlatek1->setChecked(true);
    Stavovdek1->setChecked(true);

    Obsah1 = makeAction("Obsah1", QStringLiteral("Obsah"), QKeySequence(QStringLiteral("F1")), 13);
    Rejstk1 = makeAction("Rejstk1", QStringLiteral("Rejstřík"),
                         QKeySequence(QStringLiteral("Ctrl+F1")), 14);
    MultiportlVyk1 = makeAction("MultiportlVyk1", QStringLiteral("Multiportál Vyk"), {}, 15);
    Domovskstrnka1 = makeAction("Domovskstrnka1", QStringLiteral("Domovská stránka"), {}, 16);
    Oprogramu1 = makeAction("Oprogramu1", QStringLiteral("O programu..."),
                            QKeySequence(QStringLiteral("Ctrl+A")), 17);

    // The lambda copies the member pointer, as it outlives this call. With `this` as context
    // object, Qt drops the connection when the window goes.
    const auto bind = [this](QAction* action, void (TMain::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    };
    // A ticked entry's handler reads the tick as it was and sets it itself, as a call from
    // code would see it; undo the tick that Qt flips before `triggered`.
    const auto bindToggle = [this](QAction* action, void (TMain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // setChecked emits toggled but not triggered, so this does not call the slot again.
            // With the button bar visible and ticked, a click makes the tick false, this line
            // makes it true again, and the handler reads true, hides the bar and sets false.
            action->setChecked(!action->isChecked());
            runGuarded([&] { (this->*handler)(); });
        });
    };
    bindToggle(Textoveditor1, &TMain::Textoveditor1Click);
    bind(Konec1, &TMain::Konec1Click);
    bind(Nov1, &TMain::Nov1Click);
    bind(Otevt1, &TMain::Otevt1Click);
    bind(Uloit1, &TMain::Uloit1Click);
    bind(Uloitjako1, &TMain::Uloitjako1Click);
    bind(Tisk1, &TMain::Tisk1Click);
    bind(Zpt1, &TMain::Zpt1Click);
    bind(Vyjmout1, &TMain::Vyjmout1Click);
    bind(Koprovat1, &TMain::Koprovat1Click);
    bind(Vloit1, &TMain::Vloit1Click);
    bind(Smazat1, &TMain::Smazat1Click);
    bind(Najt1, &TMain::Najt1Click);
    bind(Zkontrolovatseznam1, &TMain::Zkontrolovatseznam1Click);
    // Pidatdek1, dek1, Pidatdek2 and ToolButton4 all lead to dek1Click, so a change to that
    // handler affects all four.
    bind(Pidatdek1, &TMain::dek1Click);
    bind(Odebratdek1, &TMain::Odebratdek2Click);
    bind(Posunoutnahoru1, &TMain::Posunoutnahoru1Click);
    bind(Posunoutdolu1, &TMain::Posunoutdolu1Click);
    bind(dek1, &TMain::dek1Click);
    bind(Nakonec1, &TMain::Nakonec1Click);
    bind(Timestamp1, &TMain::Timestamp1Click);
    // Bound without the tick handling, because this action is not checkable. Its handler reads the
    // tick of PanelTS1, which a click on Formtasu1 has not flipped.
    bind(Formtasu1, &TMain::PanelTS1Click);
    bind(Kamera1, &TMain::Kamera1Click);
    bindToggle(Paneltlatek1, &TMain::Paneltlatek1Click);
    bindToggle(PanelTS1, &TMain::PanelTS1Click);
    bindToggle(Stavovdek1, &TMain::Stavovdek1Click);
    bindToggle(Nhled1, &TMain::Nhled1Click);
    bind(Obsah1, &TMain::Obsah1Click);
    bind(Rejstk1, &TMain::Rejstk1Click);
    bind(MultiportlVyk1, &TMain::MultiportlVyk1Click);
    bind(Domovskstrnka1, &TMain::Domovskstrnka1Click);
    bind(Oprogramu1, &TMain::Oprogramu1Click);

    // The pop-up menu has actions of its own, without shortcuts. Giving them the keys of the
    // menu-bar actions would make those keys ambiguous in Qt, and neither action would be
    // triggered.
    Pidatdek2 = makeAction("Pidatdek2", QStringLiteral("Přidat řádek"));
    Odebratdek2 = makeAction("Odebratdek2", QStringLiteral("Odebrat řádek"));
    Zpt2 = makeAction("Zpt2", QStringLiteral("Zpět"));
    Vyjmout2 = makeAction("Vyjmout2", QStringLiteral("Vyjmout"));
    Koprovat2 = makeAction("Koprovat2", QStringLiteral("Kopírovat"));
    Vloit3 = makeAction("Vloit3", QStringLiteral("Vložit"));
    bind(Pidatdek2, &TMain::dek1Click);
    bind(Odebratdek2, &TMain::Odebratdek2Click);
    Posunoutnahoru2 = makeAction("Posunoutnahoru2", QStringLiteral("Posunout nahoru"));
    Posunoutdolu2 = makeAction("Posunoutdolu2", QStringLiteral("Posunout dolů"));
    bind(Posunoutnahoru2, &TMain::Posunoutnahoru1Click);
    bind(Posunoutdolu2, &TMain::Posunoutdolu1Click);
    bind(Zpt2, &TMain::Zpt1Click);
    bind(Vyjmout2, &TMain::Vyjmout1Click);
    bind(Koprovat2, &TMain::Koprovat1Click);
    bind(Vloit3, &TMain::Vloit1Click);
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
    pravy1->addAction(Zpt1);
    N1 = separator(pravy1, "N1");
    pravy1->addActions({Vyjmout1, Koprovat1, Vloit1, Smazat1});
    N2 = separator(pravy1, "N2");
    pravy1->addActions({Najt1, Zkontrolovatseznam1});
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

// A menu does not take ownership of actions added this way. They belong to the window, which made
// them in createActions, so that has to run first.
void TMain::createGridPopupMenu() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addActions({Pidatdek2, Odebratdek2, Posunoutnahoru2, Posunoutdolu2});
    N6 = PopupMenu1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    PopupMenu1->addActions({Zpt2, Vyjmout2, Koprovat2, Vloit3});
}

void TMain::createToolBars() {
    // The cool bar's three bands, each on a line of its own, in this order.
    createButtonBar();
    addToolBarBreak();
    createFormatPanel();
    addToolBarBreak();
    createEditBar();
    for (QToolBar* band : {ToolBar1, ToolBar2, ToolBar3}) {
        band->setMovable(false);
        band->setFloatable(false);
        // QMainWindow builds its own menu of bars from these actions. A bar hidden that way would
        // leave the tick of its entry in the view menu wrong, as only the toggle handlers set it.
        band->toggleViewAction()->setVisible(false);
    }
}

void TMain::createButtonBar() {
    ToolBar1 = Named(addToolBar(QStringLiteral("ToolBar1")), "ToolBar1");
    const auto button = [this](const char* name, int picture, void (TMain::*handler)()) {
        auto* tool = Named(new QToolButton(ToolBar1), name);
        tool->setIcon(ImageList::Picture(picture));
        tool->setAutoRaise(true);
        tool->setFixedWidth(kButtonBarButtonWidth);
        // A click must leave the focus where it is. The grid's focusLeft signal leads to
        // StringGrid1Exit, which clears the table's clicked flag, so a button that took the focus
        // could change that flag before its command ran.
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
    ToolBar2 = Named(addToolBar(QStringLiteral("ToolBar2")), "ToolBar2");
    Edit1 = Named(new QLineEdit(ToolBar2), "Edit1");
    // Edit1 is the validator's parent and deletes it; setValidator alone would not take ownership.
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
    // The Tab key does not follow the layout: after ComboBox1 it goes to Button1 at the far right,
    // then to Button2, Button3 and Button4.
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
        // The init-capture copies the member pointer out of the structured binding, which C++17
        // does not allow a lambda to capture by name.
        connect(button, &QPushButton::clicked, this,
                [this, h = handler] { runGuarded([&] { (this->*h)(); }); });
    }
    // Runs once the panel's controls exist and are connected.
    setupFormatPanel();
}

// Makes the four fields that mirror the selected row, from left to right name, path, camera and
// format column. They are EditField objects, which Smazat1Click relies on.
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
    // The Tab key runs from right to left here: Edit2, Edit3, Edit4, then Edit5.
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    // textChanged also fires when code calls setText, unlike textEdited. Timestamp1Click and
    // Kamera1Click depend on that to get their text into the table, and StringGrid1SelectCell has
    // to allow for it.
    connect(Edit5, &QLineEdit::textChanged, this, &TMain::Edit5Change);
    connect(Edit4, &QLineEdit::textChanged, this, &TMain::Edit4Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TMain::Edit3Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TMain::Edit2Change);
}

void TMain::createCentralArea() {
    // The grid lies in front of the text view; text mode hides the grid to uncover it.
    auto* area = new QWidget(this);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    TextEdit = Named(new QPlainTextEdit(area), "TextEdit");
    TextView::SetUp(TextEdit);
    StringGrid1 = Named(new EntryGrid(area), "StringGrid1");
    StringGrid1->setEntryModel(model_);
    // A view does not own its delegate, so the grid is given as parent and the delegate goes with
    // it, before the codec does.
    StringGrid1->setItemDelegate(new CellEditorDelegate(codec_, nullptr, StringGrid1));
    layout->addWidget(TextEdit, 0, 0);
    layout->addWidget(StringGrid1, 0, 0);
    StringGrid1->raise();
    setCentralWidget(area);
}

void TMain::createStatusBar() {
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    // A child of the window and not an item of the status bar, so no layout places it; FormResize
    // sets its position by hand.
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
}

void TMain::createDialogs() {
    // OpenDialog1 and SaveDialog1 are made on first use (dataFileDialog): a file dialog costs
    // more to build than the rest of the window.
    FindDialog1 = new FindDialog(codec_, this);
    connect(FindDialog1, &FindDialog::find, this,
            [this] { runGuarded([this] { FindDialog1Find(); }); });
}

void TMain::connectGrid() {
    // The table tells its listener, the model, about a selection, and the model passes it on as
    // this signal. Selections made by code therefore fill the edit fields just like those made by
    // the user.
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
    // A given file replaces the default path whole. The folder remembered for the dialogs stays
    // the working directory even then.
    if (!startFile.isEmpty()) currentFile_ = QDir::toNativeSeparators(startFile);
    // Guarded because the constructor is still running: an exception that got out would mean no
    // window at all, whereas now a failed load shows a message and the window still opens.
    runGuarded([this] { NaplnStringGrid(); });
}

void TMain::FormShow() { ToolBar2->hide(); }

void TMain::FormResize() {
    // This width includes the window frame, unlike width(), so the minimum below holds for the
    // outer size.
    const int width = frameGeometry().width();
    // The bar is placed in window coordinates, just below the menu bar. A frame narrower than 215
    // pixels would give a negative width, which max turns into 0.
    ProgressBar1->setGeometry(kProgressLeft, menuBar()->height() + kProgressTop,
                              std::max(0, width - kProgressMargin), kProgressHeight);
    // It overlaps the tool bars' area, so it has to be on top to be seen while it is shown.
    ProgressBar1->raise();
    // Adds back what the frame takes: with a frame 280 wide and an inner width of 264, it resizes
    // to 300 - 16 = 284, which makes the frame 300. The resize event that follows finds the
    // minimum met and stops there.
    if (width < kMinimumWidth) resize(kMinimumWidth - (width - this->width()), height());
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown. Without the flag, a later
    // one would hide a format panel the user had opened and leave its entry ticked.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// ---- View toggles --------------------------------------------------------------------------

void TMain::Paneltlatek1Click() {
    // bindToggle has undone Qt's flip, so the tick still tells the present state and its opposite
    // is the state wanted. A direct call from code works the same way.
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
    // Both PanelTS1 and Formtasu1 arrive here, and the tick of PanelTS1 alone decides between
    // showing and hiding.
    if (PanelTS1->isChecked()) {
        ToolBar2->hide();
        PanelTS1->setChecked(false);
        return;
    }
    // The edit bar goes and comes back so the format panel's band lands above it.
    ToolBar3->hide();
    ToolBar2->show();
    ToolBar3->show();
    PanelTS1->setChecked(true);
}

// ---- Grid events ---------------------------------------------------------------------------

void TMain::StringGrid1SelectCell(int /*col*/, int row) {
    // Heading texts are always in code page 1250, so row 0 must not go through codec_, which may
    // be set to UTF-8 for the loaded file.
    const auto text = [this, row](int col) {
        return row == 0 ? HeadingText(table_, col) : codec_.Decode(table_.Cell(col, row));
    };
    // Order matters: each field's change writes into row `row`, which the snapshot has set.
    Edit5->setText(text(kName));
    // Qt emits textChanged only if the text differs from what the field holds, so moving to a row
    // with the same path causes no write here.
    Edit4->setText(text(kPath));
    Edit3->setText(text(kCam));
    Edit2->setText(text(kFormat));
}

void TMain::StringGrid1Click() { table_.SetGridClicked(true); }

void TMain::StringGrid1Exit() { table_.SetGridClicked(false); }

// ---- Edit bar ------------------------------------------------------------------------------

void TMain::writeEditField(int col, const QString& text) {
    // A text the codec cannot store is not written, and the table keeps the last value that could
    // be. No row is passed on, since the table itself knows which row is selected.
    auto bytes = codec_.Encode(text);
    if (bytes) table_.WriteSelectedRow(col, std::move(*bytes));
}

void TMain::Edit5Change(const QString& text) { writeEditField(kName, text); }
void TMain::Edit4Change(const QString& text) { writeEditField(kPath, text); }
void TMain::Edit3Change(const QString& text) { writeEditField(kCam, text); }
void TMain::Edit2Change(const QString& text) { writeEditField(kFormat, text); }

// ---- List editing commands -----------------------------------------------------------------

void TMain::Zpt1Click() { table_.UndoCell(); }

// Acts on the field for the last selected column, whichever control has the focus. If that column
// is kPath, the text marked in Edit4 is cut, and its textChanged writes the rest to the table.
// Without marked text nothing happens.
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
    // The cast holds because editFieldForColumn returns only Edit2 to Edit5, all made as
    // EditField. Mapping a column to a plain QLineEdit such as Edit1 would make it undefined
    // behaviour.
    if (auto* field = static_cast<EditField*>(editFieldForColumn(table_.LastCol()))) {
        field->deleteSelection();
    }
}

void TMain::dek1Click() { table_.InsertRow(); }

void TMain::Nakonec1Click() { table_.InsertRowAtEnd(); }

void TMain::Odebratdek2Click() { table_.DeleteRow(); }

void TMain::Posunoutnahoru1Click() { table_.MoveCurrentRow(-1); }

void TMain::Posunoutdolu1Click() { table_.MoveCurrentRow(+1); }

// Appends at the end of the field, wherever the cursor is: "cam" becomes "cam§t". The write to the
// table happens through Edit4Change, not here.
void TMain::Timestamp1Click() { Edit4->setText(Edit4->text() + QStringLiteral("§t")); }

void TMain::Kamera1Click() { Edit5->setText(Edit5->text() + QStringLiteral("Kamera ")); }

void TMain::Najt1Click() {
    // Opening the dialog starts the search afresh, while repeated finds from the open dialog go on
    // from the state kept in search_.
    search_.Restart();
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TMain::FindDialog1Find() {
    const auto text = codec_.Encode(FindDialog1->findText());
    // The search compares stored bytes, so a text that cannot be encoded has nothing to match. It
    // ends here without a message, and search_ stays as it was.
    if (!text) return;
    search_.FindNext(table_, *text, FindDialog1->matchCase());
}

}  // namespace lomtrak::ui
