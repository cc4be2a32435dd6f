#pragma once
// Camera reading in the main window: frames from the camera or a picture on
// disk are shown and, one at a time, read by the camera engine on a worker;
// the results queue up for the reading timer, which stores the sheets. Also
// the camera controls of the scans and settings tabs, the sound cues and the
// reading messages, and the camera side of the reading adjustments.

#include "lists/answer_view.h"
#include "model/current_selections.h"
#include "model/store_status.h"
#include "model/usage_statistics.h"
#include "platform/frame_sink.h"
#include "reading/camera_discovery.h"
#include "reading/reading_timer.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class QWidget;

namespace zembrik {

class CameraSource;
class CatalogueLists;
class CountersForm;
class ReadGauge;
class ScanBySectsForm;
class VideoDeviceSource;

// Said when an own exam's sheet is held up with no school chosen.
inline constexpr UiTextRef kChooseSchoolFirstText{"NoForm", "Message", 28};
// Said when listed pupils of two schools carry the read number.
inline constexpr UiTextRef kSharedNumberText{"NoForm", "ReadingNoticeTexts", 0, "d"};
// Shown while a picture from disk is read instead of the camera (its name).
inline constexpr UiTextRef kReadingFromFileText{"NoForm", "ReadingMessages", 8, "s"};
// "Save picture to disk": no picture yet, or the two files written.
inline constexpr UiTextRef kNoCameraPictureText{"NoForm", "CameraPictureTexts", 0};
inline constexpr UiTextRef kCameraPictureSavedText{"NoForm", "CameraPictureTexts", 1, "ss"};
// A picture from disk the chosen sitting reads nothing from: its name, the
// reason, the cards the sitting reads.
inline constexpr UiTextRef kPictureNotForSittingText{"NoForm", "CameraPictureTexts", 2, "sss"};

struct CameraReadingHost {
    CurrentSelections* current = nullptr;
    const std::array<int, 40>* cameraFormTypes = nullptr;
    const int* cameraFormTypeCount = nullptr;
    const bool* closing = nullptr;
    bool* videoRunning = nullptr;
    int* succReadCount = nullptr;
    std::filesystem::path workFolder, dbFolder, logFolder;
    QTabWidget* tabs = nullptr;
    QWidget* scansPage = nullptr;
    QWidget* analysisPage = nullptr;
    QWidget* sectionResultGrid = nullptr;
    CatalogueLists* catalogue = nullptr;
    QTimer* readScansTimer = nullptr;
    QTimer* showVideoTimer = nullptr;
    QTimer* readFromDiskTimer = nullptr;
    std::function<void(const QString&)> showStatus;
    // A new sheet was stored in `instance` (of an own exam or not): its list
    // shows the sheet count and enables the export and upload commands.
    std::function<void(ExamInstance* instance, bool ownExam, int studentId)> sheetAdded;
    // The machine's cameras; null: Qt Multimedia's.
    const VideoDeviceSource* devices = nullptr;
    // The usage statistics' counters; null: not counted.
    ReadingCounters* counters = nullptr;
};

struct EvaluationOutcome {
    int code = 7;
    std::string text;
    // Why a frame gave no text (the engine's SCAN_UNREAD_ reasons); 0 for a read frame.
    int refusal = 0;
};
// The code of a reading that threw: a fault, not a frame with nothing read.
inline constexpr int kReadingFault = -1;

class CameraReading : public QObject, private ReadingFeedback {
    Q_OBJECT
public:
    CameraReading(const CameraReadingHost& host, QObject* parent = nullptr);
    ~CameraReading() override;

    // Camera state.
    int CameraIndex = -1;
    CameraDiscovery discovery;
    bool RotateFrames = false;
    bool StudentViewOpen = false;
    bool KeyEditorOpen = false;
    bool KeyReadingEnabled = false;
    bool CountersShown = false;
    int RejectedFrameCount = 0;
    int CameraThreadsRunning = 0;
    bool CameraThread = false;
    int CameraImageCounter = 0;

    // Counters of thread starts and good reads, in whole seconds.
    struct IntervalCounter {
        long long previous = 0;
        int count = 0;
        long long sum = 0;
        double average = 0;
        void tick(long long now);
    };
    IntervalCounter threadStarts, goodReads;
    // The clock in whole seconds; tests replace it.
    std::function<long long()> clock;

    ReadingTimer& readingTimer() { return timer_; }
    CameraSource& camera() const { return *camera_; }
    const QImage& currentFrame() const { return frame_; }
    const QImage& analysisPicture() const { return analysisPicture_; }
    // The candidate form types the last evaluation was given.
    const std::vector<int>& lastCandidates() const { return candidates_; }
    // The last frame handed to the engine (640 x 480).
    const QImage& lastEvaluatedFrame() const { return evaluatedFrame_; }

    // The open student view and exam editor (null when closed). The student
    // view button shows only once a student view exists.
    void setStudentView(FrameSink* view);
    // Writes a stored sheet, as the lists show it, into the open student view.
    std::function<void(const AnswerViewContent&)> studentSheet;
    void setKeyEditor(FrameSink* view, AnswerKeyFields* fields);
    // Runs the engine in the caller's thread instead of a worker (tests and
    // benchmarks: each frame is then read at once).
    void setEvaluateInline(bool on) { inline_ = on; }
    // Replaces the engine call (benchmarks measure the program's own work).
    std::function<EvaluationOutcome(const unsigned char* bgr, const std::vector<int>& types)> evaluate;
    // Waits until no evaluation runs and its result was handled.
    bool waitForEvaluation(int milliseconds);

    // The road.
    void MainVideoViewDShowNewFrame(const QImage& picture);
    void StartCameraEvaluation();
    void CameraEvaluationDone(const EvaluationOutcome& outcome);
    void ReadScansTimerTimer();
    void DrawCameraOverlay(const QString& text);
    ReadingContext Context();

