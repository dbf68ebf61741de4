#include "ui/about/Unit2.h"

#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "lomtrak_version.h"
#include "ui/program/CenterOnScreen.h"
#include "ui/program/DialogFont.h"
#include "ui/program/Links.h"
#include "ui/program/Named.h"

namespace lomtrak::ui {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace {

QLabel* AutoSizedLabel(const QString& text, QWidget* parent, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// One layer of the program's name in the title font. The layers are 88 pixels wide unless the
// name needs more: a clipped program name would be worse than a wider label.
QLabel* TitleLabel(QWidget* parent, int x, int y) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(27);
    font.setBold(true);
    const QString name = QStringLiteral(LOMTRAK_NAME);
    const int width = std::max(88, QFontMetrics(font).horizontalAdvance(name) + 2);
    auto* label = new QLabel(name, parent);
    label->setGeometry(x, y, width, 32);
    label->setFont(font);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("O programu..."));
    setFont(DialogFont());
    setFixedSize(258, 194);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setGeometry(8, 8, 241, 145);
    // Lowered outer and raised inner bevel: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    // Children are stacked in creation order: the order of these steps is the box's layering.
    createTitle();
    createTexts();

    OKButton = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setGeometry(91, 161, 75, 25);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Copyright, &LinkLabel::clicked, this, &TAboutBox::CopyrightClick);
    connect(Label3, &LinkLabel::clicked, this, &TAboutBox::Label3Click);
}

// The icon and the white title; the dark title (createTexts) lies over the white one and leaves
// it showing 2 pixels right and below as a highlight.
void TAboutBox::createTitle() {
    ProgramIcon = Named(new QLabel(Panel1), "ProgramIcon");
    ProgramIcon->setGeometry(15, 12, 47, 48);
    ProgramIcon->setAttribute(Qt::WA_TranslucentBackground);

    ProductName = Named(TitleLabel(Panel1, 82, 10), "ProductName");
    ProductName->setAutoFillBackground(true);  // opaque in the panel's colour
    QPalette pal = ProductName->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    ProductName->setPalette(pal);
}

void TAboutBox::createTexts() {
    Version = Named(
        AutoSizedLabel(QStringLiteral("Verze " LOMTRAK_VERSION " ze dne " LOMTRAK_RELEASE_DATE),
                       Panel1, 80, 57),
        "Version");

    Copyright = Named(new LinkLabel(links::CopyrightText(), Panel1), "Copyright");
    Copyright->move(54, 104);
    Copyright->adjustSize();

    Label2 = Named(TitleLabel(Panel1, 80, 8), "Label2");

    // Transparent, so it stays readable where it overlaps the lower edge of the title.
    Label1 = Named(AutoSizedLabel(QStringLiteral(LOMTRAK_DESCRIPTION), Panel1, 81, 35), "Label1");

    Label3 = Named(new LinkLabel(links::SupportAddress(), Panel1), "Label3");
    Label3->move(80, 120);
    Label3->adjustSize();
}

void TAboutBox::CopyrightClick() { OpenLink(this, links::SiteUrl()); }

// The address is taken from the label itself, so the message always goes where the box says.
void TAboutBox::Label3Click() { OpenLink(this, links::MailUrl(Label3->text())); }

void TAboutBox::showEvent(QShowEvent* event) {
    // Only the first showing centres the box; afterwards it keeps the place the user left it
    // (a moved dialog is not re-positioned by Qt).
    if (!placed_) {
        placed_ = true;
        // Rendered on first showing, not at start-up: most runs never open the box.
        ProgramIcon->setPixmap(QIcon(QStringLiteral(":/lomtrak.svg")).pixmap(QSize(47, 48)));
        CenterOnScreen(this);
    }
    QDialog::showEvent(event);
}

}  // namespace lomtrak::ui
