// Writes the report cards (plain with both result trees, and the national
// format's), the exam summary, the three comparison views, a topic and a
// subsection detail, the start and end of a school full report, and the
// Reports tab building the cards of 10,000 students behind its progress
// dialog as PNG pictures in the shipped languages:
// card_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "reports/report_page.h"
#include "reports/reports_tab.h"
#include "reports/score_list_kinds.h"

#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/full_reports.h"
#include "report_model/report_cards.h"

#include "datagen/datagen.h"
#include "model/current_selections.h"
#include "model/exam_links.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/settings_files.h"
#include "model/topic_maps.h"
#include "platform/style.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Draws the card and detail pages per language from one set of inputs. Each pass of main
// regenerates and scores Lists(), fills ReportInputs, and gives each built page to a fresh Shot,
// which places the frames in its own window; Save then grabs that window, several times if it is
// scrolled in between. BuildProgressShot must come last in a pass, because it replaces the
// contents of Lists() and so ends the life of the exams, students and classes that main has been
// pointing at.
void Save(QWidget* w, const std::filesystem::path& path)
{
    w->show();
    // Layout and painting arrive as queued events, and handling one may queue another, hence
    // several rounds before the grab.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// A report page in its own window together with the state its frames need. The spine points at the
// history and the pending flag beside it, so an object of this type must stay where it is while
// its frames are in use. The page is a child of the window and is deleted with it.
struct Shot {
    QWidget window;
    ReportPage* page = nullptr;
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;

    Shot(int w, int h)
    {
        window.resize(w, h);
        auto* layout = new QVBoxLayout(&window);
        page = new ReportPage(&window);
        layout->addWidget(page);
        spine.history = &history;
        spine.pending = &pending;
    }
    // The request records are released here, while the list that holds them still exists.
    ~Shot() { ClearReportHistory(history); }
    // Takes the page by value and moves its frames into the widget, so the caller's temporary is
    // used up.
    void place(StackedPage p) { PlaceReportFrames(page, std::move(p.frames), spine, 0); }
    // Brings the first frame of a class into view, or the last one on request, with 10 pixels of
    // space above it: a frame at 640 scrolls to 630. If no frame has that class, y stays at -1 and
    // the view does not move.
    void scrollTo(const char* className, bool last = false)
    {
        int y = -1;
        for (ReportFrame* f : page->frames())
            if (f->model().className == className) {
                y = f->model().y;
                if (!last) break;
            }
        if (y >= 0) page->verticalScrollBar()->setValue(y - 10);
    }
};

// The Reports tab building every card of the "bench" roll: a second into
// the build, the window with the progress dialog drawn where it stands.
void BuildProgressShot(const std::filesystem::path& file)
{
    // Discards the data of the calling pass; from here on the shared lists hold the bench roll.
    FreeDatabase(Lists());
    datagen::Generate(Lists(), {datagen::Preset::Bench, 24});
    ScoringContext context;
    context.lists = &Lists();
    Exam* exam = nullptr;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
        if (e->Info.utf8() == "Kapsamlı Deneme") exam = e;
    }
    bool pending = false;
    CurrentSelections current;
    current.CurrentExam = exam;
    current.CurrentInstance = exam->instances.head;
    AdjustmentInfo adjustments{};
    SetDefaultAdjustments(adjustments);
    QWidget window;
    window.resize(1100, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* tab = new QWidget(&window);
    layout->addWidget(tab);
    ReportsHost host;
    host.pending = &pending;
    host.current = &current;
    host.adjustments = &adjustments;
    host.tabPage = tab;
    host.userType = [] { return 8; };
    host.schoolIds = [] {
        std::vector<int> ids;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
        return ids;
    };
    ReportsController reports(host);
    reports.ApplyTexts();
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The student selector is 0, which leaves the choice to the spine's listed ids. These are
    // replaced after queuing and before the timer handler runs, with one entry for each sheet of
    // the first instance.
    QueueReport(reports.spine, [&](ReportRequest& r) {
        r.Kind = 3;
        r.ExamID = exam->EID;
        r.InstanceID = exam->instances.head->InstanceID;
        r.MyExamID = 0;
        r.StudentSel = 0;
    });
    reports.spine.listedIds.clear();
    for (const Scan* s = exam->instances.head->scans.head; s != nullptr; s = s->next)
        reports.spine.listedIds.push_back({s->SID, 0, 0});
    // Armed before the build, because the call below returns only when the build is over; the
    // picture is taken from events handled during it. A build that ends within the second leaves
    // no visible dialog, and then no file is written. The window as context object cancels the
    // call if the window goes first.
    QTimer::singleShot(1000, &window, [&window, file] {
        const auto* dialog = window.findChild<QProgressDialog*>();
        if (dialog == nullptr || !dialog->isVisible()) return;
        QImage picture = window.grab().toImage();
        QPainter painter(&picture);
        // The dialog is a window of its own and is missing from the grab of the main one, so it is
        // painted in at its relative place. With the dialog at (500, 400) and the window at (100,
        // 50) on the screen, it lands at (400, 350).
        painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                           const_cast<QProgressDialog*>(dialog)->grab());
        painter.end();
        picture.save(QString::fromStdString(file.string()));
    });
    reports.ReportTimerTimer();
    ResetReports(reports.spine);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: card_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        const std::string suffix = std::string("_") + lang + ".png";
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportCards, 24});
        CoefficientTables tables;
        // The coefficients have to be loaded before the evaluation loop, which hands them to the
        // scoring through the context.
        LoadNationalCoefficientFiles(db, tables);
        ScoringContext context;
        context.lists = &Lists();
        context.tables = &tables;
        Exam *twice = nullptr, *ygs = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            if (e->Info.utf8() == datagen::kReportExamInfo) twice = e;
            if (e->Info.utf8() == datagen::kCardYgsExamInfo) ygs = e;
        }
        ReportInputs in;
        in.lists = &Lists();
        in.selections.context.userType = 8;
        in.population.lists = &Lists();
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
        // One more than the number of classes, matching what the Reports tab's host is given in
        // the tests.
        in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        // Overrides the options just read, so that the cards carry both result trees.
        in.options.showSubsects = in.options.showSubjectAnalysis = 1;
        in.options.subsectTreeShowLevelStudents = 2;
        in.options.topicTreeShowLevelStudents = 2;
        in.options.topicTreeShowLevelOthers = 2;
        in.scoring = &context;
        // The exam is recorded in several places of the inputs, and they must agree. Switching
        // exams goes through this lambda so that none of them is left on the previous one.
        auto current = [&](Exam* exam) {
            in.selections.context.currentExam = exam;
            in.selections.exam = exam;
            in.selections.instance = exam->instances.head;
            in.population.exam = exam;
        };
        // The first sheet of this exam decides the student, and through the student the class and
        // school used in the pictures below.
        const Scan* first = twice->instances.head->scans.head;
        const Student* student = FindStudent(Lists(), first->SID);
        const Class* cls = FindClass(Lists(), student->CID);

        ReportRequest card{};
        card.StudentSel = student->SID;
        for (Exam* exam : {twice, ygs}) {
            current(exam);
            Shot shot(1100, 900);
            shot.place(BuildStudentCardReport(in, exam, exam->instances.head, false, card, 0));
            const std::string name = exam == twice ? "card" : "ygs_card";
            Save(&shot.window, out / (name + suffix));
            // Qt limits the value to the scroll range, so a shorter page simply stops at its end.
            shot.page->verticalScrollBar()->setValue(exam == twice ? 800 : 900);
            Save(&shot.window, out / std::string(name).append("_lower").append(suffix));
            shot.scrollTo(exam == twice ? "TShowSubsectResultsFrm" : "TShowTopicResultsFrm");
            Save(&shot.window, out / std::string(name).append("_trees").append(suffix));
        }
        current(twice);
        {
            Shot shot(900, 700);
            ReportRequest r{};
            r.StudentSel = student->SID;
            shot.place(BuildStudentExamSummaryReport(in, r));
            Save(&shot.window, out / ("exam_summary" + suffix));
        }
        // A zero leaves that level unfiltered: 0 and 0 compare everything, a school alone narrows
        // to that school, and both ids narrow to the class.
        struct View {
            const char* name;
            int school, cls;
        };
        for (const View& v : {View{"comparison_all", 0, 0}, View{"comparison_school", cls->ScID, 0},
                              View{"comparison_class", cls->ScID, cls->CID}}) {
            Shot shot(1300, 900);
            ReportRequest r{};
            r.SchoolSel = v.school;
            r.ClassSel = v.cls;
            shot.place(BuildComparisonReport(in, twice, twice->instances.head, r, 0));
            Save(&shot.window, out / (std::string(v.name) + suffix));
        }
        if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
        if (twice->sectionMap == nullptr) twice->sectionMap = BuildSubsectionMap(twice);
        for (TreeMapKind map : {TreeMapKind::Topics, TreeMapKind::Subsections}) {
            Shot shot(1000, 700);
            ReportRequest r{};
            r.SchoolSel = cls->ScID;
            r.ClassSel = cls->CID;
            r.OrderOption = 1;
            const ExamTreeMap* m = map == TreeMapKind::Topics ? twice->topicMap : twice->sectionMap;
            // The topic is the first child under the first root and the subsection is the second
            // root, so the generated exam needs at least those nodes.
            r.NodeID = map == TreeMapKind::Topics ? m->firstRoot->firstChild->ID : m->firstRoot->next->ID;
            shot.place(BuildDetailReport(in, map, twice, twice->instances.head, r, 0));
            Save(&shot.window,
                 out / (std::string(map == TreeMapKind::Topics ? "topic" : "subsection") + "_detail" + suffix));
        }
        {
            Shot shot(1100, 900);
            ReportRequest r{};
            r.Kind = 12;
            r.SchoolSel = cls->ScID;
            r.ClassSel = -1;
            r.StudentSel = -1;
            // The full report is built for another user type; the copy keeps that change out of
            // the shared inputs.
            ReportInputs full = in;
            full.selections.context.userType = 0;
            shot.place(BuildSchoolFullReport(full, twice, twice->instances.head, false, r));
            Save(&shot.window, out / ("school_full_start" + suffix));
            // Goes to the last student title block, which is where the final card of the report
            // begins.
            shot.scrollTo("TStReportsHdrFrm", true);
            Save(&shot.window, out / ("school_full_end" + suffix));
        }
        BuildProgressShot(out / ("card_page_building" + suffix));
    }
    FreeDatabase(Lists());
    return 0;
}
