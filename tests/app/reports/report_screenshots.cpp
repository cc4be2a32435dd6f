// Writes the Reports tab (catalogue and a select page), the report options
// dialog, two report cards, and a school full report of 1,500 students
// while it builds (the screen with the pointer, under X) and scrolled by
// keys, as PNG pictures in the shipped languages:
// report_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "report_model/report_frames.h"
#include "report_model/student_card.h"
#include "reports/report_opt_form.h"
#include "reports/reports_tab.h"
#include "screen_grab.h"

#include "datagen/datagen.h"
#include "lists/catalogue_lists.h"
#include "model/language_file.h"
#include "model/roster_records.h"
#include "platform/dialogs.h"
#include "platform/style.h"
#include "scoring/instance_evaluation.h"
#include "shell/main_win.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace zembrik;

namespace {

// The widget must be shown and its events run before the grab: layout and paint requests are
// posted, and one round can post more, hence five. The grab renders the widget itself rather than
// the screen, so the pointer and other windows are not in the picture.
void Save(QWidget* w, const std::filesystem::path& path)
{
    w->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// Empties the shared lists, fills them from the preset and scores every instance, then returns the
// last exam in list order, or null when there is none. Callers use the result unchecked, so a
// preset has to yield at least one exam. Exam, student and scan pointers from an earlier call must
// not be used after this one.
Exam* GenerateAndScore(datagen::Preset preset, ScoringContext& context)
{
    FreeDatabase(Lists());
    datagen::Generate(Lists(), {preset, 24});
    context.lists = &Lists();
    Exam* last = nullptr;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        // Earlier exams are scored too, since a student's card also draws on results from exams
        // before the returned one.
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
        last = e;
    }
    return last;
}

// sendEvent delivers at once and leaves ownership with the caller, so the events can live on the
// stack and the page has handled the key when this returns.
void Key(QWidget* w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The school full report of the benchmark's 1,500 students through the
// Reports tab: the screen twice while it builds, then the page after Page
// Down and after End.
void ShootLargeFullReport(const std::filesystem::path& out, const std::string& suffix)
{
    ScoringContext context;
    Exam* exam = GenerateAndScore(datagen::Preset::ReportFullBench, context);
    MainWin main{std::filesystem::path{}};
    main.resize(1180, 760);
    // The screen grab below cuts out the window's rectangle, so the window is put at the screen's
    // corner first.
    main.move(0, 0);
    User user{};
    user.UserType = 8;
    main.loggedInUser = &user;
    main.FillListsAfterLogin(user, nullptr);
    main.ApplyTexts();
    CatalogueLists& lists = main.catalogueLists();
    // Grid rows are one ahead of the list index: the exam at index 2 is picked as row 3. The exam
    // is picked before its instance.
    for (std::size_t r = 0; r < lists.examRows().size(); ++r)
        if (lists.examRows()[r].id == exam->EID) lists.ExamListGridSelectCell(static_cast<int>(r) + 1);
    lists.InstanceListGridSelectCell(1);
    QWidget* reportsTab = main.tabs()->findChild<QWidget*>(QStringLiteral("ReportsTab"));
    main.tabs()->setCurrentWidget(reportsTab);
    // The timer's handler is called directly, so pending report work is done here and not at some
    // later tick.
    main.reports().ReportTimerTimer();
    main.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    ReportPage* page = main.reports().ItemAnalysisReport;
    // Mapping to screen coordinates needs the window shown and placed, hence the event rounds
    // before it. The pointer rests on the page so that the grabs show it there.
    QCursor::setPos(page->mapToGlobal(page->rect().center()));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    // Read here and copied into the thread, because widgets may be used from the GUI thread alone.
    const QRect region = main.frameGeometry();
    const School* school = Lists().Schools.head;
    main.reports().ReportTimerTimer(); // what showing the tab asked for
    // The request is filled in by the callback. With a school chosen and -1 for class and student,
    // it covers the whole school.
    const bool queued = QueueReport(main.reports().spine, [&](ReportRequest& r) {
        r.Kind = 12;
        r.ExamID = exam->EID;
        r.InstanceID = exam->instances.head->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.SchoolSel = school->ScID;
        r.ClassSel = -1;
        r.StudentSel = -1;
    });
    if (!queued) {
        std::fprintf(stderr, "the full report was not queued\n");
        return;
    }
    // The build blocks this thread, so the pictures of it have to come from another one, started
    // beforehand. Its captures are copies.
    std::thread grabber([region, out, suffix] {
        for (int at : {500, 2000}) {
            // Sleeps add up: 500 ms, then 1500 more, puts the second shot about 2000 ms after the
            // start, plus the time the first took to grab and save.
            std::this_thread::sleep_for(std::chrono::milliseconds(at == 500 ? 500 : 1500));
            const QImage shot = GrabScreenWithPointer(region);
            if (!shot.isNull())
                shot.save(QString::fromStdString((out / ("full_report_busy_" + std::to_string(at) + suffix)).string()));
        }
    });
    const auto started = std::chrono::steady_clock::now();
    // The queued report is built inside this call, so the clock around it measures the build.
    main.reports().ReportTimerTimer();
    const auto took = std::chrono::steady_clock::now() - started;
    // Joined after the time is taken, so waiting for the second shot is not counted, and before
    // the window is scrolled, so both shots precede that.
    grabber.join();
    std::printf("full report of %d students built and placed in %lld ms (%zu frames)\n",
                exam->instances.head->scans.count,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                page->frames().size());
    page->setFocus();
    Save(&main, out / ("full_report_built" + suffix));
    Key(page, Qt::Key_PageDown);
    Key(page, Qt::Key_PageDown);
    Save(&main, out / ("full_report_pagedown" + suffix));
    Key(page, Qt::Key_End);
    Save(&main, out / ("full_report_end" + suffix));
    std::printf("page %d px high, scrolled to %d of %d\n", page->pageSize().height(),
                page->verticalScrollBar()->value(), page->verticalScrollBar()->maximum());
    // The last card's title block, for comparison with the very end.
    for (auto it = page->frames().rbegin(); it != page->frames().rend(); ++it)
        if ((*it)->model().className == "TStReportsHdrFrm") {
            // Walking from the back makes the first match the last title block. A frame's y serves
            // directly as the scroll value, and the scroll bar limits it to its maximum.
            page->verticalScrollBar()->setValue((*it)->model().y);
            break;
        }
    Save(&main, out / ("full_report_last_card" + suffix));
    main.hide();
    // The user was declared after the window and is destroyed before it, so the window must not
    // keep the pointer.
    main.loggedInUser = nullptr;
}

} // namespace

// Returns 2 for a wrong argument count, 1 when a language file fails to load and 0 at the end.
// Each language regenerates all its data and windows.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: report_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    for (const char* lang : {"tr", "en"}) {
        // Loaded before any window of this round is made, so their texts come out in this
        // language.
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        const std::string suffix = std::string("_") + lang + ".png";
        ScoringContext context;
        Exam* exam = GenerateAndScore(datagen::Preset::Reports, context);
        {
            // The inner block destroys this window before the next data set replaces the lists it
            // shows.
            MainWin main{std::filesystem::path{}};
            main.resize(1180, 760);
            User user{};
            user.UserType = 8;
            main.loggedInUser = &user;
            main.FillListsAfterLogin(user, nullptr);
            main.ApplyTexts();
            CatalogueLists& lists = main.catalogueLists();
            for (std::size_t r = 0; r < lists.examRows().size(); ++r)
                if (lists.examRows()[r].id == exam->EID) lists.ExamListGridSelectCell(static_cast<int>(r) + 1);
            lists.InstanceListGridSelectCell(1);
            QWidget* reportsTab = main.tabs()->findChild<QWidget*>(QStringLiteral("ReportsTab"));
            main.tabs()->setCurrentWidget(reportsTab);
            main.reports().ReportTimerTimer();
            Save(&main, out / ("reports_catalogue" + suffix));
            // The loop goes on over the same frames after the click; the page the click asks for
            // is put up by the timer call that follows.
            for (ReportFrame* f : main.reports().ItemAnalysisReport->frames())
                if (f->model().objectName == "R_93") f->clickLink("ReportNameText");
            main.reports().ReportTimerTimer();
            const auto& rows = main.reports().ItemAnalysisReport->frames();
            // Ticks at most three frames, indexes 3 to 5; a page of five frames gets 3 and 4
            // ticked.
            for (std::size_t i = 3; i < rows.size() && i < 6; ++i) rows[i]->setChecked("SelectedBox", true);
            Save(&main, out / ("reports_select_page" + suffix));
            ReportOptForm* options = main.reports().ReportOptions;
            options->show();
            options->GraphicsStOnly->setChecked(true);
            Save(options, out / ("report_options" + suffix));
            options->hide();
            main.hide();
            main.loggedInUser = nullptr;
        }

