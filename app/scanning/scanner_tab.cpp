/*
 * Builds the scanner page's widgets and keeps them in step with the state held by ScannerReading.
 * A click or slider move is passed on to the reading, adjustment or acquisition object; when the
 * reading object reports a change, Render copies its `tab` state back into the widgets. The
 * constructor makes these three objects first, then the widgets, then the texts, because drawing
 * reaches into both. The acquisition object works on the reading object, and the adjustments reach
 * the engine through it, so the reading object has to come first.
 */
#include "scanning/scanner_tab.h"

#include "exports/common/export_env.h"
#include "model/message_texts.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/folder_dialog.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace zembrik {
namespace {

QString Text(std::string_view object, int number) { return toQString(GetText("mainWin", object, number)); }

// Goes by way of UTF-8 so that names outside the narrow locale encoding survive. The cast is
// needed because u8string holds char8_t, while fromUtf8 is given plain char here.
QString PathQ(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The reverse of PathQ: a path built from a u8string is taken as UTF-8, while one built from a
// plain char string would be read in the platform's narrow encoding.
std::filesystem::path PathOf(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Up to 40 characters whole, else the first 40 and " ..." with the whole
// folder as the hint.
QString FolderLabel(const QString& folder, bool& hint)
{
    // The comparison is strict: 40 characters stay whole, while 41 become 40 plus the four of the
    // ending, so the label holds at most 44.
    hint = folder.size() > 40;
    return hint ? folder.left(40) + QStringLiteral(" ...") : folder;
}

// The object name is more than a label: ApplyTexts finds captions by it and uses it as the key of
// a button's text, so a name changed in Build must be changed there and in the text table too.
template <class T>
T* Named(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Wires the three objects in order of dependence, then draws. The handlers capture `this` and some
// touch members made further down, so those must not run before the members exist.
ScannerTab::ScannerTab(ScannerTabHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    ScannerReadingHost readingHost = host_.reading;
    readingHost.changed = [this] { Render(); };
    if (!readingHost.ask)
        readingHost.ask = [this](int n) {
            return AppDialogs().askYesNo(host_.page, toQString(GetText("NoForm", "Message", n)),
                                         toQString(GetText(kQuestionCaptionText)));
        };
    // The folder choice keeps the settings file's folder.
    if (!readingHost.saveScannerAdjustments)
        readingHost.saveScannerAdjustments = [this] {
            adjustments_->SaveScannerAdjustBtnClick();
            SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
        };
    // The constructor takes its host by value, so handlers set on readingHost after this line
    // would not reach the reading object.
    reading_ = std::make_unique<ScannerReading>(readingHost, this);
    reading_->ScanFolder = host_.scanFolder;
    ScannerAdjustmentHost adjustmentHost = host_.adjustments;
    // The adjustments share the engine with the reading jobs, so their calls wait behind a running
    // evaluation instead of meeting it on the worker.
    adjustmentHost.withEngine = [this](std::function<void()> call) { reading_->WithScannerEngine(std::move(call)); };
    // The folder is read when the save happens, so a folder chosen later is the one handed over
    // with the settings.
    if (host_.saveSettings)
        adjustmentHost.save = [this](const AdjustmentInfo& a) { return host_.saveSettings(a, reading_->ScanFolder); };
    adjustments_ = std::make_unique<ScannerAdjustments>(adjustmentHost);
    const AdjustmentInfo* values = host_.adjustments.values;
    // The limit is worked out at each call, so a changed setting counts from then on: 500 gives
    // 512000 bytes and a negative value gives 0. The lambda keeps the pointer, so the host's
    // values must outlive the acquisition object.
    acquisition_ = std::make_unique<ScannerAcquisition>(
        *reading_, [values] { return static_cast<std::size_t>(std::max(0, values->scannerFileK)) * 1024; }, this);
    Build();
    if (host_.scanners) host_.page->installEventFilter(this);
    ApplyTexts();
    Render();
}

// Puts off listing the scanners until the page is shown. The flag is set before the search, so
// later Show events, even one arriving during it, do not add the sources to the combo box again.
// The event is passed on rather than swallowed.
bool ScannerTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_.page && event->type() == QEvent::Show && !sourcesListed_) {
        sourcesListed_ = true;
        acquisition_->FillSources();
        for (const SaneDevice& d : acquisition_->sources) SelectScannerCombo->addItem(QString::fromStdString(d.label));
    }
    return QObject::eventFilter(watched, event);
}

// Takes the objects down against their dependence: the acquisition object goes first, while the
// reading object it was given still lives. Closing is set before the wait, which lasts at most 60
// seconds.
ScannerTab::~ScannerTab()
{
    acquisition_.reset();
    // The engine's handle outlives the job.
    reading_->Closing = true;
    reading_->waitForIdle(60000);
}

void ScannerTab::Build()
{
    QWidget* page = host_.page;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);
    ScannerImage = Named<QLabel>(page, "ScannerImage");
    ScannerImage->setMinimumSize(320, 420);
    ScannerImage->setAlignment(Qt::AlignCenter);
    ScannerImage->setAutoFillBackground(true);
    left->addWidget(ScannerImage, 1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto* scanner = new QHBoxLayout;
    SelectScannerCombo = Named<QComboBox>(page, "SelectScannerCombo");
    // Item 0 is a placeholder, so the first source found becomes item 1 and
    // SelectScannerComboChange gets that shifted index. It is added before the connect, since the
    // first item of an empty combo box becomes current and sends the signal.
    SelectScannerCombo->addItem(QStringLiteral("--"));
    StartScanningBtn = Named<QPushButton>(page, "StartScanningBtn");
    scanner->addWidget(Named<QLabel>(page, "SelectScannerCaption"));
    scanner->addWidget(SelectScannerCombo, 1);
    scanner->addWidget(StartScanningBtn);
    right->addLayout(scanner);
    connect(SelectScannerCombo, &QComboBox::currentIndexChanged, this,
            [this](int item) { acquisition_->SelectScannerComboChange(item); });
    connect(StartScanningBtn, &QPushButton::clicked, this, [this] { acquisition_->StartScanningBtnClick(); });

    auto* folderRow = new QHBoxLayout;
    ChangeScanDirBtn = Named<QPushButton>(page, "ChangeScanDirBtn");
    ScannerDirLbl = Named<QLabel>(page, "ScannerDirLbl");
    folderRow->addWidget(ChangeScanDirBtn);
    folderRow->addWidget(ScannerDirLbl, 1);
    right->addLayout(folderRow);

    auto* commands = new QHBoxLayout;
    StartBtn = Named<QPushButton>(page, "StartBtn");
    ManuelReadSuccessive = Named<QPushButton>(page, "ManuelReadSuccessive");
    LoadScanBtn = Named<QPushButton>(page, "LoadScanBtn");
    for (QPushButton* b : {StartBtn, ManuelReadSuccessive, LoadScanBtn}) commands->addWidget(b);
    right->addLayout(commands);

    auto* record = new QHBoxLayout;
    StartTextRecord = Named<QToolButton>(page, "StartTextRecord");
    StartTextRecord->setCheckable(true);
    GetScannerTextBtn = Named<QPushButton>(page, "GetScannerTextBtn");
    record->addWidget(StartTextRecord);
    record->addWidget(GetScannerTextBtn);
    record->addStretch(1);
    right->addLayout(record);

    auto* checks = new QHBoxLayout;
    TestMode = Named<QCheckBox>(page, "TestMode");
    PerspectiveVerification = Named<QCheckBox>(page, "PerspectiveVerification");
    PreviewModeLabel = Named<QLabel>(page, "PreviewModeLabel");
    PreviewModeLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    for (QWidget* w : std::initializer_list<QWidget*>{TestMode, PerspectiveVerification, PreviewModeLabel})
        checks->addWidget(w);
    checks->addStretch(1);
    right->addLayout(checks);

    auto* preview = new QHBoxLayout;
    ClosePreviewBtn = Named<QPushButton>(page, "ClosePreviewBtn");
    ReadOnceWithCurrentSettingsBtn = Named<QPushButton>(page, "ReadOnceWithCurrentSettingsBtn");
    preview->addWidget(ReadOnceWithCurrentSettingsBtn);
    preview->addWidget(ClosePreviewBtn);
    preview->addStretch(1);
    right->addLayout(preview);

    ProgressLabel = Named<QLabel>(page, "ScannerProgressLabel");
    // The counts of set-aside and passed-over files make the line long.
    ProgressLabel->setWordWrap(true);
    right->addWidget(ProgressLabel);
    ScannerResultsMemo = Named<QPlainTextEdit>(page, "ScannerResultsMemo");
    ScannerResultsMemo->setReadOnly(true);
    right->addWidget(ScannerResultsMemo, 1);

    auto* adjust = Named<QGroupBox>(page, "ScannerAdjustGroup");
    auto* grid = new QGridLayout(adjust);
    MinimumScannerDelta = Named<QSlider>(adjust, "MinimumScannerDelta");
    MinimumScannerDelta->setOrientation(Qt::Horizontal);
    MinimumScannerDelta->setRange(0, 100);
    LowestScannerBrightnessLabel = Named<QLabel>(adjust, "LowestScannerBrightnessLabel");
    ScannerKValBar = Named<QSlider>(adjust, "ScannerKValBar");
    ScannerKValBar->setOrientation(Qt::Horizontal);
    ScannerKValBar->setRange(-50, 150);
    SaveScannerAdjustBtn = Named<QPushButton>(adjust, "SaveScannerAdjustBtn");
    ResetAdjScannerBtn = Named<QPushButton>(adjust, "ResetAdjScannerBtn");
    grid->addWidget(Named<QLabel>(adjust, "ScannerDeltaCaption"), 0, 0);
    grid->addWidget(MinimumScannerDelta, 0, 1);
    grid->addWidget(LowestScannerBrightnessLabel, 0, 2);
    grid->addWidget(Named<QLabel>(adjust, "ScannerKValCaption"), 1, 0);
    grid->addWidget(ScannerKValBar, 1, 1);
    grid->addWidget(SaveScannerAdjustBtn, 2, 1, Qt::AlignRight);
    grid->addWidget(ResetAdjScannerBtn, 2, 2);
    right->addWidget(adjust);

    const AdjustmentInfo& values = *host_.adjustments.values;
    // Set before the connects below: otherwise valueChanged would run the change handlers for a
    // value that is just being loaded.
    MinimumScannerDelta->setValue(values.ScannerBrightRulerPos);
    ScannerKValBar->setValue(values.ScannerKValue);
    LowestScannerBrightnessLabel->setText(QStringLiteral("(%1)").arg(values.ScannerBrightRulerPos));

    connect(StartBtn, &QPushButton::clicked, this, &ScannerTab::StartBtnClick);
    connect(ManuelReadSuccessive, &QPushButton::clicked, this, &ScannerTab::ManuelReadSuccessiveClick);
    connect(LoadScanBtn, &QPushButton::clicked, this, &ScannerTab::LoadScanBtnClick);
    connect(ChangeScanDirBtn, &QPushButton::clicked, this, &ScannerTab::ChangeScanDirBtnClick);
    connect(StartTextRecord, &QToolButton::clicked, this, &ScannerTab::StartTextRecordClick);
    connect(GetScannerTextBtn, &QPushButton::clicked, this, &ScannerTab::GetScannerTextBtnClick);
    // The clicked signal is used because setChecked does not send it: Render can set the box from
    // the state without calling back into the reading object.
    connect(TestMode, &QCheckBox::clicked, this, [this](bool on) { reading_->TestModeClick(on); });
    connect(PerspectiveVerification, &QCheckBox::clicked, this,
            [this](bool on) { reading_->PerspectiveVerificationClick(on); });
    connect(ClosePreviewBtn, &QPushButton::clicked, this, [this] { reading_->ClosePreviewBtnClick(); });
    connect(ReadOnceWithCurrentSettingsBtn, &QPushButton::clicked, this,
            [this] { reading_->ReadOnceWithCurrentSettingsBtnClick(); });
    connect(MinimumScannerDelta, &QSlider::valueChanged, this, [this](int v) {
        adjustments_->MinimumScannerDeltaChange(v);
        LowestScannerBrightnessLabel->setText(QString::fromStdString(adjustments_->brightnessLabel));
        SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
    });
    connect(ScannerKValBar, &QSlider::valueChanged, this, [this](int v) {
        adjustments_->ScannerKValBarChange(v);
        SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
    });
    connect(SaveScannerAdjustBtn, &QPushButton::clicked, this, [this] {
        adjustments_->SaveScannerAdjustBtnClick();
        SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
    });
    connect(ResetAdjScannerBtn, &QPushButton::clicked, this, [this] {
        const bool saved = adjustments_->ResetAdjScannerBtnClick();
        const AdjustmentInfo& v = *host_.adjustments.values;
        // The reset changes the size limit too: the tab says to what.
        reading_->Say(saved ? FormatUiText(GetText(kScannerSettingsResetText), {std::int64_t{v.scannerFileK}})
                            : GetText(kScannerSettingsNotSavedText));
        // Without the blockers a changed slider would run its change handler and treat the reset
        // as a new adjustment. The label and the save button, which those handlers would refresh,
        // are therefore set by hand.
        const QSignalBlocker a(MinimumScannerDelta), b(ScannerKValBar);
        MinimumScannerDelta->setValue(v.ScannerBrightRulerPos);
        ScannerKValBar->setValue(v.ScannerKValue);
        LowestScannerBrightnessLabel->setText(QString::fromStdString(adjustments_->brightnessLabel));
        SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
    });
}

// StartBtn and StartTextRecord are absent from the list because their texts depend on the state;
// the closing Render sets them.
void ScannerTab::ApplyTexts()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             ChangeScanDirBtn, ManuelReadSuccessive, LoadScanBtn, GetScannerTextBtn, ClosePreviewBtn,
             ReadOnceWithCurrentSettingsBtn, SaveScannerAdjustBtn, ResetAdjScannerBtn, StartScanningBtn}) {
        const QByteArray name = w->objectName().toLatin1();
        // The cast holds because every widget in this list is a QPushButton; a QToolButton such as
        // StartTextRecord must not be added to it.
        static_cast<QPushButton*>(w)->setText(Text(name.constData(), 0));
    }
    TestMode->setText(Text("TestMode", 0));
    PerspectiveVerification->setText(Text("PerspectiveVerification", 0));
    PreviewModeLabel->setText(Text("PreviewModeLabel", 0));
    host_.page->findChild<QGroupBox*>(QStringLiteral("ScannerAdjustGroup"))->setTitle(Text("ScannerAdjustGroup", 0));
    host_.page->findChild<QLabel*>(QStringLiteral("ScannerDeltaCaption"))->setText(Text("ScannerDeltaCaption", 0));
    host_.page->findChild<QLabel*>(QStringLiteral("ScannerKValCaption"))->setText(Text("ScannerKValCaption", 0));
    host_.page->findChild<QLabel*>(QStringLiteral("SelectScannerCaption"))->setText(Text("SelectScannerCaption", 0));
    Render();
}

