// Writes the score lists (class, school, institution) and every result tree
// frame at depth 0 and after a node is expanded by hand, as PNG pictures in
// the shipped languages: score_list_screenshots DATA_DB_FOLDER OUT_FOLDER.
// With a third argument "reports": only the class score list of 10A in the
// reports' fixtures' "Rapor Denemesi" (open-ended credits beside the nets).

#include "reports/report_page.h"
#include "reports/result_tree_view.h"
#include "reports/score_list_kinds.h"

#include "report_model/ygs_lists.h"

#include "datagen/datagen.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "platform/style.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <string_view>

using namespace zembrik;

namespace {

// Shows the widget and runs the event loop five times before grabbing it, so that layout,
// polishing and queued paints are done by then. Without those rounds the picture could catch a
// page whose frames are not yet in their final places. The file type follows from the path's
// extension, here .png.
void Save(QWidget* w, const std::filesystem::path& path)
{
    w->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// A window with one report page, plus the history, the pending flag and the spine that placing
// frames needs. One Shot serves one page, so scroll position and history do not carry over from
// one picture set to the next.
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
        // The window is the page's parent and deletes it, so the raw pointer needs no cleanup
        // here.
        page = new ReportPage(&window);
        layout->addWidget(page);
        // The spine keeps addresses of this object's own members, so it can be used as long as the
        // Shot lives and no longer.
        spine.history = &history;
        spine.pending = &pending;
    }
    // Runs before the members are destroyed, so the history list still exists when its requests
    // are cleared.
    ~Shot() { ClearReportHistory(history); }
    int place(std::vector<PageFrame> frames) { return PlaceReportFrames(page, std::move(frames), spine, 0); }
    // Scrolls so the frame of that class is at the top.
    void scrollTo(const char* className)
    {
        for (ReportFrame* f : page->frames())
            if (f->model().className == className) {
                // Leaves 10 pixels above the frame in view. The scroll bar clamps the value to its
                // range, so a frame near the end of a short page may stay lower than the top. The
                // first frame of the class wins, and with no match the page stays where it is.
                page->verticalScrollBar()->setValue(f->model().y - 10);
                return;
            }
    }
};

// Builds the fixture, scores it and pictures one class list, once per language. Returns 1 as soon
// as a language file, the exam or class 10A cannot be found, and 0 after both pictures.
int ReportClassList(const std::filesystem::path& db, const std::filesystem::path& out)
{
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        // The data is rebuilt in each round, which makes the exam and class pointers of the round
        // before invalid. That is why both are looked up again below.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::Reports});
        ScoringContext context;
        context.lists = &Lists();
        Exam* exam = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kReportExamInfo) exam = e;
        const Class* cls = nullptr;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->ClassName.utf8() == "10A") cls = c;
        if (exam == nullptr || cls == nullptr) return 1;
        // The sheets are scored before the page is built, because the page is built from this same
        // instance.
        EvaluateExamInstance(exam, exam->instances.head, 0, context);
        ScoreListInputs in;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = exam->instances.head;
        in.userType = 8;
        in.population.lists = &Lists();
        in.population.exam = exam;
        // The comparison population takes in the ids of all schools in the lists, not just the
        // school of 10A.
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        ReportRequest request{};
        request.Kind = 4;
        request.ClassSel = cls->CID;
        Shot shot(1500, 1000);
        shot.place(BuildClassScoresPage(in, request, 0));
        shot.scrollTo("TScoresHeaderFrame");
        Save(&shot.window, out / (std::string("report_10A_class_scores_") + lang + ".png"));
    }
    return 0;
}

} // namespace

