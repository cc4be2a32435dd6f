/*
 * Carries a frame from the camera or a file to a queued read. A new frame is converted, shown and,
 * if no evaluation is running, copied for a worker thread that calls the engine; the outcome comes
 * back through the event queue, is split into fields and waits in the timer's queue, from which
 * the reading timer's tick takes it. CameraThread and frameBuffer_ tie this together: the buffer
 * is refilled only while no evaluation is pending. Widgets, queue and flags are touched on this
 * object's thread, and the worker just reads the pixels and its own copies.
 */
#include "reading/camera_reading.h"

#include "lists/catalogue_lists.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/refusal_texts.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/camera_frames.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/sitting_readers.h"
#include "platform/sound_player.h"
#include "reading/camera_counters.h"
#include "reading/camera_overlay.h"
#include "reading/camera_result_text.h"
#include "reading/key_capture.h"
#include "reading/read_gauge.h"
#include "reading/reading_dialogs.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <exception>

namespace zembrik {
namespace {

constexpr std::size_t kFrameBytes = 2'396'160;

QString Text(std::string_view form, std::string_view object, int number)
{
    return toQString(GetText(form, object, number));
}

// All entries 0 to last of a table (entry 0 even when the table is missing).
std::vector<QString> TableLines(std::string_view form, std::string_view object)
{
    std::vector<QString> lines;
    const int last = std::max(GetLastTextId(form, object), 0);
    for (int i = 0; i <= last; ++i) lines.push_back(Text(form, object, i));
    return lines;
}

// A reading that throws is logged with what it threw, and its outcome is a
// fault of its own. Runs on the worker thread.
template <typename Evaluate>
EvaluationOutcome GuardedEvaluation(const Evaluate& evaluate, const unsigned char* bgr, const std::vector<int>& types)
{
    // An exception that leaves a std::thread's function ends the program, so all of them stop
    // here.
    try {
        return evaluate(bgr, types);
    } catch (const std::exception& e) {
        qWarning("Camera reading failed: %s", e.what());
    } catch (...) {
        qWarning("Camera reading failed: unknown exception");
    }
    return EvaluationOutcome{kReadingFault, {}};
}

EvaluationOutcome EngineEvaluate(const unsigned char* bgr, const std::vector<int>& types)
{
    std::vector<FORM_TYPE> codes;
    const int known = KnownCardCode(types);
    // A known card code of 0 or more stands for the whole list: the engine then gets a count of 0
    // and no types.
    if (known < 0) {
        codes.reserve(types.size());
        for (int t : types) codes.push_back(static_cast<FORM_TYPE>(t));
    }
    std::vector<char> out(4096, '\0');
    EvaluationOutcome r;
    r.code = evaluate_zembrik_image(bgr, kEngineFrameWidth, kEngineFrameHeight, known, static_cast<int>(codes.size()),
                                    codes.data(), out.data(), static_cast<int>(out.size()));
    if (r.code == 0)
        r.text = out.data();
    else
        r.refusal = getZembrikRefusal();
    return r;
}

} // namespace

// The first tick just sets the start. Ticks at 100, 103 and 105 leave a count of 2, a sum of 5 and
// an average of 2.5 seconds.
void CameraReading::IntervalCounter::tick(long long now)
{
    if (previous > 0) {
        ++count;
        sum += now - previous;
        average = static_cast<double>(sum) / count;
    }
    previous = now;
}

CameraReading::CameraReading(const CameraReadingHost& host, QObject* parent)
    : QObject(parent), host_(host), timer_(Lists(), *this), camera_(new CameraSource(this)), frameBuffer_(kFrameBytes)
{
    clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    evaluate = EngineEvaluate;
    timer_.SuccReadCount = host_.succReadCount != nullptr ? *host_.succReadCount : 2;
    BuildScansControls();
    BuildAnalysisControls();
    connect(camera_, &CameraSource::frameArrived, this, &CameraReading::MainVideoViewDShowNewFrame);
    connect(camera_, &CameraSource::cameraLost, this, &CameraReading::CameraLost);
    if (host_.readScansTimer)
        connect(host_.readScansTimer, &QTimer::timeout, this, &CameraReading::ReadScansTimerTimer);
    if (host_.showVideoTimer)
        connect(host_.showVideoTimer, &QTimer::timeout, this, &CameraReading::ShowVideoTimerTimer);
    if (host_.readFromDiskTimer)
        connect(host_.readFromDiskTimer, &QTimer::timeout, this, &CameraReading::ReadFromDiskTimerTimer);
    if (host_.tabs)
        connect(host_.tabs, &QTabWidget::currentChanged, this, [this](int index) {
            if (replay_.on && !ReplayHolds()) StopReplay();
            if (host_.tabs->widget(index) == host_.scansPage) ScansTabShow();
        });
    counters_ = new CountersForm(host_.tabs != nullptr ? host_.tabs->window() : nullptr);
    connect(counters_, &CountersForm::closed, this, [this] { CountersShown = false; });
    DiscoverCameras();
}

CameraReading::~CameraReading()
{
    // The worker reads frameBuffer_ and posts to this object, so it must end before the members
    // go; destroying a joinable std::thread would also end the program. A result already posted is
    // dropped by Qt with its receiver.
    if (worker_.joinable()) worker_.join();
    // The camera engine may still hold nothing of ours: its frame buffer is
    // ours and outlives the worker.
}

void CameraReading::setStudentView(FrameSink* view)
{
    studentView_ = view;
    // This can clear StudentViewOpen but not set it: a view given while the flag is false stays
    // without frames until the flag is set.
    StudentViewOpen = view != nullptr && StudentViewOpen;
    StudentViewBtn->setVisible(view != nullptr);
}

void CameraReading::setKeyEditor(FrameSink* view, AnswerKeyFields* fields)
{
    keyView_ = view;
    keyFields_ = fields;
    // Either part counts as an open editor. Both pointers are kept as given, and the timer holds
    // the fields too, so the editor must be unset with nulls before it is destroyed.
    KeyEditorOpen = view != nullptr || fields != nullptr;
    if (!KeyEditorOpen) KeyReadingEnabled = false;
    timer_.keyFields = fields;
}

bool CameraReading::AnalysisActive() const
{
    return host_.tabs != nullptr && host_.tabs->currentWidget() == host_.analysisPage;
}

bool CameraReading::ScansOrAnalysisActive() const
{
    return host_.tabs != nullptr &&
           (host_.tabs->currentWidget() == host_.scansPage || host_.tabs->currentWidget() == host_.analysisPage);
}

// Takes a fresh picture of the selections at each call. The row ids are not copied into it: it
// points at rowIds_, which the next call clears and refills, so a context must not be kept beyond
// that.
ReadingContext CameraReading::Context()
{
    ReadingContext c;
    c.keyEditorOpen = KeyEditorOpen;
    c.keyReadingEnabled = KeyReadingEnabled;
    c.readingTabActive = ScansOrAnalysisActive();
    if (const CurrentSelections* s = host_.current) {
        c.school = s->CurrentSchool;
        c.catalogueExam = s->CurrentExam;
        c.catalogueInstance = s->CurrentInstance;
        c.ownExam = s->CurrentMyExam;
        c.ownInstance = s->CurrentMyInstance;
        c.sections = s->SectionChoice;
    }
    rowIds_.clear();
    if (host_.catalogue != nullptr)
        for (const ListRow& row : host_.catalogue->studentRows()) rowIds_.push_back(row.id);
    c.studentRowIds = &rowIds_;
    c.now = static_cast<std::uint32_t>(clock());
    return c;
}

Exam* CameraReading::LayoutExam() const
{
    if (host_.current == nullptr) return nullptr;
    return host_.current->CurrentMyExam != nullptr ? host_.current->CurrentMyExam : host_.current->CurrentExam;
}

void CameraReading::MainVideoViewDShowNewFrame(const QImage& picture)
{
    frame_ = ToEngineFrame(picture, RotateFrames);
    if (frame_.isNull()) return;
    const QPixmap shown = QPixmap::fromImage(frame_);
    MainVideoView->setPixmap(shown);
    if (StudentViewOpen && studentView_ != nullptr) studentView_->showFrame(frame_);
    if (AnalysisActive()) AnalysisView->setPixmap(shown);
    if (KeyEditorOpen && keyView_ != nullptr) keyView_->showFrame(frame_);
    StartCameraEvaluation();
}

void CameraReading::StartCameraEvaluation()
{
    // One evaluation at a time: a frame that arrives meanwhile has been shown and is not read.
    if (CameraThread && CameraThreadsRunning != 0) return;
    const bool keyMode = KeyEditorOpen && KeyReadingEnabled;
    if (!keyMode) {
        const ReadingBlock block = ReadingBlockOf(Context());
        // Frames keep coming: the status bar says it once.
        if (block == ReadingBlock::SchoolNeeded && !schoolAsked_ && host_.showStatus)
            host_.showStatus(toQString(GetText(kChooseSchoolFirstText)));
        // Cleared as soon as the block is a different one, so the request is shown again if the
        // school goes missing later.
        schoolAsked_ = block == ReadingBlock::SchoolNeeded;
        if (block != ReadingBlock::None || (host_.closing != nullptr && *host_.closing)) return;
    }
    if (frame_.isNull()) return;
    // The worker needs its own copy, since the next camera frame replaces frame_ while it may
    // still be reading.
    CopyEngineBytes(frame_, frameBuffer_.data());
    evaluatedFrame_ = frame_;
    if (keyMode) {
        candidates_ = KeyFormTypes(keyFields_ != nullptr ? keyFields_->EvalSelectItem() : 0);
    } else {
        // The whole list goes to the engine.
        const int count = host_.cameraFormTypeCount != nullptr ? std::clamp(*host_.cameraFormTypeCount, 0, 40) : 0;
        // The count was clamped to the array's 40 entries: 50 gives 40, and -1 gives an empty
        // list.
        candidates_.assign(host_.cameraFormTypes->begin(), host_.cameraFormTypes->begin() + count);
    }
    CameraThread = true;
    ++CameraThreadsRunning;
    // Noted at the start, because the replay may end or a new one begin before the result arrives;
    // HandleResult compares the serials.
    evaluatedReplay_ = fileFrame_ ? replay_.serial : 0;
    const long long started = clock();
    threadStarts.tick(started);
    if (host_.counters != nullptr) CountCameraThreadStart(*host_.counters, started);
    if (inline_) {
        CameraEvaluationDone(GuardedEvaluation(evaluate, frameBuffer_.data(), candidates_));
        return;
    }
    // The last outcome has been handled, so this waits just for the thread to finish. Assigning to
    // a std::thread that is still joinable would end the program.
    if (worker_.joinable()) worker_.join();
    const unsigned char* pixels = frameBuffer_.data();
    const std::vector<int> types = candidates_;
    auto run = evaluate;
    worker_ = std::thread([this, pixels, types, run] {
        const EvaluationOutcome outcome = GuardedEvaluation(run, pixels, types);
        // Queued to this object's thread, where the widgets and the timer's queue may be touched.
        QMetaObject::invokeMethod(
            this, [this, outcome] { CameraEvaluationDone(outcome); }, Qt::QueuedConnection);
    });
}

void CameraReading::CameraEvaluationDone(const EvaluationOutcome& outcome)
{
    // A call with no evaluation pending is ignored, so the running count is not lowered twice.
    if (!CameraThread) return;
    bool failed = outcome.code == kReadingFault;
    try {
        if (!failed && CountersShown) RefreshCounters();
        // With the exam editor open only key reading takes results.
        if (!failed && (!KeyEditorOpen || KeyReadingEnabled)) HandleResult(outcome);
    } catch (...) {
        failed = true;
    }
    if (failed && host_.showStatus) host_.showStatus(Text("NoForm", "Message", 32));
    // The guard is released whatever happened above.
    CameraThread = false;
    CameraThreadsRunning = std::max(CameraThreadsRunning - 1, 0);
    // Settings changed during the evaluation were held back; the engine gets them now that the
    // worker has left it.
    if (pushPending_) {
        pushPending_ = false;
        setAdjustmentInfoZembrik(Adjustments);
    }
}

void CameraReading::MarkResult(long long now)
{
    // Moves the start without counting: with a read at 10, a failed frame at 14 and a read at 15,
    // the interval added is 1, not 5.
    goodReads.previous = now;
    if (host_.counters != nullptr) MarkCameraResult(*host_.counters, now);
}

// An outcome of the current road goes one of three ways: no text leads to the siren check, text
// that cannot be used sounds the boing, and a usable read joins the timer's queue.
void CameraReading::HandleResult(const EvaluationOutcome& outcome)
{
    // A frame of a replay that has ended since reads for nothing.
    if (evaluatedReplay_ != 0 && (!replay_.on || evaluatedReplay_ != replay_.serial)) return;
    const std::string text = outcome.code == 0 ? outcome.text : std::string();
    const bool analysis = AnalysisActive();
    if (text.empty()) {
        MarkResult(clock());
        if (evaluatedReplay_ != 0) SayReplayRefused(outcome.refusal);
        if (analysis) {
            DrawCameraOverlay({});
            // The analysis tab says why the frame was refused.
            if (outcome.code != 0 && outcome.refusal != 0)
                RowResultsMemo->setPlainText(toQString(RefusalText(outcome.refusal, true)));
        }
        // Frames with other codes leave the count alone and a queued read resets it. With n = 2
        // the limit is 6, so the seventh such frame sounds the siren and counting starts anew.
        if (outcome.code == 8) ++RejectedFrameCount;
        const int n = host_.succReadCount != nullptr ? *host_.succReadCount : timer_.SuccReadCount;
        if (RejectedFrameCount > 3 * n) {
            PlaySirenSound();
            RejectedFrameCount = 0;
        }
        return;
    }
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    CameraResultFields f;
    const bool split = SplitCameraResult(text, f);
    // Key sheets skip the number; a student sheet needs every digit.
    if (!split || (!KeyEditorOpen && !f.numberValid)) {
        MarkResult(clock());
        PlayBoingSound();
        if (analysis) DrawCameraOverlay(shown);
        return;
    }
    if (analysis) DrawCameraOverlay(shown);
    CameraRead r;
    r.part = static_cast<unsigned char>(f.part);
    r.booklet = f.booklet;
    if (KeyEditorOpen) {
        r.answers = CameraKeyAnswers(f, keyFields_ != nullptr ? keyFields_->EvalSelectItem() : 0);
    } else {
        Exam* exam = LayoutExam();
        r.number = f.number;
        r.booklet = ClampBookletToExam(f.booklet, exam);
        r.answers = CameraSheetAnswers(exam, f);
        r.bdate = std::u16string(f.bdate.begin(), f.bdate.end());
        r.ecode = std::u16string(f.ecode.begin(), f.ecode.end());
        // The sitting is fixed at this moment, not when the timer takes the read; a replay keeps
        // the one from its press.
        r.sitting = evaluatedReplay_ != 0 ? replay_.sitting : ChosenSitting();
    }
    // The press's read was taken: its frames are only shown now.
    if (evaluatedReplay_ != 0 && replay_.taken) return;
    timer_.queue.push_back(std::move(r));
    RejectedFrameCount = 0;
    const long long read = clock();
    goodReads.tick(read);
    if (host_.counters != nullptr) CountCameraRead(*host_.counters, read);
}

// The outcome arrives as a queued call, so events must be processed here: sleeping alone would
// wait until the time is up. Other events run too, and a new frame may start the next evaluation
// during the wait. False means an evaluation was still pending.
bool CameraReading::waitForEvaluation(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (CameraThread && t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return !CameraThread;
}

void CameraReading::ReadScansTimerTimer()
{
    // Reads wait while a page build or an export reads the sittings; a later
    // tick takes them.
    if (SittingsBeingRead()) return;
    if (replay_.on && !ReplayHolds()) StopReplay();
    if (host_.succReadCount != nullptr) timer_.SuccReadCount = *host_.succReadCount;
    // Once a replay's sheet is taken, the equal reads still queued are dropped, and HandleResult
    // queues no more of them; otherwise one press could be stored again.
    if (timer_.ReadScansTimerTimer(Context()) && replay_.on) {
        replay_.taken = true;
        timer_.queue.clear();
    }
}

void CameraReading::DrawCameraOverlay(const QString& text)
{
    // Errors are caught here, so a failed drawing does not keep HandleResult from queueing the
    // read.
    try {
        analysisPicture_ = PaintCameraOverlay(EngineOverlayInput(text.isEmpty(), Adjustments.DebugMode != 0));
        AnalysisImage->setPixmap(QPixmap::fromImage(analysisPicture_));
        const QString memo = RowResultsMemo->toPlainText().remove(QLatin1Char('\n'));
        // If the new text begins with what the memo shows, memo and gauge stay as they are, so
        // repeated frames of a sheet do not reset the gauge. An empty memo is ruled out first,
        // because all strings start with the empty one.
        if (!memo.isEmpty() && text.startsWith(memo)) return;
        RowResultsMemo->clear();
        ReadVisual->setProgress(0);
        if (!text.isEmpty()) RowResultsMemo->setPlainText(text);
    } catch (...) {
        if (host_.showStatus) host_.showStatus(Text("NoForm", "Message", 32));
    }
}

// Feedback of the reading timer.

void CameraReading::SetGauge(bool green)
{
    ReadVisual->setForeColor(green ? QColor(0, 128, 0) : QColor(Qt::red));
    ReadVisual->setProgress(100);
}

void CameraReading::SetGaugeProgress(int progress) { ReadVisual->setProgress(progress); }

bool CameraReading::AskStoreBlankSheet()
{
    QWidget* parent = host_.tabs != nullptr ? host_.tabs->window() : nullptr;
    return AppDialogs().askYesNo(parent, Text("NoForm", "Message", 12), toQString(GetText(kQuestionCaptionText)));
}

void CameraReading::ShowStudentScoreRow(Exam* exam, Scan* sheet, int row)
{
    if (host_.catalogue != nullptr) host_.catalogue->ShowStudentScoreRow(exam, sheet, row);
}

void CameraReading::SelectAndSortByScore(int row)
{
    CatalogueLists* lists = host_.catalogue;
    if (lists == nullptr) return;
    // The row number belongs to the order shown now, so the cell is selected and its sheet passed
    // to the student view before the sort can move the rows.
    lists->StudentList1SelectCell(row);
    if (StudentViewOpen && studentSheet) studentSheet(lists->answerView());
    lists->SortSelect->setCurrentIndex(2);
    lists->OrderSelect->setCurrentIndex(1);
    lists->SortSelectChange();
}

void CameraReading::SheetAdded(ExamInstance* instance, bool ownExam, int studentId)
{
    if (host_.sheetAdded) host_.sheetAdded(instance, ownExam, studentId);
}

void CameraReading::ShowStatus(const std::u16string& text)
{
    if (host_.showStatus) host_.showStatus(toQString(text));
}

// Sounds and messages.

void CameraReading::PlaySound(const char* file) { AppSounds().play(host_.workFolder / "sounds" / file); }

void CameraReading::PlayBlipSound() { PlaySound("blip.wav"); }
void CameraReading::PlayDeekSound() { PlaySound("deek.wav"); }
void CameraReading::PlayBoingSound() { PlaySound("boing.wav"); }

void CameraReading::PlaySirenSound()
{
    ShowSirenMessage();
    PlaySound("siren.wav");
}

// The memo lives in the catalogue lists and takes the place of the result grid: without it nothing
// happens, and the grid is hidden when it shows.
void CameraReading::ShowMemo(const std::vector<QString>& lines, int pointSize, bool centred)
{
    QPlainTextEdit* memo = host_.catalogue != nullptr ? host_.catalogue->SectionMemo : nullptr;
    if (memo == nullptr) return;
    memo->clear();
    QFont f = memo->font();
    f.setPointSize(pointSize);
    memo->setFont(f);
    QStringList all;
    for (const QString& line : lines) all << line;
    memo->setPlainText(all.join(QLatin1Char('\n')));
    // Alignment belongs to the text blocks, so it is merged in after setPlainText has created
    // them, over a selection of the whole document.
    QTextCursor cursor(memo->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    cursor.mergeBlockFormat(format);
    if (host_.sectionResultGrid != nullptr) host_.sectionResultGrid->hide();
    memo->show();
}

void CameraReading::ShowSirenMessage() { ShowMemo(TableLines("mainWin", "SirenMemo"), 12, false); }
void CameraReading::ShowDeekMessage() { ShowMemo(TableLines("mainWin", "DeekMemo"), 18, true); }
void CameraReading::ShowReadGuidanceMessage() { ShowMemo(TableLines("mainWin", "ReadGuidanceMsg"), 18, true); }

void CameraReading::ShowSharedNumberMessage(int number)
{
    ShowMemo({QString(), toQString(FormatUiText(GetText(kSharedNumberText), {UiTextArg{std::int64_t{number}}}))}, 14,
             true);
}

void CameraReading::ShowReadStudentMessage(const Student& student, const Class& cls)
{
    // The values are passed by position: number, Name, Last and class name, the order the text's
    // placeholders must follow.
    const std::u16string line = FormatUiText(
        GetText("NoForm", "MemoMessage", 2),
        {UiTextArg{std::int64_t{student.ZembrikID}}, student.Name.str(), student.Last.str(), cls.ClassName.str()});
    ShowMemo({QString(), QString(), Text("NoForm", "MemoMessage", 0), QString(), Text("NoForm", "MemoMessage", 1),
              QString(), toQString(line), QString(), Text("NoForm", "MemoMessage", 3)},
             14, false);
}

} // namespace zembrik