void ScannerTab::ShowFolder()
{
    bool hint = false;
    const QString whole = PathQ(reading_->ScanFolder);
    ScannerDirLbl->setText(FolderLabel(whole, hint));
    ScannerDirLbl->setToolTip(hint ? whole : QString());
}

void ScannerTab::ShowImage()
{
    const ScannerTabState& t = reading_->tab;
    QPalette palette = ScannerImage->palette();
    // The other branch takes the palette's button colour, which this call does not alter, so the
    // red of an earlier state can be undone.
    palette.setColor(QPalette::Window, t.red ? QColor(Qt::red) : ScannerImage->palette().color(QPalette::Button));
    ScannerImage->setPalette(palette);
    // Render runs at each reported change of the state, so the picture is decoded again only when
    // its path differs.
    if (t.image == shownImage_) return;
    shownImage_ = t.image;
    if (t.image.empty()) {
        ScannerImage->clear();
        return;
    }
    // A scaled decode: a 300-dpi page is never held whole.
    QImageReader reader(PathQ(t.image));
    const QSize full = reader.size();
    const QSize box = ScannerImage->size();
    // A page of 2480 by 3508 in a box of 600 by 800 is decoded at 565 by 800, the height being the
    // tighter side. When the size cannot be told beforehand or the label has no area, the picture
    // is decoded at its own size.
    if (full.isValid() && box.width() > 0 && box.height() > 0)
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    ScannerImage->setPixmap(QPixmap::fromImage(reader.read()));
}

