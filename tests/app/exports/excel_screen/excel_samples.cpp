// Writes sample workbooks of the Excel exports in the shipped languages, for
// a look by eye (convert them to PDF with a spreadsheet program):
// excel_samples DATA_DB_FOLDER OUT_FOLDER.

#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_request/sms_list_workbook.h"
#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"

#include "report_model/answer_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/report_cards.h"
#include "report_model/score_list_pages.h"

#include "datagen/datagen.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "platform/file_opener.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Fills the global lists from Lists() with three generated data sets in turn for each language,
// evaluates their exam instances, then builds report pages for the Excel exports or asks the
// request makers for finished workbooks. Models turns a page into the frame pointers an export
// takes, and Keep renames each written workbook to a fixed name ending in the language suffix.
// Each data set replaces the one before it, so exam pointers and ids belong to their own block and
// must be looked up again after every FreeDatabase. The language file is loaded at the start of a
// pass, before any report text is built.
template <typename Frames>
std::vector<const FrameModel*> Models(const Frames& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const auto& f : frames) out.push_back(&f.frame);
    return out;
}

// An answer page holds its FrameModels directly, with no PageFrame around them, so the template's
// f.frame would not compile here. Overload resolution prefers this plain function to the template
// for an AnswerReportPage.
std::vector<const FrameModel*> Models(const AnswerReportPage& page)
{
    std::vector<const FrameModel*> out;
    for (const FrameModel& f : page.frames) out.push_back(&f);
    return out;
}

