/*
 * Builds the black evaluation window in code, fits camera frames into it and fills a fixed grid
 * with a sheet's keys and marks. The constructor creates the widgets and ends with FormCreate,
 * which puts an item into each grid cell; ShowSheet and ClearStudentView depend on those items and
 * use them without a null check. ShowSheet writes only the cells its content covers, while
 * ClearStudentView empties the whole grid. Keys arrive through an event filter on the application
 * that is installed when the window is shown and removed when it hides.
 */
#include "reading/student_view.h"

#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zembrik {

namespace {

// Row 0 holds the section names, which leaves rows 1 to 99 for questions.
constexpr int kGridRows = 100;
constexpr int kGridColumns = 14;
// Column 0 holds the question numbers, column 1 is a gap, and six pairs of key and mark follow.
// The widths add up to 26 + 8 + 6 * (24 + 18) = 286, within the 307 pixels of the panel around the
// grid.
constexpr int kColumnWidths[kGridColumns] = {26, 8, 24, 18, 24, 18, 24, 18, 24, 18, 24, 18, 24, 18};

// The family set is DejaVu Sans, whatever the function is called. Sizes are in pixels, so the
// texts keep their proportion to the fixed panel and row heights.
QFont Verdana(int pixels, bool bold, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QWidget* BlackPanel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    // A plain child widget does not fill its own background, so without this the black set in the
    // palette would not be painted.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::black);
    p->setPalette(pal);
    return p;
}

QColor ColourOf(MarkColour c)
{
    switch (c) {
    case MarkColour::Green:
        return QColor(0, 128, 0);
    case MarkColour::Olive:
        return QColor(128, 128, 0);
    case MarkColour::Maroon:
        return QColor(128, 0, 0);
    case MarkColour::Red:
        return Qt::red;
    case MarkColour::White:
        return Qt::white;
    default:
        return Qt::black;
    }
}

QLabel* WhiteLabel(const char* name, const QString& text, const QFont& font, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

} // namespace

QPixmap RatingPicture(ViewPicture picture, QSize size)
{
    QPixmap p(size);
    // A new pixmap has undefined content until it is filled. Transparent corners let the black
    // panel show around the round face.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor face = picture == ViewPicture::Good      ? QColor(40, 180, 60)
                        : picture == ViewPicture::Neutral ? QColor(240, 200, 40)
                                                          : QColor(220, 50, 40);
    // The inset leaves room for the white outline: a picture of 62 by 60 gets a face of 58 by 56.
    // Eyes and mouth are placed as fractions of this box, so they scale with it.
    const QRectF r(2, 2, size.width() - 4, size.height() - 4);
    g.setBrush(face);
    g.setPen(QPen(Qt::white, 2));
    g.drawEllipse(r);
    g.setBrush(Qt::black);
    g.setPen(Qt::NoPen);
    const double w = r.width(), h = r.height();
    g.drawEllipse(QPointF(r.left() + w * 0.33, r.top() + h * 0.38), w * 0.07, h * 0.08);
    g.drawEllipse(QPointF(r.left() + w * 0.67, r.top() + h * 0.38), w * 0.07, h * 0.08);
    g.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    const QRectF mouth(r.left() + w * 0.28, r.top() + h * 0.45, w * 0.44, h * 0.35);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From
    // 200 over 140 degrees the arc passes the bottom and smiles; from 20 it passes the top and
    // frowns, and is moved down so that its upper half lies where the mouth belongs.
    if (picture == ViewPicture::Good)
        g.drawArc(mouth, 200 * 16, 140 * 16);
    else if (picture == ViewPicture::Neutral)
        g.drawLine(QPointF(mouth.left(), r.top() + h * 0.68), QPointF(mouth.right(), r.top() + h * 0.68));
    else
        g.drawArc(mouth.translated(0, h * 0.2), 20 * 16, 140 * 16);
    return p;
}

// The Window flag makes this a top-level window even when it has a parent, which then owns it
// without containing it.
StudentViewForm::StudentViewForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StudentViewForm"));
    setWindowTitle(QStringLiteral("Derste Değerlendirme"));
    resize(782, 519);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel1 = BlackPanel("Panel1", this);
    outer->addWidget(panel1);
    auto* column = new QVBoxLayout(panel1);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    QWidget* panel5 = BlackPanel("Panel5", panel1);
    panel5->setFixedHeight(120);
    auto* top = new QVBoxLayout(panel5);
    top->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QTextEdit(panel5);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(Verdana(29, true, true));
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { background: black; color: white; }"));
    top->addWidget(Memo1);
    column->addWidget(panel5);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    QWidget* panel6 = BlackPanel("Panel6", panel1);
    auto* videoBox = new QVBoxLayout(panel6);
    videoBox->setContentsMargins(0, 0, 0, 0);
    StudentVideoView = new QLabel(panel6);
    StudentVideoView->setObjectName(QStringLiteral("StudentVideoView"));
    StudentVideoView->setAlignment(Qt::AlignCenter);
    // The tiny minimum and the ignored size policy keep the pixmap from steering the layout.
    // Otherwise each frame fitted to the label could change the label's own size in turn.
    StudentVideoView->setMinimumSize(1, 1);
    StudentVideoView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    videoBox->addWidget(StudentVideoView);
    middle->addWidget(panel6, 1);
    QWidget* panel4 = BlackPanel("Panel4", panel1);
    panel4->setFixedWidth(307);
    auto* gridBox = new QVBoxLayout(panel4);
    gridBox->setContentsMargins(0, 0, 0, 0);
    StResultGrid = new QTableWidget(kGridRows, kGridColumns, panel4);
    StResultGrid->setObjectName(QStringLiteral("StResultGrid"));
    StResultGrid->setFocusPolicy(Qt::NoFocus);
    StResultGrid->setFrameShape(QFrame::NoFrame);
    StResultGrid->horizontalHeader()->hide();
    StResultGrid->verticalHeader()->hide();
    StResultGrid->setShowGrid(false);
    StResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StResultGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StResultGrid->setFont(Verdana(13, true));
    // A cell can still be selected by a click; the black selection colour keeps its background
    // like the others.
    StResultGrid->setStyleSheet(
        QStringLiteral("QTableWidget { background: black; color: white; selection-background-color: black; }"
                       "QTableWidget::item { padding: 0px; }"));
    // The narrow columns clip their texts rather than elide them.
    StResultGrid->setTextElideMode(Qt::ElideNone);
    StResultGrid->setWordWrap(false);
    for (int c = 0; c < kGridColumns; ++c) StResultGrid->setColumnWidth(c, kColumnWidths[c]);
    for (int r = 0; r < kGridRows; ++r) StResultGrid->setRowHeight(r, 20);
    gridBox->addWidget(StResultGrid);
    middle->addWidget(panel4);
    column->addLayout(middle, 1);

