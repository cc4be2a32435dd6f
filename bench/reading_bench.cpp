// The program's own work per camera frame, without the engine: turning a
// 1280 x 720 frame into the engine's 640 x 480 and showing it, taking the
// engine's result text apart, and one reading-timer event that stores a
// sheet in a class of 40 and rescores its row. Run on one core (taskset)
// for figures comparable to the goal; the CPU column is the whole
// process's, as Qt may scale a picture on helper threads.

#include "reading/camera_reading.h"

#include "lists/catalogue_lists.h"
#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/camera_frames.h"
#include "platform/dialogs.h"
#include "platform/sound_player.h"
#include "reading/camera_result_text.h"
#include "shell/main_win.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace zembrik;
namespace fs = std::filesystem;

// Made once at start-up, outside the timed loop, so BM_ParseResultText measures only the splitting
// and the answers, not the joining of this string.
const std::string kText = "n3101ABCDEABCDEbbbbbbbbnnnnnnnnnnnnnn" + std::string(28, ' ') + "01000o";

QImage Frame1280()
{
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(QColor(180, 180, 170));
    QPainter p(&picture);
    p.fillRect(QRect(300, 100, 680, 520), Qt::white);
    for (int i = 0; i < 40; ++i) p.fillRect(QRect(330 + i * 15, 130, 8, 8), Qt::black);
    return picture;
}

void BM_ConvertAndShow1280x720(benchmark::State& state)
{
    // The picture and the label are made before the loop, so a pass holds only the conversion, the
    // pixmap and its hand-over to the label.
    const QImage picture = Frame1280();
    QLabel view;
    view.setFixedSize(320, 240);
    view.setScaledContents(true);
    for (auto _ : state) {
        const QImage frame = ToEngineFrame(picture, true);
        view.setPixmap(QPixmap::fromImage(frame));
        // constBits gives the pixel pointer without detaching the image, so keeping the result
        // alive adds no copy to the figure.
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ConvertAndShow1280x720)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ParseResultText(benchmark::State& state)
{
    // This exam never joins Lists(), so it has to be freed by hand after the loop. Its one section
    // of ten questions is what CameraSheetAnswers works against.
    Exam* exam = NewExam();
    Section* s = NewSection();
    s->SectionID = 1;
    s->NumQS = 10;
    AppendSection(exam, s);
    for (auto _ : state) {
        // Fresh fields on each pass, so nothing from the pass before is left in them.
        CameraResultFields f;
        SplitCameraResult(kText, f);
        const std::u16string answers = CameraSheetAnswers(exam, f);
        benchmark::DoNotOptimize(answers.data());
    }
    FreeExam(exam);
}
BENCHMARK(BM_ParseResultText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A school with a class of 40 and a 10-question exam with one sitting.
void AddClassOf40()
{
    // The records are tied by their ids: the class and its students name school 1, the students
    // name class 1, and the exam shares the class's grade, 10.
    School* school = NewSchool();
    school->ScID = 1;
    AppendSchool(Lists(), school);
    Class* c = NewClass();
    c->CID = 1;
    c->GradeID = 10;
    c->ScID = 1;
    c->ClassName.assign(u"10-A");
    AppendClass(Lists(), c);
    for (int k = 0; k < 40; ++k) {
        Student* st = NewStudent();
        st->SID = k + 1;
        // The number is always the student id plus 100, so ids 1 to 40 get 101 to 140. The timer
        // benchmark counts on this when it makes up a read.
        st->ZembrikID = 101 + k;
        st->CID = 1;
        st->ScID = 1;
        AppendStudent(Lists(), st);
    }
    Exam* exam = NewExam();
    exam->EID = 1;
    exam->GradeID = 10;
    exam->Evaluation = 13;
    Section* s = NewSection();
    s->SectionID = 1;
    s->NumQS = 10;
    AppendSection(exam, s);
    AnswerKey* key = NewAnswerKey();
    // Set 1 is the booklet the timer benchmark's reads carry. Their last letter, A, differs from
    // this key's E, so nine of the ten answers match.
    key->Set = 1;
    key->Len = 10;
    key->Answers.assign(u"ABCDEABCDE");
    AppendAnswerKey(exam, key);
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    AppendExamInstance(exam, instance);
    AppendExam(Lists(), exam);
}

void BM_TimerEventStoresASheet(benchmark::State& state)
{
    // A run that was cut short may have left its folder behind; each run starts from an empty one.
    const fs::path work = fs::temp_directory_path() / "zembrik_reading_bench";
    fs::remove_all(work);
    fs::create_directories(work);
    // Declared outside the window's block so that both outlive the window, and set before the
    // window is built.
    ScriptedDialogs dialogs;
    ScriptedSoundPlayer sounds;
    SetAppDialogs(&dialogs);
    SetAppSounds(&sounds);
    FreeDatabase(Lists());
    AddClassOf40();
    {
        // The inner block destroys the window before the lists are freed and the dialogs and
        // sounds are unset below.
        MainWin main(work);
        User u{};
        u.UserID = 1;
        u.UserType = 8;
        main.FillListsAfterLogin(u, nullptr);
        CatalogueLists& l = main.catalogueLists();
        // The order matters: the school is chosen first, then the exam row, and only then is the
        // current instance read from the window's state.
        l.SchoolSelect->setCurrentIndex(1);
        l.SchoolSelectChange();
        l.ExamListGridSelectCell(1);
        main.tabs()->setCurrentWidget(main.tabs()->findChild<QWidget*>(QStringLiteral("ScansTab")));
        main.state.SuccReadCount = 1;
        CameraReading& reading = main.cameraReading();
        ExamInstance* instance = main.state.current.CurrentInstance;
        // After SkipWithError the loop below runs no pass, so a null instance is not used there.
        // Code after the loop still runs, which is why it tests the pointer again.
        if (instance == nullptr || l.studentRows().size() != 40) state.SkipWithError("the class is not listed");
        int k = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Goes round the class: k = 0 gives 1, k = 39 gives 40 and k = 40 gives 1 again.
            const int sid = k % 40 + 1;
            // From the second round on the student already has a sheet. It is taken out untimed,
            // so each event meets a student without one.
            if (Scan* old = FindScan(instance, sid)) RemoveScan(instance, old);
            CameraRead r;
            r.number = 100 + sid;
            r.booklet = 1;
            r.answers = u"ABCDEABCDA";
            reading.readingTimer().debounce.IdenticalReadCount = 1;
            reading.readingTimer().queue.push_back(r);
            sounds.finish();
            ++k;
            // All the preparation above is left out of the figure; only the timer event is timed.
            state.ResumeTiming();
            reading.ReadScansTimerTimer();
        }
        // Each pass removes at most the sheet it is about to store again, so an empty list here
        // means that the events stored nothing.
        if (instance != nullptr && instance->scans.count == 0) state.SkipWithError("nothing was stored");
    }
    FreeDatabase(Lists());
    SetAppDialogs(nullptr);
    SetAppSounds(nullptr);
    fs::remove_all(work);
}
BENCHMARK(BM_TimerEventStoresASheet)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is made, as that is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