// A failed export is reported on stderr and skipped, so the remaining samples are still written
// and the exit code stays 0.
void Keep(const ExcelExportOutcome& out, const std::filesystem::path& as)
{
    if (!out.written) {
        std::fprintf(stderr, "failed: %s\n", out.error.c_str());
        return;
    }
    // Replaces a file of the same name from an earlier run. This overload throws when the rename
    // fails, which ends the program.
    std::filesystem::rename(out.path, as);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: excel_samples DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    RecordingFileOpener opener;
    // The opener is a local of main registered globally, so it has to outlive every export and is
    // unregistered before main returns.
    SetAppFileOpener(&opener);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    for (const char* lang : {"tr", "en"}) {
        // A language file that does not load ends the run with 1, while wrong arguments give 2.
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        // The suffix keeps the two passes apart in one folder, as in cards_tr.xlsx and
        // cards_en.xlsx.
        const std::string suffix = std::string("_") + lang + ".xlsx";
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        ExcelExportEnv env;
        env.reportFolder = out;
        env.options = ReadReportOptions(shipped);
        // Switched on over the defaults so that the sample cards also carry their subsection and
        // topic sheets.
        env.options.showSubsects = env.options.showSubjectAnalysis = 1;
        env.options.subsectTreeShowLevelStudents = env.options.topicTreeShowLevelStudents = 2;
        env.options.subsectTreeShowLevelOthers = env.options.topicTreeShowLevelOthers = 1;

        // Report cards and the exam summary.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportCards, 24});
        CoefficientTables tables;
        LoadNationalCoefficientFiles(db, tables);
        ScoringContext context;
        context.lists = &Lists();
        context.tables = &tables;
        Exam *twice = nullptr, *ygs = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            // Every instance is evaluated before a report is built, since the reports show the
            // results this leaves in the lists.
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            if (e->Info.utf8() == datagen::kReportExamInfo) twice = e;
            if (e->Info.utf8() == datagen::kCardYgsExamInfo) ygs = e;
        }
        ReportInputs in;
        in.lists = &Lists();
        in.population.lists = &Lists();
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        in.options = env.options;
        in.scoring = &context;
        for (Exam* exam : {twice, ygs}) {
            in.selections.context.currentExam = exam;
            in.selections.exam = exam;
            // Both exams must exist in the generated set and have an instance with a scan, because
            // the first of each is read straight away.
            in.selections.instance = exam->instances.head;
            in.population.exam = exam;
            ReportRequest r{};
            r.StudentSel = FindStudent(Lists(), exam->instances.head->scans.head->SID)->SID;
            const StackedPage page = BuildStudentCardReport(in, exam, exam->instances.head, false, r, 0);
            env.exam = exam;
            Keep(ExportStudentReportToExcel(env, Models(page.frames)),
                 out / ((exam == twice ? "cards" : "ygs_cards") + suffix));
            // The summary is asked for by student and not by exam, so one workbook, made in the
            // first round, is enough.
            if (exam == twice) {
                const StackedPage summary = BuildStudentExamSummaryReport(in, r);
                Keep(ExportStudentExamSummaryToExcel(env, Models(summary.frames)), out / ("exam_summary" + suffix));
            }
        }

        // The class score list of the tree exam.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportTrees, 24});
        Exam* trees = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            if (e->Info.utf8() == datagen::kTreeExamInfo) trees = e;
        }
        ScoreListInputs list;
        list.lists = &Lists();
        list.exam = trees;
        list.instance = trees->instances.head;
        list.options = env.options;
        list.population.lists = &Lists();
        list.population.exam = trees;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            list.population.schoolIds.push_back(s->ScID);
        ReportRequest r{};
        r.Kind = 4;
        r.ClassSel = Lists().Classes.head->CID;
        env.exam = trees;
        // The page is a temporary and Models returns pointers into it. They stay valid because the
        // export runs within the same full expression; keeping the pointer list for a later
        // statement would leave it dangling.
        Keep(ExportClassScoresToExcel(env, Models(BuildClassScoresPage(list, r, 0))), out / ("class_scores" + suffix));
        list.userType = 8;
        // The same request goes on to the institution list with ClassSel still set from the class
        // list above.
        r.Kind = 14;
        Keep(ExportCoordScoresToExcel(env, Models(BuildInstitutionScoresPage(list, r, 0))),
             out / ("coord_scores" + suffix));

        // Workbooks of queued requests, for the first school.
        RequestPdfContext request;
        request.env.reportFolder = out;
        request.env.options = env.options;
        request.env.userType = 8;
        request.population = list.population;
        request.listedIds = list.population.schoolIds;
        ReportRequest school{};
        school.SchoolSel = Lists().Schools.head->ScID;
        // The first workbook takes the plain name and later ones add their index, so two files
        // become request_sms_list_tr.xlsx and request_sms_list1_tr.xlsx. An empty result writes
        // nothing.
        const auto keepAll = [&](const std::vector<ExportOutcome>& files, const std::string& name) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                std::string file = name;
                if (i != 0) file += std::to_string(i);
                file += suffix;
                Keep(files[i], out / file);
            }
        };
        keepAll(MakeSchoolScoresWorkbooks(request, trees, trees->instances.head, school), "request_school_scores");
        keepAll(MakeCoordScoresWorkbook(request, trees, trees->instances.head, school), "request_coord_scores");
        keepAll(MakeSMSListWorkbooks(request, trees, trees->instances.head, school), "request_sms_list");

        // The answer reports of the answers exam.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::Answers, 24});
        Exam* answers = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            if (e->Info.utf8() == datagen::kReportExamInfo) answers = e;
        }
        AnswerReportInputs a;
        a.lists = &Lists();
        a.selections.exam = answers;
        a.selections.instance = answers->instances.head;
        a.selections.context.currentExam = answers;
        a.population.lists = &Lists();
        a.population.exam = answers;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            a.population.schoolIds.push_back(s->ScID);
        a.schoolSelectIds = a.population.schoolIds;
        ReportRequest q{};
        q.ClassSel = Lists().Classes.head->CID;
        // Taken from the class and not from the head of the school list, so that the class and the
        // school of the request belong together.
        q.SchoolSel = Lists().Classes.head->ScID;
        // env outlives the data sets, so its exam has to be set again before the next export; the
        // earlier pointer went with the lists freed above.
        env.exam = answers;
        ExamInstance* at = answers->instances.head;
        Keep(ExportItemAnalysisToExcel(env, Models(BuildItemAnalysisReport(a, answers, at, q, 0))),
             out / ("item_analysis" + suffix));
        Keep(ExportExamStatsToExcel(env, Models(BuildExamStatsReport(a, answers, at, q, 0))),
             out / ("exam_stats" + suffix));
        Keep(ExportQuestionDifficultyToExcel(env, Models(BuildQuestionDifficultyReport(a, answers, at, q, 0))),
             out / ("difficulty" + suffix));
        Keep(ExportClassItemAnalysisToExcel(env, Models(BuildClassItemsReport(a, answers, at, q, 0))),
             out / ("class_items" + suffix));
        Keep(ExportSchoolItemAnalysisToExcel(env, Models(BuildSchoolItemsReport(a, answers, at, q, 0))),
             out / ("school_items" + suffix));
        RequestPdfContext items;
        items.env.reportFolder = out;
        items.population = a.population;
        ReportRequest one{};
        one.SchoolSel = q.SchoolSel;
        const std::vector<ExportOutcome> files = MakeSchoolItemAnalysisWorkbooks(items, answers, at, one);
        // Here the index is part of the name from the first file on, as in
        // request_school_items0_tr.xlsx.
        for (std::size_t i = 0; i < files.size(); ++i)
            Keep(files[i], out / ("request_school_items" + std::to_string(i) + suffix));
    }
    FreeDatabase(Lists());
    SetAppFileOpener(nullptr);
    return 0;
}
