// The camera controls of the scans and settings tabs, the camera discovery
// and the camera side of the reading adjustments.

#include "reading/camera_reading.h"

#include "common/atomic_file.h"
#include "lists/catalogue_lists.h"
#include "model/refusal_texts.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/camera_frames.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/video_devices.h"
#include "reading/camera_overlay.h"
#include "reading/read_gauge.h"
#include "reading/reading_dialogs.h"

#include <zembrik/zembrik_web_engine.h>

#include <QBoxLayout>
#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace zembrik {
namespace {

QString Text(std::string_view form, std::string_view object, int number)
{
    return toQString(GetText(form, object, number));
}

// The name doubles as the Qt object name, so a widget can be looked up by the same identifier the
// code uses. The parent owns the result, and nothing here deletes it.
template <typename T>
T* Make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = Make<QPushButton>(parent, name);
    b->setText(QString::fromUtf8(caption));
    return b;
}

QLabel* Picture(QWidget* parent, const char* name, QSize size)
{
    auto* l = Make<QLabel>(parent, name);
    l->setFixedSize(size);
    l->setScaledContents(true);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Encodes in memory instead of straight to disk, so that CaptureBtnClick can hand the finished
// bytes to WriteWholeFile in one piece.
QByteArray BmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// Creates the scans tab's widgets, adds them to the page and connects them last. Without a host
// page they are built on a page of their own, because the other methods use these pointers without
// testing them for null.
void CameraReading::BuildScansControls()
{
    QWidget* page = host_.scansPage;
    if (page == nullptr) page = new QWidget;
    auto* row = new QHBoxLayout;
    MainVideoView = Picture(page, "MainVideoView", {320, 240});
    row->addWidget(MainVideoView);
    auto* column = new QVBoxLayout;
    AvailableCameras = Make<QComboBox>(page, "AvailableCameras");
    ZembrikNotConnected = Make<QLabel>(page, "ZembrikNotConnected");
    ZembrikNotConnected->setText(QStringLiteral("Zembrik Takılı Değil"));
    ZembrikNotConnected->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    ZembrikNotConnected->hide();
    StopCamBtn = Button(page, "StopCamBtn", "Kam. Durdur");
    // The checked state is the record of whether the user has stopped the camera. ApplyTexts,
    // ShowCameraState and ReadPictBtnClick all read it, so it must change together with a call to
    // StopCamBtnClick.
    StopCamBtn->setCheckable(true);
    RestartCameras = Button(page, "RestartCameras", "Tekrar Kamera Ara");
    CamAdjustBtn = Button(page, "CamAdjustBtn", "Kam. Ayarları");
    ImageRotateChk = Make<QCheckBox>(page, "ImageRotateChk");
    ImageRotateChk->setText(QStringLiteral("Resmi  Çevir"));
    ReadPictBtn = Button(page, "ReadPictBtn", "Resmi Diskten Oku");
    ReadFromDiskLbl = Make<QLabel>(page, "ReadFromDiskLbl");
    ReadFromDiskLbl->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    ReadFromDiskLbl->setWordWrap(true);
    ReadFromDiskLbl->hide();
    StudentViewBtn = Button(page, "StudentViewBtn", "Derste Değerlendir");
    StudentViewBtn->hide();
    ScanBySectsBtn = Button(page, "ScanBySectsBtn", "Parçalı Değerlendirme");
    ReadVisual = new ReadGauge(page);
    ReadVisual->setObjectName(QStringLiteral("ReadVisual"));
    for (QWidget* w : std::initializer_list<QWidget*>{AvailableCameras, ZembrikNotConnected, StopCamBtn, RestartCameras,
                                                      CamAdjustBtn, ImageRotateChk, ReadPictBtn, ReadFromDiskLbl,
                                                      StudentViewBtn, ScanBySectsBtn, ReadVisual})
        column->addWidget(w);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
    // A page that already has a box layout gets the row appended below or beside its content.
    // QWidget::setLayout does not replace an existing layout, so it serves only the other case.
    if (auto* layout = qobject_cast<QBoxLayout*>(page->layout()))
        layout->addLayout(row);
    else
        page->setLayout(row);

    // The activated signal comes only from a choice by the user. DiscoverCameras can therefore
    // clear, fill and preselect the list without running AvailableCamerasChange and stopping the
    // camera.
    connect(AvailableCameras, &QComboBox::activated, this, &CameraReading::AvailableCamerasChange);
    connect(StopCamBtn, &QPushButton::clicked, this, &CameraReading::StopCamBtnClick);
    connect(RestartCameras, &QPushButton::clicked, this, &CameraReading::RestartCamerasClick);
    connect(CamAdjustBtn, &QPushButton::clicked, this, &CameraReading::CamAdjustBtnClick);
    connect(ImageRotateChk, &QCheckBox::clicked, this, &CameraReading::ImageRotateChkClick);
    connect(ReadPictBtn, &QPushButton::clicked, this, &CameraReading::ReadPictBtnClick);
    connect(StudentViewBtn, &QPushButton::clicked, this, &CameraReading::StudentViewBtnClick);
    connect(ScanBySectsBtn, &QPushButton::clicked, this, &CameraReading::ScanBySectsBtnClick);
    auto* devices = new QMediaDevices(this);
    // Qt reports a change of the device list without saying what changed, so the chosen camera's
    // id is searched for in the new list. Only when it is gone does CameraLost run; plugging in
    // another device changes nothing here. The guard covers the time when no camera is chosen,
    // with CameraIndex at -1.
    connect(devices, &QMediaDevices::videoInputsChanged, this, [this] {
        if (CameraIndex < 0 || static_cast<std::size_t>(CameraIndex) >= deviceIds_.size()) return;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (d.id() == deviceIds_[static_cast<std::size_t>(CameraIndex)]) return;
        CameraLost();
    });
}

void CameraReading::BuildAnalysisControls()
{
    QWidget* page = host_.analysisPage;
    if (page == nullptr) page = new QWidget;
    auto* row = new QHBoxLayout(page);
    AnalysisImage = Picture(page, "AnalysisImage", {640, 480});
    row->addWidget(AnalysisImage);
    auto* column = new QVBoxLayout;
    AnalysisView = Picture(page, "AnalysisView", {320, 240});
    column->addWidget(AnalysisView);
    RowResultsMemo = Make<QPlainTextEdit>(page, "RowResultsMemo");
    RowResultsMemo->setReadOnly(true);
    RowResultsMemo->setMaximumHeight(60);
    column->addWidget(RowResultsMemo);

    auto* bars = new QFormLayout;
    // Builds one adjustment line, a slider with its value in brackets beside it, and returns both
    // through the reference parameters. The title's object name is the slider's name plus "Lbl",
    // for example MinimumDeltaLbl.
    auto bar = [&](const char* name, const char* labelName, const char* caption, int low, int high, int start,
                   QSlider*& slider, QLabel*& label) {
        slider = Make<QSlider>(page, name);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(low, high);
        slider->setValue(start);
        label = Make<QLabel>(page, labelName);
        label->setText(QStringLiteral("(%1)").arg(start));
        auto* line = new QHBoxLayout;
        line->addWidget(slider, 1);
        line->addWidget(label);
        auto* title = new QLabel(QString::fromUtf8(caption), page);
        title->setObjectName(QLatin1String(name) + QStringLiteral("Lbl"));
        bars->addRow(title, line);
    };
    bar("MinimumDelta", "LowestBrightnessLabel", "Siliklik Ayarı", 0, 100, 50, MinimumDelta, LowestBrightnessLabel);
    bar("MinThMult", "LowestThMultLbl", "Min.T. Ayarı", 70, 120, 70, MinThMult, LowestThMultLbl);
    column->addLayout(bars);
    auto* succ = new QGroupBox(page);
    succ->setObjectName(QStringLiteral("SuccReadGroup"));
    succ->setTitle(QStringLiteral("Ardışık Okuma Sayısı"));
    auto* succRow = new QHBoxLayout(succ);
    // The shared parent makes the radio buttons exclusive, so checking one clears the others and
    // SetMarks needs to set just one.
    Succ1 = Make<QRadioButton>(succ, "Succ1");
    Succ2 = Make<QRadioButton>(succ, "Succ2");
    Succ3 = Make<QRadioButton>(succ, "Succ3");
    int n = 1;
    for (QRadioButton* r : {Succ1, Succ2, Succ3}) {
        r->setText(QString::number(n++));
        succRow->addWidget(r);
    }
    Succ2->setChecked(true);
    column->addWidget(succ);
    auto* buttons = new QHBoxLayout;
    SaveAdjustBtn = Button(page, "SaveAdjustBtn", "Kaydet");
    ResetAdjBtn = Button(page, "ResetAdjBtn", "Sıfırla");
    buttons->addWidget(SaveAdjustBtn);
    buttons->addWidget(ResetAdjBtn);
    column->addLayout(buttons);
    CaptureBtn = Button(page, "CaptureBtn", "Resmi Diske Kaydet");
    CountersBtn = Button(page, "CountersBtn", "Sayaçlar");
    AlgorithmSwitch = Make<QCheckBox>(page, "AlgorithmSwitch");
    AlgorithmSwitch->setText(QStringLiteral("Algoritma"));
    column->addWidget(CaptureBtn);
    column->addWidget(CountersBtn);
    column->addWidget(AlgorithmSwitch);
    column->addStretch(1);
    row->addLayout(column, 1);

    // The form's start values, then the settings read at start-up.
    {
        const QSignalBlocker quietDelta(MinimumDelta), quietMult(MinThMult);
        MinimumDelta->setValue(Adjustments.BrightRulerPos);
        MinThMult->setValue(Adjustments.MinThMultPos);
    }
    // The labels are read back from the sliders, which clamp to their range. A MinThMultPos of 60
    // would put the slider at its lower end and show (70), while Adjustments itself keeps 60.
    LowestBrightnessLabel->setText(QStringLiteral("(%1)").arg(MinimumDelta->value()));
    LowestThMultLbl->setText(QStringLiteral("(%1)").arg(MinThMult->value()));
    SetMarks(host_.succReadCount != nullptr ? *host_.succReadCount : 2);
    // Nothing differs from the start values yet. The change handlers enable the button with the
    // first real change.
    SaveAdjustBtn->setEnabled(false);

    connect(MinimumDelta, &QSlider::valueChanged, this, &CameraReading::MinimumDeltaChange);
    connect(MinThMult, &QSlider::valueChanged, this, &CameraReading::MinThMultChange);
    connect(Succ1, &QRadioButton::clicked, this, [this] { SuccClick(1); });
    connect(Succ2, &QRadioButton::clicked, this, [this] { SuccClick(2); });
    connect(Succ3, &QRadioButton::clicked, this, [this] { SuccClick(3); });
    connect(SaveAdjustBtn, &QPushButton::clicked, this, &CameraReading::SaveAdjustBtnClick);
    connect(ResetAdjBtn, &QPushButton::clicked, this, &CameraReading::ResetAdjBtnClick);
    connect(CaptureBtn, &QPushButton::clicked, this, &CameraReading::CaptureBtnClick);
    connect(CountersBtn, &QPushButton::clicked, this, &CameraReading::CountersBtnClick);
    // Both boxes take the state of the rotation box.
    connect(AlgorithmSwitch, &QCheckBox::clicked, this, &CameraReading::ImageRotateChkClick);
}

// Values other than 1 and 3 mark the middle button. setChecked does not emit clicked, so SuccClick
// is not run and the caller must store the count itself.
void CameraReading::SetMarks(int succ)
{
    QRadioButton* r = succ == 1 ? Succ1 : succ == 3 ? Succ3 : Succ2;
    r->setChecked(true);
}

// Rewrites only captions and leaves the state of the controls alone. Row 0 of the camera list is
// either the not-found text or the heading above the cameras, and the stop button's caption
// depends on whether it is pressed.
void CameraReading::ApplyTexts()
{
    if (discovery.notFound && AvailableCameras->count() == 1)
        AvailableCameras->setItemText(0, Text("NoForm", "ReadingMessages", 1));
    else if (AvailableCameras->count() > 0)
        AvailableCameras->setItemText(0, Text("NoForm", "MiscItems", 5));
    StopCamBtn->setText(Text("NoForm", "MiscItems", StopCamBtn->isChecked() ? 3 : 2));
    NameReplayFile();
    counters_->ApplyTexts();
}

// Discovery and the camera.

void CameraReading::DiscoverCameras()
{
    RotateFrames = false;
    AvailableCameras->setEnabled(true);
    AvailableCameras->clear();
    CameraIndex = -1;
    QStringList names, paths;
    const SystemVideoDeviceSource system;
    const VideoDeviceSource& source = host_.devices != nullptr ? *host_.devices : system;
    ListVideoInputDevices(names, paths, source);
    // CameraIndex is a position in names but is later used to index deviceIds_. Both lists must
    // therefore hold the same devices in the same order, or the timer would open a different
    // camera from the one chosen.
    deviceIds_.clear();
    for (const VideoInputDevice& d : source.videoInputs())
        if (d.hasVideoFormats) deviceIds_.push_back(d.id.toUtf8());
    std::vector<std::string> n, p;
    for (const QString& s : names) n.push_back(s.toStdString());
    for (const QString& s : paths) p.push_back(s.toStdString());
    // The qualification is needed: inside the class the plain name would find this method instead
    // of the free function.
    discovery = zembrik::DiscoverCameras(n, p);
    if (discovery.notFound) {
        AvailableCameras->addItem(Text("NoForm", "ReadingMessages", 1), -1);
    } else {
        AvailableCameras->addItem(Text("NoForm", "MiscItems", 5), -1);
        // The device number travels as item data because rows and devices differ. With candidates
        // at devices 1 and 3, rows 1 and 2 carry the data 1 and 3, and row 0 carries -1.
        for (const CameraComboItem& item : discovery.items)
            AvailableCameras->addItem(QString::fromStdString(item.text), QVariant::fromValue(item.device));
        AvailableCameras->setCurrentIndex(discovery.comboItem);
    }
    AvailableCameras->setEnabled(discovery.comboEnabled && !discovery.notFound);
    AvailableCameras->setVisible(discovery.comboVisible);
    RestartCameras->setEnabled(discovery.restartEnabled);
    CameraIndex = discovery.cameraIndex;
    RotateFrames = discovery.rotate;
    ImageRotateChk->setChecked(RotateFrames);
}

// Clearing the running flag is what lets ShowVideoTimerTimer act again. Where CameraIndex is still
// valid its next tick reopens that camera, and where it is -1 the tick searches for one.
void CameraReading::StopCamera()
{
    camera_->stop();
    if (host_.videoRunning != nullptr) *host_.videoRunning = false;
}

void CameraReading::ScansTabShow()
{
    if (host_.showVideoTimer != nullptr) host_.showVideoTimer->start();
    if (host_.catalogue != nullptr) host_.catalogue->ShowSelectedExamLabel();
}

// Takes one step per tick towards a running picture. With no camera chosen it searches and
// returns; with one chosen it opens it on a following tick; once the video runs it does nothing. A
// failed start resets CameraIndex to -1, so the next tick begins with a fresh search instead of
// trying the same device again.
void CameraReading::ShowVideoTimerTimer()
{
    if (host_.videoRunning != nullptr && *host_.videoRunning) return;
    if (CameraIndex < 0) {
        ZembrikNotConnected->show();
        DiscoverCameras();
        return;
    }
    const auto at = static_cast<std::size_t>(CameraIndex);
    // The bounds test comes first because the index may date from an earlier, longer device list.
    if (at >= deviceIds_.size() || !camera_->start(deviceIds_[at])) {
        CameraIndex = -1;
        ZembrikNotConnected->show();
        return;
    }
    if (host_.videoRunning != nullptr) *host_.videoRunning = true;
    ZembrikNotConnected->hide();
}

// Only stops the old camera and notes the new one; the timer opens it. Choosing the camera already
// in use leaves the picture running, and row 0, the heading, leaves no camera chosen.
void CameraReading::AvailableCamerasChange(int item)
{
    if (item < 1) {
        StopCamera();
        CameraIndex = -1;
        return;
    }
    const int device = AvailableCameras->itemData(item).toInt();
    if (device != CameraIndex) {
        StopCamera();
        CameraIndex = device;
    }
}

void CameraReading::CameraLost()
{
    StopCamera();
    CameraIndex = -1;
}

void CameraReading::RestartCamerasClick()
{
    // A pressed stop button has to be released first, which also ends a replay from disk.
    // setChecked emits no clicked signal, so the handler is called by hand to bring the caption,
    // colour and flag along.
    if (StopCamBtn->isChecked()) {
        StopCamBtn->setChecked(false);
        StopCamBtnClick();
    }
    StopCamera();
    CameraIndex = -1;
    if (host_.tabs != nullptr && host_.scansPage != nullptr) host_.tabs->setCurrentWidget(host_.scansPage);
}

// Qt toggles a checkable button before it emits clicked, so isChecked already gives the new state
// here.
void CameraReading::StopCamBtnClick()
{
    if (StopCamBtn->isChecked()) {
        // The camera is stopped directly and not through StopCamera, which would clear the running
        // flag. With the flag still set ShowVideoTimerTimer returns at once; cleared, it would
        // reopen the camera the user has just stopped.
        camera_->stop();
        MainVideoView->clear();
        AnalysisView->clear();
        ShowCameraState();
        StopCamBtn->setText(Text("NoForm", "MiscItems", 3));
        StopCamBtn->setStyleSheet(QStringLiteral("color: red"));
    } else {
        // With the flag cleared the next timer tick opens the camera again. The replay ends here
        // too, so that pictures from disk do not mix with live frames.
        if (host_.videoRunning != nullptr) *host_.videoRunning = false;
        StopCamBtn->setText(Text("NoForm", "MiscItems", 2));
        StopCamBtn->setStyleSheet(QString());
        StopReplay();
    }
}

void CameraReading::CamAdjustBtnClick()
{
    QCamera* cam = camera_->camera();
    if (cam == nullptr) {
        if (host_.showStatus) host_.showStatus(Text("NoForm", "ReadingMessages", 3));
        return;
    }
    QDialog dialog(host_.tabs != nullptr ? host_.tabs->window() : nullptr);
    dialog.setObjectName(QStringLiteral("CameraPropertiesDialog"));
    dialog.setWindowTitle(CamAdjustBtn->text());
    auto* form = new QFormLayout(&dialog);
    const QCamera::Features features = cam->supportedFeatures();
    // The value is set before the signal is connected, so opening the dialog changes nothing on
    // the camera. Later moves take effect at once, and closing the dialog does not undo them.
    auto slider = [&](const QString& caption, int low, int high, int value, auto apply) {
        auto* s = new QSlider(Qt::Horizontal, &dialog);
        s->setRange(low, high);
        s->setValue(value);
        connect(s, &QSlider::valueChanged, &dialog, apply);
        form->addRow(caption, s);
    };
    // QSlider holds whole numbers, so exposure and zoom are kept in tenths. An exposure
    // compensation of 0.7 shows as 7, and moving the slider to 12 sets 1.2.
    slider(Text("NoForm", "ReadingMessages", 4), -20, 20, qRound(cam->exposureCompensation() * 10),
           [cam](int v) { cam->setExposureCompensation(v / 10.0f); });
    if (cam->maximumZoomFactor() > 1.0f)
        slider(Text("NoForm", "ReadingMessages", 5), 10, qRound(cam->maximumZoomFactor() * 10),
               qRound(cam->zoomFactor() * 10), [cam](int v) { cam->zoomTo(v / 10.0f, -1); });
    if (features.testFlag(QCamera::Feature::ColorTemperature))
        slider(Text("NoForm", "ReadingMessages", 6), 2000, 9000,
               cam->colorTemperature() > 0 ? cam->colorTemperature() : 5000,
               [cam](int v) { cam->setColorTemperature(v); });
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(close);
    dialog.exec();
}

void CameraReading::ImageRotateChkClick() { RotateFrames = ImageRotateChk->isChecked(); }

void CameraReading::StudentViewBtnClick()
{
    if (studentView_ == nullptr) return;
    StudentViewOpen = true;
    studentView_->showWindow();
}

// Gathers the current catalogue and own selections and lets ReadingInstance pick the sitting from
// them. Without a selections object the context goes in as constructed.
ExamInstance* CameraReading::ChosenSitting() const
{
    ReadingContext c;
    if (const CurrentSelections* s = host_.current) {
        c.catalogueInstance = s->CurrentInstance;
        c.ownExam = s->CurrentMyExam;
        c.ownInstance = s->CurrentMyInstance;
    }
    return ReadingInstance(c);
}

// A replay belongs to the sitting and school chosen when the picture was opened. The pointers are
// compared, so choosing another sitting or school, or leaving the scans and analysis tabs, makes
// this false, and the next replay tick ends the replay.
bool CameraReading::ReplayHolds() const
{
    const School* school = host_.current != nullptr ? host_.current->CurrentSchool : nullptr;
    return replay_.on && replay_.sitting == ChosenSitting() && replay_.school == school && ScansOrAnalysisActive();
}

// Can be called at any time: the timer is stopped in any case, and the rest runs only for an
// active replay. Emptying the queue keeps reads taken from the file from counting towards a later
// camera read.
void CameraReading::StopReplay()
{
    if (host_.readFromDiskTimer != nullptr) host_.readFromDiskTimer->stop();
    if (!replay_.on) return;
    replay_.on = false;
    timer_.queue.clear();
    ReadFromDiskLbl->hide();
}

void CameraReading::NameReplayFile()
{
    const std::u16string name = QFileInfo(ImageFileOpen).fileName().toStdU16String();
    ReadFromDiskLbl->setText(toQString(FormatUiText(GetText(kReadingFromFileText), {name})));
}

// The replay shows the same picture again on every tick, so without refusalSaid the same message
// would return each time. It is said once per press of the read button, and not at all after a
// read has been taken. Candidates 3 and 7 appear in it as "3, 7".
void CameraReading::SayReplayRefused(int refusal)
{
    if (!replay_.on || replay_.taken || replay_.refusalSaid || !host_.showStatus) return;
    replay_.refusalSaid = true;
    // The cards it was read as: a card of another kind of sitting names none of them.
    std::u16string cards;
    for (int card : candidates_) {
        if (!cards.empty()) cards += u", ";
        cards += Utf8ToUtf16(std::to_string(card));
    }
    const std::u16string name = QFileInfo(ImageFileOpen).fileName().toStdU16String();
    host_.showStatus(
        toQString(FormatUiText(GetText(kPictureNotForSittingText), {name, RefusalText(refusal, true), cards})));
}

// The flag marks the frame as coming from disk while the ordinary frame handler runs. It must be
// cleared straight after the call, or the next camera frame would pass for a file picture.
void CameraReading::ShowFileFrame(const QImage& picture)
{
    fileFrame_ = true;
    MainVideoViewDShowNewFrame(picture);
    fileFrame_ = false;
}

void CameraReading::ReadPictBtnClick()
{
    // The previous replay ends before the file dialog opens, so cancelling the dialog leaves no
    // replay running.
    StopReplay();
    QWidget* parent = host_.tabs != nullptr ? host_.tabs->window() : nullptr;
    const QString filter = Text("NoForm", "ReadingMessages", 2) + QStringLiteral(" (*.bmp *.png *.jpg *.jpeg)");
    const QString path = AppDialogs().chooseOpenFile(parent, ReadPictBtn->text(),
                                                     QString::fromStdString(host_.logFolder.string()), filter);
    if (path.isEmpty()) return;
    // Live frames must not arrive between those of the file. The button is pressed in code, which
    // emits no clicked signal, hence the direct call of its handler.
    if (!StopCamBtn->isChecked()) {
        StopCamBtn->setChecked(true);
        StopCamBtnClick();
    }
    ImageFileOpen = path;
    const QImage picture = LoadFramePicture(path);
    if (picture.isNull()) {
        if (host_.showStatus) host_.showStatus(Text("NoForm", "ReadingMessages", 0) + QLatin1Char(' ') + path);
        return;
    }
    // The reads so far were the camera's; this press reads for the sitting
    // chosen now.
    timer_.queue.clear();
    // The whole replay record is filled before the first frame is shown, because ReplayHolds and
    // SayReplayRefused judge by it. A picture that cannot be loaded never gets this far and leaves
    // the replay off.
    replay_.on = true;
    replay_.taken = false;
    replay_.refusalSaid = false;
    ++replay_.serial;
    replay_.sitting = ChosenSitting();
    replay_.school = host_.current != nullptr ? host_.current->CurrentSchool : nullptr;
    NameReplayFile();
    ReadFromDiskLbl->show();
    ShowFileFrame(picture);
    // The replay state is tested again because the first frame has been handled in between. If
    // that ended the replay, the timer must not start.
    if (replay_.on && host_.readFromDiskTimer != nullptr) host_.readFromDiskTimer->start();
}

// Loads the file afresh on each tick, so a picture overwritten on disk is shown in its new form. A
// missing file only skips the tick and the replay goes on when it returns, whereas a file that
// exists but cannot be loaded ends the replay with a message.
void CameraReading::ReadFromDiskTimerTimer()
{
    if (!ReplayHolds()) {
        StopReplay();
        return;
    }
    if (ImageFileOpen.isEmpty() || !QFileInfo::exists(ImageFileOpen)) return;
    const QImage picture = LoadFramePicture(ImageFileOpen);
    if (picture.isNull()) {
        StopReplay();
        if (host_.showStatus) host_.showStatus(Text("NoForm", "ReadingMessages", 0) + QLatin1Char(' ') + ImageFileOpen);
        return;
    }
    ShowFileFrame(picture);
}

// Replaces the analysis picture with a painted text and clears the progress and the row results,
// which belonged to earlier frames. A stopped camera gets one line of text, a running one two.
void CameraReading::ShowCameraState()
{
    const bool stopped = StopCamBtn->isChecked();
    QFont font = host_.catalogue != nullptr && host_.tabs != nullptr ? host_.tabs->font() : QFont();
    const QString first = Text("NoForm", "Message", stopped ? 52 : 53);
    const QString second = stopped ? QString() : Text("NoForm", "Message", 54);
    analysisPicture_ = PaintCameraState({640, 480}, font, first, second);
    AnalysisImage->setPixmap(QPixmap::fromImage(analysisPicture_));
    ReadVisual->setProgress(0);
    RowResultsMemo->clear();
}

void CameraReading::CountersBtnClick()
{
    CountersShown = true;
    // The figures are filled in before the window is shown, so it does not open with old values.
    RefreshCounters();
    counters_->show();
    counters_->raise();
}

void CameraReading::RefreshCounters()
{
    counters_->ShowCounters(threadStarts.count, goodReads.count, threadStarts.average, goodReads.average);
}

void CameraReading::ScanBySectsBtnClick()
{
    if (sections_ != nullptr) sections_->close();
    sections_ = new ScanBySectsForm(host_.tabs != nullptr ? host_.tabs->window() : nullptr, LayoutExam(),
                                    host_.current != nullptr ? host_.current->SectionChoice : ReadSections{});
    connect(sections_, &QObject::destroyed, this, [this] { sections_ = nullptr; });
    // Every reading road reads for the sections chosen here until another choice.
    connect(sections_, &QDialog::accepted, this, [this, form = sections_] {
        if (host_.current != nullptr) host_.current->SectionChoice = form->Chosen();
    });
    sections_->show();
}

// Adjustments.

void CameraReading::PushAdjustments()
{
    // Never while the engine reads: the worker's completion hands them over.
    if (CameraThread)
        pushPending_ = true;
    else
        setAdjustmentInfoZembrik(Adjustments);
}

// The label follows every move, but only a position that differs from Adjustments counts as a
// change. This lets ResetAdjBtnClick move the slider without enabling the save button through this
// handler.
void CameraReading::MinimumDeltaChange(int position)
{
    LowestBrightnessLabel->setText(QStringLiteral("(%1)").arg(position));
    if (position == Adjustments.BrightRulerPos) return;
    SaveAdjustBtn->setEnabled(true);
    Adjustments.BrightRulerPos = position;
    PushAdjustments();
}

void CameraReading::MinThMultChange(int position)
{
    LowestThMultLbl->setText(QStringLiteral("(%1)").arg(position));
    if (position == Adjustments.MinThMultPos) return;
    SaveAdjustBtn->setEnabled(true);
    Adjustments.MinThMultPos = position;
    PushAdjustments();
}

// The count is kept in the host, in timer_ and in Adjustments. The first two are set before the
// early return, so they come into line even when Adjustments already has the value.
void CameraReading::SuccClick(int n)
{
    if (host_.succReadCount != nullptr) *host_.succReadCount = n;
    timer_.SuccReadCount = n;
    if (Adjustments.SuccReadCount == n) return;
    SaveAdjustBtn->setEnabled(true);
    Adjustments.SuccReadCount = n;
    PushAdjustments();
}

void CameraReading::SaveAdjustBtnClick()
{
    const StoreResult r = SaveAdjustments(Adjustments, host_.dbFolder / "Adjustments.xml");
    // A result that reports nothing written brings no message, although the save button then stays
    // enabled, as after every failure, so that the user can try again.
    if (!r.ok && !r.nothingWritten && host_.showStatus)
        host_.showStatus(Text("NoForm", "ReadingMessages", 7) + QLatin1Char(' ') +
                         QString::fromStdString((host_.dbFolder / "Adjustments.xml").string()));
    SaveAdjustBtn->setEnabled(!r.ok);
    PushAdjustments();
}

void CameraReading::ResetAdjBtnClick()
{
    // Adjustments is filled before the sliders move. With the slider at 62, setValue(50) calls
    // MinimumDeltaChange, which finds BrightRulerPos already at 50, updates the label and returns.
    Adjustments.BrightRulerPosBase = 51;
    Adjustments.BrightRulerPos = 50;
    Adjustments.SuccReadCount = 2;
    Adjustments.DupDifference = 15;
    Adjustments.MinThMultPos = 90;
    if (host_.succReadCount != nullptr) *host_.succReadCount = 2;
    timer_.SuccReadCount = 2;
    MinimumDelta->setValue(Adjustments.BrightRulerPos);
    MinThMult->setValue(Adjustments.MinThMultPos);
    // A slider that already stands on its default emits no signal, so the labels are written here
    // as well.
    LowestBrightnessLabel->setText(QStringLiteral("(%1)").arg(MinimumDelta->value()));
    LowestThMultLbl->setText(QStringLiteral("(%1)").arg(MinThMult->value()));
    SetMarks(2);
    PushAdjustments();
    // The defaults are saved at once, without waiting for the save button.
    SaveAdjustBtnClick();
}

void CameraReading::CaptureBtnClick()
{
    if (frame_.isNull()) {
        if (host_.showStatus) host_.showStatus(toQString(GetText(kNoCameraPictureText)));
        return;
    }
    // Each picture takes the next number no file has yet.
    auto next = [this] {
        char name[32];
        for (;;) {
            std::snprintf(name, sizeof name, "Resim_%04d.bmp", CameraImageCounter);
            char low[40];
            std::snprintf(low, sizeof low, "Resim_low_%04d.bmp", CameraImageCounter);
            // With an error code, exists returns false on failure instead of throwing, so the
            // search also ends when the folder cannot be queried.
            std::error_code ec;
            if (!std::filesystem::exists(host_.logFolder / name, ec) &&
                !std::filesystem::exists(host_.logFolder / low, ec))
                return CameraImageCounter++;
            ++CameraImageCounter;
        }
    };
    char name[40];
    std::snprintf(name, sizeof name, "Resim_%04d.bmp", next());
    const std::filesystem::path whole = host_.logFolder / name;
    const QImage rgb = frame_.convertToFormat(QImage::Format_RGB888);
    FileWriteResult a = WriteWholeFile(whole, BmpBytes(rgb).toStdString());
    analysisPicture_ = rgb;
    AnalysisImage->setPixmap(QPixmap::fromImage(rgb));
    std::snprintf(name, sizeof name, "Resim_low_%04d.bmp", next());
    const std::filesystem::path reduced = host_.logFolder / name;
    // The reduced picture is always 320 by 240; a frame of other proportions is squeezed to fit.
    const QImage low = rgb.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FileWriteResult b = WriteWholeFile(reduced, BmpBytes(low).toStdString());
    if (!host_.showStatus) return;
    if (!a.ok || !b.ok)
        host_.showStatus(Text("NoForm", "ReadingMessages", 7) + QLatin1Char(' ') +
                         QString::fromStdString(host_.logFolder.string()));
    else
        host_.showStatus(
            toQString(FormatUiText(GetText(kCameraPictureSavedText), {whole.u16string(), reduced.u16string()})));
}

} // namespace zembrik