        // Two cards of the benchmark's page, as the student report stacks them.
        Exam* benchExam = GenerateAndScore(datagen::Preset::ReportBench, context);
        ExamInstance* instance = benchExam->instances.head;
        QWidget window;
        window.resize(1040, 900);
        auto* layout = new QVBoxLayout(&window);
        auto* page = new ReportPage(&window);
        layout->addWidget(page);
        int top = 0, placed = 0;
        // A scan without a student or an evaluation is passed over and does not count towards the
        // two cards.
        for (Scan* s = instance->scans.head; s != nullptr && placed < 2; s = s->next) {
            const Student* st = FindStudent(Lists(), s->SID);
            const Eval* eval = FindEval(instance, s->SID);
            if (st == nullptr || eval == nullptr) continue;
            ReportTitleInfo info;
            info.id = st->SID;
            info.examName = benchExam->Info.str();
            const School* school = FindSchool(Lists(), st->ScID);
            const Class* cls = FindClass(Lists(), st->CID);
            info.schoolClass = (school ? school->Name.str() : u"") + u" / " + (cls ? cls->ClassName.str() : u"");
            info.teacher = u"-";
            info.date = instance->ITS.str();
            info.studentName = st->Name.str() + u" " + st->Last.str();
            // Pads to four digits, 37 giving "0037"; the buffer holds at most seven characters and
            // the terminator.
            char number[8];
            std::snprintf(number, sizeof number, "%04d", st->ZembrikID);
            info.studentNumber = QString::fromLatin1(number).toStdU16String();
            // Set 1 gives A and 2 gives B; zero or less is raised to 1 and also gives A.
            info.booklet = static_cast<char16_t>(u'A' + std::max(s->Set, 1) - 1);
            // top is where the next frame starts: a block 100 px high placed at 0 puts the card at
            // 100. After the card, 50 px more separate the students.
            top += page->addFrame(FillStReportsHdrFrm(top, 0, info, {8, benchExam}))->pageGeometry().height();
            StudentExamResults results;
            const int count = CollectStudentExamResults(st, results, benchExam->Evaluation, Lists(), context);
            top += page->addFrame(FillStudentCard(top, 0, eval, s, st, instance, benchExam, false, {1, 1, 1, 1, 8},
                                                  {&results, count}))
                       ->pageGeometry()
                       .height() +
                   50;
            ++placed;
        }
        Save(&window, out / ("report_card_top" + suffix));
        window.resize(1040, 1200);
        page->verticalScrollBar()->setValue(1000);
        Save(&window, out / ("report_card_bottom" + suffix));
        // top now includes the gap after the second card, so 3000 scrolls to 1900, near the page's
        // end; a negative result is held at the scroll bar's minimum.
        page->verticalScrollBar()->setValue(top - 1100);
        Save(&window, out / ("report_card_second" + suffix));
        // Comes last in the round because it replaces the data that benchExam and instance point
        // into.
        ShootLargeFullReport(out, suffix);
    }
    FreeDatabase(Lists());
    // Unregistered while the object still exists, as it is destroyed when main returns.
    SetAppDialogs(nullptr);
    return 0;
}