// Exit codes: 2 for wrong arguments, 1 when a language file cannot be loaded or the "reports"
// fixture lacks its exam or class, 0 when the run reaches its end.
int main(int argc, char** argv)
{
    // The count includes the program's own name, so two folders make 3 and the optional word makes
    // 4. A fourth argument other than "reports" is refused.
    if (argc != 3 && !(argc == 4 && std::string_view(argv[3]) == "reports")) {
        std::fprintf(stderr, "usage: score_list_screenshots DATA_DB_FOLDER OUT_FOLDER [reports]\n");
        return 2;
    }
    // Must exist before the first widget is made; each Shot below creates a QWidget.
    QApplication app(argc, argv);
    applySilverStyle(app);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    if (argc == 4) return ReportClassList(db, out);
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        const std::string suffix = std::string("_") + lang + ".png";
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportTrees, 24});
        ScoringContext context;
        context.lists = &Lists();
        Exam* exam = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            // Instances of all exams are scored, not just those of the pictured exam, which is
            // remembered by its info text in the same pass.
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            if (e->Info.utf8() == datagen::kTreeExamInfo) exam = e;
        }
        ExamInstance* instance = exam->instances.head;
        ScoreListInputs in;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = instance;
        in.userType = 8;
        in.options.showSubsects = 1;
        in.options.showSubjectAnalysis = 1;
        in.options.showClassSchoolSuccess = 1;
        in.options.subsectTreeShowLevelOthers = 1;
        in.options.topicTreeShowLevelOthers = 2;
        in.population.lists = &Lists();
        in.population.exam = exam;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        // The first class of the lists stands for the class list, and its school for the school
        // list and the class and school trees.
        const Class* cls = Lists().Classes.head;
        struct List {
            const char* name;
            int kind;
        };
        // The kind picks both the page builder and the selection: 4 sets the class, 11 sets that
        // class's school, and 14 leaves both at 0. Each list gives two pictures, for example
        // class_scores_tr.png from the top of the page and class_scores_rows_tr.png scrolled to
        // the heading of the rows.
        for (const List& l : {List{"class", 4}, List{"school", 11}, List{"institution", 14}}) {
            ReportRequest request{};
            request.Kind = static_cast<std::int8_t>(l.kind);
            request.ClassSel = l.kind == 4 ? cls->CID : 0;
            request.SchoolSel = l.kind == 11 ? cls->ScID : 0;
            Shot shot(1500, 900);
            std::vector<PageFrame> frames = l.kind == 4    ? BuildClassScoresPage(in, request, 0)
                                            : l.kind == 11 ? BuildSchoolScoresPage(in, request, 0)
                                                           : BuildInstitutionScoresPage(in, request, 0);
            shot.place(std::move(frames));
            Save(&shot.window, out / (std::string(l.name) + "_scores" + suffix));
            shot.scrollTo("TScoresHeaderFrame");
            Save(&shot.window, out / (std::string(l.name) + "_scores_rows" + suffix));
        }
        // The national format's list after "YGS-3" is chosen, rebuilt as the report timer does.
        {
            CoefficientTables tables;
            LoadNationalCoefficientFiles(db, tables);
            // A copy of the context, so that the coefficient tables apply to this block alone. It
            // points at the local tables, which therefore have to outlive the evaluation below.
            ScoringContext national = context;
            national.tables = &tables;
            ScoreListInputs ygs = in;
            for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
                if (e->Info.utf8() == datagen::kTreeYgsExamInfo) ygs.exam = e;
            ygs.instance = ygs.exam->instances.head;
            // This instance was already scored in the loop above without tables; scoring it again
            // with them has to come before the page is built.
            EvaluateExamInstance(ygs.exam, ygs.instance, 0, national);
            ReportRequest request{};
            request.Kind = 14;
            Shot shot(1500, 900);
            shot.place(BuildYgsPageForRequest(ygs, request, 0));
            // Frames without a widget are skipped. Index 2 is the third entry of the list, as
            // combo box indexes start at zero.
            for (ReportFrame* f : shot.page->frames())
                if (f->widget() != nullptr)
                    if (auto* combo = f->widget()->findChild<QComboBox*>(QStringLiteral("YGSScoreType")))
                        combo->setCurrentIndex(2);
            // If choosing the type left a request at the history's cursor, the page is cleared and
            // built again from that request. With no cursor the first page stays and is the one
            // pictured.
            if (shot.history.cursor != nullptr) {
                shot.page->clearPage();
                shot.place(BuildYgsPageForRequest(ygs, *shot.history.cursor, 0));
            }
            Save(&shot.window, out / ("ygs_scores_type3" + suffix));
            shot.scrollTo("TYGSHeaderFrame");
            Save(&shot.window, out / ("ygs_scores_type3_rows" + suffix));
            shot.page->horizontalScrollBar()->setValue(900);
            Save(&shot.window, out / ("ygs_scores_type3_right" + suffix));
        }
        // Every tree frame at depth 0, then with its first node opened by hand.
        Scan* sheet = instance->scans.head;
        const Student* student = FindStudent(Lists(), sheet->SID);
        const School* school = FindSchool(Lists(), cls->ScID);
        // Two maps times four trees, each pictured closed and opened, make 16 pictures per
        // language. A name is put together from its parts, for example
        // tree_subsect_student_depth0_tr.png.
        for (TreeMapKind map : {TreeMapKind::Subsections, TreeMapKind::Topics}) {
            const std::string mapName = map == TreeMapKind::Subsections ? "subsect" : "topic";
            const TreeFrameOptions options{8, 1};
            std::vector<std::pair<std::string, ResultTreeFrame>> trees;
            trees.emplace_back("student",
                               FillStudentResultTree(map, Lists(), exam, instance, student, sheet, 0, 0, 0, options));
            trees.emplace_back(
                "class", FillClassSchoolResultTree(map, Lists(), exam, instance, cls, school, {}, 0, 0, 0, options));
            trees.emplace_back("coordinator",
                               FillCoordinatorResultTree(map, Lists(), exam, instance, 1, {}, 0, 0, 0, options));
            trees.emplace_back("school_comparison",
                               FillSchoolComparisonTree(map, Lists(), exam, instance, school, {}, 0, 0, 0, options));
            // Taken by reference because the frame and its tree are moved out of the entry, which
            // is not used again.
            for (auto& [name, tree] : trees) {
                Shot shot(1200, 700);
                std::vector<PageFrame> frames;
                frames.push_back({std::move(tree.frame), std::move(tree.tree)});
                shot.place(std::move(frames));
                std::string base = "tree_";
                base.append(mapName).append("_").append(name);
                // Appends to a copy of the base name, so the same base serves both steps.
                const auto file = [&](std::string_view step) {
                    return out / std::string(base).append(step).append(suffix);
                };
                Save(&shot.window, file("_depth0"));
                auto* view = shot.page->frames().back()->widget()->findChild<ResultTreeView*>();
                QTreeWidget* widget = view->treeWidget();
                // This is the last top-level node, for example index 1 of two.
                QTreeWidgetItem* second = widget->topLevelItem(widget->topLevelItemCount() - 1);
                // Opened by hand: a click in the tree, then the node and its first child.
                widget->setCurrentItem(second);
                // Making an item current from code sends no click signal, so the click handler is
                // called directly, after the current item is set.
                view->tree().TreeClick();
                second->setExpanded(true);
                // A node without children gives a null child, hence the count check before the
                // first child is opened.
                if (second->childCount() > 0) second->child(0)->setExpanded(true);
                Save(&shot.window, file("_expanded"));
            }
        }
    }
    FreeDatabase(Lists());
    return 0;
}