// Draws from the whole state, so a caller need not say what changed. It may run once Build is
// through, and it needs adjustments_ as well, for the save button.
void ScannerTab::Render()
{
    const ScannerTabState& t = reading_->tab;
    ShowImage();
    // Adds just the new lines: with 3 shown and 5 in the memo, indexes 3 and 4 are appended. A
    // clear changes the count and forces a full rewrite; the size alone would miss a memo cleared
    // and refilled to the same length or more.
    if (t.memoClears == shownClears_ && t.memo.size() >= shownLines_) {
        for (std::size_t i = shownLines_; i < t.memo.size(); ++i)
            ScannerResultsMemo->appendPlainText(toQString(t.memo[i]));
    } else {
        QStringList lines;
        for (const auto& line : t.memo) lines << toQString(line);
        ScannerResultsMemo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    shownLines_ = t.memo.size();
    shownClears_ = t.memoClears;
    ClosePreviewBtn->setVisible(t.previewButtonsVisible);
    ReadOnceWithCurrentSettingsBtn->setVisible(t.previewButtonsVisible);
    TestMode->setChecked(t.testModeChecked);
    TestMode->setEnabled(t.testModeEnabled);
    PreviewModeLabel->setVisible(t.testModeChecked);
    PerspectiveVerification->setChecked(t.perspectiveChecked);
    PerspectiveVerification->setEnabled(t.perspectiveEnabled);
    ManuelReadSuccessive->setEnabled(t.manualEnabled);
    LoadScanBtn->setEnabled(t.loadEnabled);
    ChangeScanDirBtn->setEnabled(t.changeDirEnabled);
    StartBtn->setText(Text("StartBtn", t.startShowsPause ? 1 : 0));
    // The click has already toggled this checkable button; setting it from recordOn makes it show
    // what the reading object did, not what the click asked for.
    StartTextRecord->setChecked(t.recordOn);
    StartTextRecord->setText(Text("StartTextRecord", t.recordOn ? 1 : 0));
    ProgressLabel->setText(QString::fromStdString(t.progress));
    SaveScannerAdjustBtn->setEnabled(adjustments_->saveEnabled);
    ShowFolder();
}

void ScannerTab::StartBtnClick() { reading_->StartBtnClick(); }

void ScannerTab::ManuelReadSuccessiveClick() { reading_->ManuelReadSuccessiveClick(); }

void ScannerTab::LoadScanBtnClick()
{
    const QString chosen =
        AppDialogs().chooseOpenFile(host_.page, Text("ScannerFileOpen", 0), PathQ(reading_->ScanFolder),
                                    Text("ScannerFileOpen", 1) + QStringLiteral(" (*.jpg *.jpeg *.JPG *.JPEG)"));
    if (chosen.isEmpty()) return;
    reading_->LoadScanFile(PathOf(chosen));
}

void ScannerTab::ChangeScanDirBtnClick()
{
    const QString chosen = ChooseFolder(host_.page, Text("ChangeScanDirBtn", 0), PathQ(reading_->ScanFolder));
    if (chosen.isEmpty()) return;
    reading_->ChangeScanDir(PathOf(chosen));
}

void ScannerTab::StartTextRecordClick() { reading_->StartTextRecordClick(); }

void ScannerTab::GetScannerTextBtnClick()
{
    const std::filesystem::path file = reading_->ResultFileToShow();
    const QString title = toQString(GetText(kInformationBoxTitle));
    // An empty path means there is no result file, so the user is told and the opener below is not
    // reached.
    if (file.empty()) {
        AppDialogs().showInformation(host_.page, toQString(GetText(kNoRecordYetText)), title);
        return;
    }
    // No viewer: the box names the file, as the exports' do.
    OpenWrittenFile(&AppFileOpener(), &AppDialogs(), host_.page, file, toQString(GetText(kRecordNoProgramText)), title);
}

} // namespace zembrik
