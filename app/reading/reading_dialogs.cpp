/*
 * Builds two dialogs in code, with Turkish captions that ApplyFormTexts can replace when text
 * tables are present. CountersForm is a modeless display: its owner pushes figures in through
 * ShowCounters and learns of its closing from the closed signal. ScanBySectsForm lets the user
 * tick sections, and Chosen turns the ticks into a ReadSections; its radio buttons, boxes and OK
 * button are kept in step by signal handlers.
 */
#include "reading/reading_dialogs.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace zembrik {
namespace {

// A point on every desktop, as every other figure on screen.
QString Format(std::u16string_view format, double value) { return toQString(FormatUiText(format, {value})); }

// Pads with zeros to five digits: 42 gives "00042". Longer numbers are not cut.
QString Count(int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%05d", value);
    return QString::fromLatin1(buffer);
}

} // namespace

CountersForm::CountersForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CountersForm"));
    setWindowTitle(QStringLiteral("İstatistik Sayaçları"));
    setModal(false);
    setFont(QFont(QStringLiteral("Verdana")));
    auto* grid = new QGridLayout(this);
    // Each row carries the address of a label member, so the loop below both creates the label and
    // sets the member.
    struct Row {
        const char* caption;
        const char* name;
        QLabel** value;
    } rows[] = {
        {"Ortalama ", "MeanValue", &MeanValue},
        {"Std. Sapma ", "StdDevValue", &StdDevValue},
        {"İz Sayısı", "PlotCnt", &PlotCnt},
        {"Döngü Sayısı", "ThreadCreateCount", &ThreadCreateCount},
        {"Okuma Sayısı", "ReadCount", &ReadCount},
        {"Ort. Döngü Zmn.", "AverageThreadTime", &AverageThreadTime},
        {"Ort. Okuma Zmn.", "AverageReadTime", &AverageReadTime},
        {"Eşik", "ThresholdValue", &ThresholdValue},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* caption = new QLabel(QString::fromUtf8(row.caption), this);
        caption->setObjectName(QLatin1String(row.name) + QStringLiteral("Lbl"));
        grid->addWidget(caption, r, 0);
        grid->addWidget(new QLabel(QStringLiteral(":"), this), r, 1);
        *row.value = new QLabel(this);
        (*row.value)->setObjectName(QLatin1String(row.name));
        grid->addWidget(*row.value, r, 2);
        ++r;
    }
    OKButton = new QPushButton(QStringLiteral("Tamam"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    grid->addWidget(OKButton, r, 0, 1, 3, Qt::AlignCenter);
    // Tied to close, not accept, so that the button goes through closeEvent and `closed` is
    // emitted.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because it writes to labels the loop has just created.
    ShowCounters(0, 0, 0, 0);
}

void CountersForm::ShowCounters(int threadIntervals, int goodReads, double averageThreadTime, double averageReadTime)
{
    const std::pair<QLabel*, QString> values[] = {
        {MeanValue, Format(u"%4.1f", 0)},
        {StdDevValue, Format(u"%3.1f", 0)},
        {PlotCnt, QStringLiteral("0")},
        {ThreadCreateCount, Count(threadIntervals)},
        {ReadCount, Count(goodReads)},
        {AverageThreadTime, Format(u"%4.2f sn.", averageThreadTime)},
        {AverageReadTime, Format(u"%4.2f sn.", averageReadTime)},
        {ThresholdValue, Format(u"%4.2f ", 0)},
    };
    for (const auto& [label, text] : values) {
        label->clear();
        label->setText(text);
    }
}

void CountersForm::ApplyTexts()
{
    // Without text tables the captions set in the constructor stay.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "CountersForm", {});
}

void CountersForm::closeEvent(QCloseEvent* event)
{
    emit closed();
    QDialog::closeEvent(event);
}

// `exam` is kept as a plain pointer and read again by Chosen, so it must outlive the dialog.
ScanBySectsForm::ScanBySectsForm(QWidget* parent, const Exam* exam, const ReadSections& shown)
    : QDialog(parent), exam_(exam)
{
    setObjectName(QStringLiteral("ScanBySectsForm"));
    setWindowTitle(QStringLiteral("Parçalı Okuma"));
    // The dialog deletes itself once closed, so it has to be created with new, and Chosen must be
    // read while handling its acceptance, not later.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Verdana")));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Hangi Bölüm(ler) İçin Okuma Yapıyorsunuz"), this);
    group->setObjectName(QStringLiteral("SectsGroup"));
    auto* inner = new QGridLayout(group);
    AllSectsRadio = new QRadioButton(QStringLiteral("Tümü"), group);
    AllSectsRadio->setObjectName(QStringLiteral("AllSectsRadio"));
    SectsRadio = new QRadioButton(QStringLiteral("Bölümler"), group);
    SectsRadio->setObjectName(QStringLiteral("SectsRadio"));
    AllSectsRadio->setChecked(true);
    inner->addWidget(AllSectsRadio, 0, 0);
    inner->addWidget(SectsRadio, 0, 1);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(QStringLiteral("Bölüm %1").arg(i + 1), group);
        box->setObjectName(QStringLiteral("Sect%1Chk").arg(i + 1));
        SectChk[static_cast<std::size_t>(i)] = box;
        // Two boxes to a row below the radio buttons: the fourth box (i = 3) lands in row 2,
        // column 1.
        inner->addWidget(box, 1 + i / 2, i % 2);
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("Tamam"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("İptal"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "ScanBySectsForm", {});

    // Starts with all six boxes unticked and disabled; those with a section behind them are
    // enabled next.
    ClearBoxes();
    const int n = exam != nullptr ? exam->sections.count : 0;
    // With fewer than two sections there is nothing to choose between, and there are six boxes at
    // most. Outside this range sectionCount_ stays 0, the boxes stay disabled, and "Bölümler"
    // can't be confirmed.
    if (n >= 2 && n <= 6) {
        sectionCount_ = n;
        for (int i = 0; i < n; ++i) {
            // Sections are looked up by ID, taken as 1 to n. A box whose ID isn't found keeps its
            // numbered caption.
            if (const Section* s = FindSectionById(exam, i + 1))
                SectChk[static_cast<std::size_t>(i)]->setText(QString::fromStdU16String(s->Name.str()));
            SectChk[static_cast<std::size_t>(i)]->setEnabled(true);
        }
    }
    // Opened again for the same exam, it shows the sections read now.
    if (exam != nullptr && shown.exam == exam && shown.ids != 0 && sectionCount_ > 0) {
        // Setting the button from code emits toggled but not clicked, so SectsRadioClick doesn't
        // run and wipe the ticks restored below.
        SectsRadio->setChecked(true);
        for (int i = 0; i < sectionCount_; ++i)
            SectChk[static_cast<std::size_t>(i)]->setChecked(shown.covers(exam, i + 1));
    }
    // The OK state listens to toggled, which also fires when ClearBoxes unticks a box from code.
    // The connections come after the initial ticks, so one direct call below sets the starting
    // state.
    for (QCheckBox* box : SectChk) connect(box, &QCheckBox::toggled, this, &ScanBySectsForm::UpdateOkButton);
    connect(SectsRadio, &QRadioButton::toggled, this, &ScanBySectsForm::UpdateOkButton);
    UpdateOkButton();
    connect(SectsRadio, &QRadioButton::clicked, this, &ScanBySectsForm::SectsRadioClick);
    connect(AllSectsRadio, &QRadioButton::clicked, this, &ScanBySectsForm::AllSectsRadioClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ScanBySectsForm::ClearBoxes()
{
    for (QCheckBox* box : SectChk) {
        box->setChecked(false);
        box->setEnabled(false);
    }
}

// Starts a fresh selection: clicking the button again while it is already checked also removes the
// ticks. ClearBoxes disables the boxes, so enabling has to come after it.
void ScanBySectsForm::SectsRadioClick()
{
    if (!SectsRadio->isChecked()) return;
    ClearBoxes();
    for (int i = 0; i < sectionCount_; ++i) SectChk[static_cast<std::size_t>(i)]->setEnabled(true);
}

void ScanBySectsForm::AllSectsRadioClick()
{
    if (AllSectsRadio->isChecked()) ClearBoxes();
}

ReadSections ScanBySectsForm::Chosen() const
{
    ReadSections chosen;
    if (!SectsRadio->isChecked() || exam_ == nullptr) return chosen;
    // Bit i stands for section i + 1, so ticking sections 1 and 3 gives ids 5.
    for (int i = 0; i < sectionCount_; ++i)
        if (SectChk[static_cast<std::size_t>(i)]->isChecked()) chosen.ids |= 1U << i;
    // The exam is attached only when something is ticked. An empty choice therefore stays equal to
    // the default, which stands for all sections.
    if (chosen.ids != 0) chosen.exam = exam_;
    return chosen;
}

// "Tümü" can always be confirmed. Under "Bölümler", an empty choice would read as all sections, so
// the button stays disabled until a box is ticked.
void ScanBySectsForm::UpdateOkButton() { OKButton->setEnabled(!SectsRadio->isChecked() || Chosen().ids != 0); }

} // namespace zembrik
