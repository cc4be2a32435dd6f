// Writes the institution full report (plain and YGS-format exams) and the
// combined YGS+LYS report as workbooks in the shipped languages, for a look
// by eye: workbook_samples DATA_DB_FOLDER OUT_FOLDER.

#include "exports/excel_institution/report_workbooks.h"

#include "report_model/combined_reports.h"
#include "report_model/full_reports.h"
#include "report_model/report_options.h"
#include "report_render/frame_painter.h"
#include "reports/result_tree_view.h"

#include "datagen/datagen.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/settings_files.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Writes one report and renames the file after the sample. The inputs come by value, so the fields
// filled in here do not reach the caller's; the frames are only pointed at and must live until the
// call returns.
void Write(ReportWorkbookInputs in, const std::vector<const FrameModel*>& frames, bool combined,
           const std::filesystem::path& out, const std::string& name)
{
    in.frames = frames;
    in.env.reportFolder = out;
    in.paintFrame = [](const FrameModel& f, int scale) { return FrameImage(f, scale); };
    in.listImage = [](int i) {
        const auto& icons = ResultTreeIcons();
        // An index outside the icon list gives a null image instead of a read past its end.
        return i >= 0 && i < static_cast<int>(icons.size()) ? icons[static_cast<std::size_t>(i)].toImage() : QImage();
    };
    const ReportWorkbookResult r = combined ? WriteCombinedYgsLysWorkbook(in) : WriteInstitutionWorkbook(in);
    std::error_code ec;
    // The writer chooses the file's name itself, so it is changed afterwards. The error_code form
    // does not throw, so the result is printed even if there was no file to rename.
    std::filesystem::rename(r.path, out / (name + ".xlsx"), ec);
    std::printf("%s: %s, %zu sheets %s\n", name.c_str(), r.written ? "written" : "failed", r.sheets, r.error.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: workbook_samples DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    // Qt needs its application object before pixmaps and fonts are used, so it comes before any
    // icon or frame is painted.
    QApplication app(argc, argv);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    // The tables are loaded once and serve both languages; each pass's scoring context only points
    // at them.
    CoefficientTables tables;
    LoadNationalCoefficientFiles(db, tables);
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        // The lists are shared by the whole program, so the data of the pass before is freed
        // before new data is generated.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportCards, 24});
        ScoringContext context;
        context.lists = &Lists();
        context.tables = &tables;
        Exam *twice = nullptr, *ygs = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            // Every sitting is evaluated before a report is built, so the reports have results to
            // show.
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
        // The selection names the same schools as the population: all of them.
        in.schoolSelectIds = in.population.schoolIds;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.options.showSubsects = in.options.showSubjectAnalysis = 1;
        in.options.topicTreeShowLevelOthers = 2;
        in.scoring = &context;
        // The same inputs serve both exams, so each place that names the exam is set again; the
        // selections, the population and the request's instance must agree.
        for (Exam* exam : {twice, ygs}) {
            in.selections.context.currentExam = exam;
            in.selections.exam = exam;
            in.selections.instance = exam->instances.head;
            in.population.exam = exam;
            ReportRequest request{};
            request.Kind = 15;
            request.SchoolSel = -1;
            // A copy for each report keeps the shared inputs as they were for the next exam.
            ReportInputs each = in;
            const StackedPage page = BuildInstitutionFullReport(each, exam, exam->instances.head, false, request);
            std::vector<const FrameModel*> frames;
            // These point into the page, which therefore has to stay alive until the workbook is
            // written.
            for (const PageFrame& f : page.frames) frames.push_back(&f.frame);
            ReportWorkbookInputs w;
            w.env.exam = exam;
            Write(w, frames, false, out, std::string(exam == twice ? "institution_" : "institution_ygs_") + lang);
        }

        // This ends the life of the exams found above; from here on only exams of the newly
        // generated data are used.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::CombinedReports, 28});
        Exam* first = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            // An exam without a sitting is passed over, since the first sitting is read from it
            // below.
            if (first == nullptr && e->Evaluation == 2 && e->GradeID == 15 && e->instances.head != nullptr) first = e;
        }
        if (first == nullptr) return 1;
        CombinedState state;
        CombinedInputs cin;
        cin.lists = &Lists();
        cin.userType = 8;
        cin.exam = first;
        cin.instance = first->instances.head;
        cin.population.lists = &Lists();
        cin.population.exam = first;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            cin.population.schoolIds.push_back(s->ScID);
        cin.scoring = &context;
        // A fixed time instead of the clock gives both languages the same one.
        cin.now = 1'800'000'000u;
        // For each evaluation value from 2 to 7 the first exam of the grade that has a sitting is
        // chosen. The break leaves only the inner loop, and a value with no such exam leaves its
        // choice unset. For 2 this finds the same exam as above.
        for (int v = 2; v <= 7; ++v)
            for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
                if (e->Evaluation == v && e->GradeID == 15 && e->instances.head != nullptr) {
                    state.LysExamChoice.set(v, e->EID);
                    break;
                }
        ReportRequest list{};
        list.Kind = 18;
        const CombinedPage page = BuildCombinedReport(cin, false, first, list, 0, state);
        std::vector<const FrameModel*> frames;
        for (const FrameModel& f : page.frames) frames.push_back(&f);
        Write({}, frames, true, out, std::string("combined_") + lang);
    }
    FreeDatabase(Lists());
    return 0;
}