    QWidget* panel3 = BlackPanel("Panel3", panel1);
    panel3->setFixedHeight(89);
    // The three pictures share one place and start hidden; ShowSheet makes at most one of them
    // visible.
    auto picture = [&](const char* name, ViewPicture kind) {
        auto* l = new QLabel(panel3);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(19, 13, 62, 60);
        l->setPixmap(RatingPicture(kind, QSize(62, 60)));
        l->hide();
        return l;
    };
    GoodImage = picture("GoodImage", ViewPicture::Good);
    NeutralImage = picture("NeutralImage", ViewPicture::Neutral);
    BadImage = picture("BadImage", ViewPicture::Bad);
    Label1 = WhiteLabel("Label1", QStringLiteral("Cevap Kağıdını Zembrik'e Yerleştiriniz."), Verdana(29, true, true),
                        panel3);
    // This panel has no layout, so positions are fixed by hand. The text starts at 112, clear of
    // the pictures, which end at 19 + 62 = 81.
    Label1->setGeometry(112, 24, 900, 35);
    Label2 = WhiteLabel(
        "Label2",
        QStringLiteral("Bu ekrandan çıkış için \"Esc\" tuşunu, sonuçları silmek için \"Boşluk\" tuşunu kullanınız."),
        Verdana(13, false), panel3);
    Label2->setGeometry(152, 65, 900, 16);
    column->addWidget(panel3);
    FormCreate();
}