    // Controls.
    void ScansTabShow();
    void ShowVideoTimerTimer();
    void DiscoverCameras();
    void AvailableCamerasChange(int item);
    void CameraLost();
    void RestartCamerasClick();
    void StopCamBtnClick();
    void CamAdjustBtnClick();
    void ImageRotateChkClick();
    void StudentViewBtnClick();
    void ReadPictBtnClick();
    void ReadFromDiskTimerTimer();
    // A picture from disk is being read for the sitting chosen at its press.
    bool replaying() const { return replay_.on; }
    void ShowCameraState();
    void CountersBtnClick();
    void ScanBySectsBtnClick();
    void RefreshCounters();

    // Adjustments, camera side.
    void MinimumDeltaChange(int position);
    void MinThMultChange(int position);
    void SuccClick(int n);
    void SaveAdjustBtnClick();
    void ResetAdjBtnClick();
    void CaptureBtnClick();
    // Hands the settings to the camera engine, after the running evaluation.
    void PushAdjustments();

    // Sounds and messages.
    void PlayBlipSound() override;
    void PlayDeekSound() override;
    void PlayBoingSound();
    void PlaySirenSound();
    void ShowSirenMessage();
    void ShowReadStudentMessage(const Student& student, const Class& cls) override;
    void ShowDeekMessage() override;
    void ShowSharedNumberMessage(int number) override;
    void ShowReadGuidanceMessage() override;

    void ApplyTexts();

    QLabel *MainVideoView = nullptr, *AnalysisView = nullptr, *AnalysisImage = nullptr, *ZembrikNotConnected = nullptr,
           *LowestBrightnessLabel = nullptr, *LowestThMultLbl = nullptr, *ReadFromDiskLbl = nullptr;
    QPlainTextEdit* RowResultsMemo = nullptr;
    ReadGauge* ReadVisual = nullptr;
    QComboBox* AvailableCameras = nullptr;
    QPushButton *RestartCameras = nullptr, *StopCamBtn = nullptr, *CamAdjustBtn = nullptr, *StudentViewBtn = nullptr,
                *ReadPictBtn = nullptr, *CaptureBtn = nullptr, *SaveAdjustBtn = nullptr, *ResetAdjBtn = nullptr,
                *CountersBtn = nullptr, *ScanBySectsBtn = nullptr;
    QCheckBox *ImageRotateChk = nullptr, *AlgorithmSwitch = nullptr;
    QSlider *MinimumDelta = nullptr, *MinThMult = nullptr;
    QRadioButton *Succ1 = nullptr, *Succ2 = nullptr, *Succ3 = nullptr;
    CountersForm* countersForm() const { return counters_; }
    ScanBySectsForm* sectionDialog() const { return sections_; }
    // The file chosen for the replay.
    QString ImageFileOpen;

private:
    // A result that stored nothing: both good-read clocks restart at `now`.
    void MarkResult(long long now);
    void BuildScansControls();
    void BuildAnalysisControls();
    void StopCamera();
    bool AnalysisActive() const;
    bool ScansOrAnalysisActive() const;
    Exam* LayoutExam() const;
    void PlaySound(const char* file);
    void ShowMemo(const std::vector<QString>& lines, int pointSize, bool centred);
    void HandleResult(const EvaluationOutcome& outcome);
    void SetMarks(int succ);
    // The sitting a read is stored in now.
    ExamInstance* ChosenSitting() const;
    // One press reads the picture once, for the sitting chosen at the press:
    // the replay gives the reading timer the equal reads it confirms, and
    // once one is taken its frames are only shown. It ends when another
    // sitting or school is chosen or the reading tabs are left; its reads
    // still waiting are dropped.
    bool ReplayHolds() const;
    void StopReplay();
    void ShowFileFrame(const QImage& picture);
    void NameReplayFile();
    // The press's picture read nothing: the status bar says why, once.
    void SayReplayRefused(int refusal);

    // ReadingFeedback.
    void SetGauge(bool green) override;
    void SetGaugeProgress(int progress) override;
    bool AskStoreBlankSheet() override;
    void ShowStudentScoreRow(Exam* exam, Scan* sheet, int row) override;
    void SelectAndSortByScore(int row) override;
    void SheetAdded(ExamInstance* instance, bool ownExam, int studentId) override;
    void ShowStatus(const std::u16string& text) override;

    CameraReadingHost host_;
    ReadingTimer timer_;
    CameraSource* camera_ = nullptr;
    QImage frame_;
    QImage evaluatedFrame_;
    QImage analysisPicture_;
    std::vector<unsigned char> frameBuffer_;
    std::vector<int> candidates_;
    std::vector<int> rowIds_;
    std::vector<QByteArray> deviceIds_;
    std::thread worker_;
    struct DiskReplay {
        bool on = false;
        bool taken = false;
        // Why its frames read nothing was said.
        bool refusalSaid = false;
        int serial = 0;
        const ExamInstance* sitting = nullptr;
        const School* school = nullptr;
    } replay_;
    // The replay whose frame is being read (0: a camera frame), and whether
    // the frame being shown comes from the file.
    int evaluatedReplay_ = 0;
    bool fileFrame_ = false;
    bool inline_ = false;
    bool pushPending_ = false;
    // The status bar asks for a school until one is chosen.
    bool schoolAsked_ = false;
    FrameSink* studentView_ = nullptr;
    FrameSink* keyView_ = nullptr;
    AnswerKeyFields* keyFields_ = nullptr;
    CountersForm* counters_ = nullptr;
    ScanBySectsForm* sections_ = nullptr;
};

} // namespace zembrik
