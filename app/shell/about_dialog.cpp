/*
 * Builds a window of fixed size with links, version lines and one button, and hands a clicked
 * address to the desktop. The constructor copies the addresses, lays out the widgets from top to
 * bottom, connects them, fills in the texts and fixes the size last. LinkLabel turns mouse and key
 * events into a single clicked signal, and each link's slot answers it with its own address from
 * the copy. Captions shortened by LinkCaption are for show; the full address is what gets opened.
 */
#include "shell/about_dialog.h"

#include "model/ui_text_tables.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zembrik {
namespace {

// Headings are bold and stay on one line. Other labels wrap, so a long sentence grows downwards
// instead of widening the window. The parent owns the label.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, bool heading = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(!heading);
    if (heading) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

LinkLabel* NewLink(QWidget* parent, const char* name, const QString& text)
{
    auto* link = new LinkLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->setText(text);
    return link;
}

QPixmap AboutPicture(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(0x2b, 0x4c, 0x7e));
    // The gradient must cover the whole picture, since a new QPixmap starts with undefined
    // content.
    g.setColorAt(1, QColor(0x8f, 0xa8, 0xc8));
    p.fillRect(pixmap.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Verdana"), 26, QFont::Bold));
    // Moving just the left edge by 24 pixels indents the name and leaves its vertical centring as
    // it was.
    p.drawText(pixmap.rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Zembrik"));
    return pixmap;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    // Starts from the label's current font, so family and size stay and just the style changes.
    QFont f = font();
    f.setItalic(true);
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    // A QLabel takes no focus by default. Without this, Tab would skip the link and keyPressEvent
    // would not get its keys.
    setFocusPolicy(Qt::StrongFocus);
}

// Acts on release inside the label, so a press that is dragged off and let go elsewhere opens
// nothing.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the number pad. Returning early leaves the event accepted; passed on
    // to the base class, Enter would travel up to the dialog and press its default button, closing
    // the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

// For display only: the result lacks its scheme and can't be opened as an address. The scheme is
// matched in either case, and a run of slashes at the end goes as a whole, so "/docs//" ends as
// "/docs".
QString LinkCaption(const std::string& address)
{
    QString text = QString::fromStdString(address);
    for (const char* scheme : {"https://", "http://"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) text.remove(0, int(std::strlen(scheme)));
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

AboutForm::AboutForm(const AboutAddresses& addresses, QWidget* parent) : QDialog(parent), addresses_(addresses)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Zembrik Hakkında"));
    setFont(QFont(QStringLiteral("Verdana"), 9));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Not modal, so the main window stays usable while this one is open.
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* picture = NewLabel(this, "AboutImage", {});
    picture->setPixmap(AboutPicture(QSize(460, 80)));
    layout->addWidget(picture);

    layout->addWidget(NewLabel(this, "AboutHeadingLbl", QStringLiteral("Zembrik Hakkında"), true));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("LinksPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* links = new QVBoxLayout(panel);
    links->addWidget(NewLabel(panel, "ProductSiteLbl",
                              QStringLiteral("Zembrik hakkında detaylı bilgi almak için aşağıdaki siteyi ziyaret "
                                             "edebilirsiniz.")));
    Label1 = NewLink(panel, "Label1", LinkCaption(addresses_.ProductSite));
    links->addWidget(Label1);
    links->addSpacing(6);
    links->addWidget(NewLabel(panel, "UserManualLbl",
                              QStringLiteral("Kullanım Kılavuzunu indirmek için lütfen aşağıdaki linki tıklayınız.")));
    // The labels' numbers don't follow their places: from top to bottom they are 1, 3, 2 and 4.
    // This one shows a fixed text instead of its address.
    Label3 = NewLink(panel, "Label3", QStringLiteral("Kullanım Kılavuzu"));
    links->addWidget(Label3);
    links->addSpacing(6);
    links->addWidget(NewLabel(panel, "MakerSiteLbl", QStringLiteral("Üretici firmanın web sitesi:")));
    Label2 = NewLink(panel, "Label2", LinkCaption(addresses_.MakerSite));
    links->addWidget(Label2);
    layout->addWidget(panel);

    layout->addWidget(NewLabel(this, "ProductSpecsLbl", QStringLiteral("Ürün Özellikleri"), true));
    ProductSpecsMemo = new QPlainTextEdit(this);
    ProductSpecsMemo->setObjectName(QStringLiteral("ProductSpecsMemo"));
    ProductSpecsMemo->setReadOnly(true);
    ProductSpecsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for six lines plus 12 pixels for frame and margins; a line spacing of 14 gives 96.
    // There are four facts, and with no horizontal scroll bar a long one wraps, which uses the
    // spare lines.
    ProductSpecsMemo->setFixedHeight(ProductSpecsMemo->fontMetrics().lineSpacing() * 6 + 12);
    layout->addWidget(ProductSpecsMemo);

    layout->addWidget(NewLabel(this, "RemoteAccessLbl", QStringLiteral("Uzaktan Erişim"), true));
    Label4 = NewLink(this, "Label4", LinkCaption(addresses_.RemoteSupport));
    layout->addWidget(Label4);

    OKButton = new QPushButton(QStringLiteral("Tamam"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter closes the window unless the focused widget takes the key itself, as the links do.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    layout->addWidget(OKButton, 0, Qt::AlignRight);

    connect(OKButton, &QPushButton::clicked, this, &AboutForm::OKButtonClick);
    connect(Label1, &LinkLabel::clicked, this, &AboutForm::Label1Click);
    connect(Label2, &LinkLabel::clicked, this, &AboutForm::Label2Click);
    connect(Label3, &LinkLabel::clicked, this, &AboutForm::Label3Click);
    connect(Label4, &LinkLabel::clicked, this, &AboutForm::Label4Click);

    ApplyTexts();
    // Must follow ApplyTexts, so that the size hint measures the texts actually shown. The width
    // is at least 480, a little more than the 460 of the picture; the 0 sets no least height.
    setFixedSize(sizeHint().expandedTo(QSize(480, 0)));
}

// Can be called again, since setPlainText replaces the old lines. Without text tables the
// constructor's Turkish texts stay, and the version lines are filled in either way. The window's
// fixed size isn't worked out anew here.
void AboutForm::ApplyTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "AboutForm", {});
    QStringList lines;
    for (const std::u16string& line : ProductSpecsLines(CurrentProductFacts())) lines << toQString(line);
    ProductSpecsMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

// Closing just hides the window: no delete-on-close attribute is set here, so the same object can
// be shown again.
void AboutForm::OKButtonClick() { close(); }

// The opener's result is dropped, and the window stays open whatever it was.
void AboutForm::Open(const std::string& address) { (void)AppFileOpener().openAddress(QString::fromStdString(address)); }

// These pairings must match the captions set in the constructor, or a link would show one address
// and open another.
void AboutForm::Label1Click() { Open(addresses_.ProductSite); }
void AboutForm::Label2Click() { Open(addresses_.MakerSite); }
void AboutForm::Label3Click() { Open(addresses_.UserManual); }
void AboutForm::Label4Click() { Open(addresses_.RemoteSupport); }

} // namespace zembrik