// Covers destruction while the window is still shown; removing a filter that is not installed does
// nothing.
StudentViewForm::~StudentViewForm() { qApp->removeEventFilter(this); }

void StudentViewForm::FormCreate()
{
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            if (c <= 10 && c % 2 == 0) item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item.
            StResultGrid->setItem(r, c, item);
        }
}

void StudentViewForm::ApplyTexts()
{
    // Without current text tables the captions set in the constructor stay.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "StudentViewForm", TextApplyContext{0});
}

void StudentViewForm::showWindow()
{
    showMaximized();
    raise();
    activateWindow();
}

void StudentViewForm::showFrame(const QImage& frame)
{
    // The unscaled frame is kept, so a later resize can fit it afresh instead of scaling an
    // already shrunk picture.
    frame_ = frame;
    FitPicture();
    // Draws at once rather than when the event loop next gets to it.
    StudentVideoView->repaint();
}

void StudentViewForm::FitPicture()
{
    if (frame_.isNull()) {
        StudentVideoView->clear();
        return;
    }
    const QSize area = StudentVideoView->size();
    // Fitted and only ever shrunk.
    QImage shown = frame_;
    // In an area of 800 by 600 a frame of 1280 by 720 becomes 800 by 450, while one of 640 by 480
    // keeps its size and is centred by the label.
    if (frame_.width() > area.width() || frame_.height() > area.height())
        shown = frame_.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    StudentVideoView->setPixmap(QPixmap::fromImage(shown));
}

void StudentViewForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPicture();
}

// Empties the results only: the camera picture stays, and cell colours are left for the next marks
// to overwrite.
void StudentViewForm::ClearStudentView()
{
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) StResultGrid->item(r, c)->setText({});
    Memo1->clear();
    GoodImage->hide();
    NeutralImage->hide();
    BadImage->hide();
}

void StudentViewForm::ShowSheet(const AnswerViewContent& v)
{
    // Content that is not to be shown leaves the previous results standing.
    if (!v.shown) return;
    Memo1->clear();
    Memo1->setPlainText(toQString(v.studentViewLine));
    GoodImage->setVisible(v.picture == ViewPicture::Good);
    NeutralImage->setVisible(v.picture == ViewPicture::Neutral);
    BadImage->setVisible(v.picture == ViewPicture::Bad);
    for (int q = 1; q <= v.questionColumns && q < kGridRows; ++q)
        StResultGrid->item(q, 0)->setText(QString::number(q) + QLatin1Char('.'));
    int column = 2;
    for (const AnswerViewSection& s : v.studentViewSections) {
        // A section needs two columns. Starting at 2, the sixth section takes 12 and 13, and
        // further ones are left out.
        if (column + 1 >= kGridColumns) break;
        StResultGrid->item(0, column)->setText(toQString(s.name.substr(0, 3)));
        for (std::size_t q = 0; q < s.keys.size() && static_cast<int>(q) + 1 < kGridRows; ++q) {
            const int row = static_cast<int>(q) + 1;
            StResultGrid->item(row, column)->setText(toQString(s.keys[q]));
            QTableWidgetItem* mark = StResultGrid->item(row, column + 1);
            // The loop is bounded by the keys alone, so a section must bring at least as many
            // marks as keys.
            mark->setText(toQString(s.marks[q].text));
            mark->setForeground(ColourOf(s.marks[q].colour));
        }
        column += 2;
    }
}

// Takes character codes, not Qt key values: Qt::Key_Escape is not 27, so eventFilter translates
// before calling. On Esc the results are cleared before onLeave runs and the window hides.
void StudentViewForm::FormKeyPress(int key)
{
    if (key == 27) {
        ClearStudentView();
        if (onLeave) onLeave();
        hide();
    } else if (key == 32) {
        ClearStudentView();
    }
}

void StudentViewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void StudentViewForm::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool StudentViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application, so keys meant for other windows or for
    // objects that are not widgets pass on untouched.
    if (widget == nullptr || widget->window() != this) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        FormKeyPress(27);
        // Returning true ends the event here, so the focused widget does not act on the key as
        // well.
        return true;
    }
    if (key == Qt::Key_Space) {
        FormKeyPress(32);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
