// Writes the combined reports (both choice pages, both lists, both cards),
// a multi-exam summary and the student view after a stored sheet as PNG
// pictures in the shipped languages:
// combined_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "reports/report_page.h"
#include "reports/report_printing_run.h"

#include "report_model/combined_reports.h"
#include "report_model/multi_exam_summary.h"

#include "reading/student_view.h"

#include "datagen/datagen.h"
#include "lists/answer_view.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "platform/style.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Layout, polish and paint work is queued on the event loop, so a few rounds run before the grab.
// Without them the picture could show a widget that is not yet laid out.
void Save(QWidget* w, const std::filesystem::path& path)
{
    w->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// Builds a throwaway window per picture. The layout and page belong to the window and go with it
// on return. Frames below height h are cut off unless scrollToClass names one to scroll to; null
// leaves the page at the top.
void Page(const std::vector<FrameModel>& frames, int w, int h, const std::filesystem::path& path,
          const char* scrollToClass = nullptr)
{
    QWidget window;
    window.resize(w, h);
    auto* layout = new QVBoxLayout(&window);
    auto* page = new ReportPage(&window);
    layout->addWidget(page);
    for (const FrameModel& f : frames) page->addFrame(f);
    window.show();
    // The scroll bar clamps values to its range, which is only known once the page has been laid
    // out, so this must come before setValue.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (scrollToClass != nullptr)
        for (ReportFrame* f : page->frames())
            if (f->model().className == scrollToClass) {
                // Leaves 10 pixels above the frame: y = 400 scrolls to 390. A frame at 0 gives
                // -10, which the bar clamps to its minimum.
                page->verticalScrollBar()->setValue(f->model().y - 10);
                break;
            }
    Save(&window, path);
}

// Prints the frames as the Print button does, to a PDF file.
void Pdf(const std::vector<FrameModel>& frames, int kind, int dpi, int copies, const std::filesystem::path& path)
{
    ReportPage page;
    for (const FrameModel& f : frames) page.addFrame(f);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    printer.setResolution(dpi);
    int pages = 0;
    // The kind must have a print routine, since the result is dereferenced. The callback
    // overwrites pages on each call, so the last number reported is printed, or 0 if it is never
    // called.
    const int message = PrintPageOnPrinter(printer, page, *PrintRoutineOf(kind), copies, [&](int p) { pages = p; });
    std::printf("%s: %d pages, message %d\n", path.filename().string().c_str(), pages, message);
}

// Returns the first match in list order, or null. A returned exam has at least one instance, so
// callers may use instances.head once they know the exam is not null.
Exam* ExamOf(int evaluation)
{
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Evaluation == evaluation && e->GradeID == 15 && e->DeletedFromInternet == 0 &&
            e->instances.head != nullptr)
            return e;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before QApplication is created, so the usage text needs no display.
    if (argc != 3) {
        std::fprintf(stderr, "usage: combined_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    // Fills the shared lists that ExamOf and the loops below walk, so it has to precede them.
    datagen::Generate(Lists(), {datagen::Preset::CombinedReports, 28});
    CoefficientTables tables;
    LoadNationalCoefficientFiles(db, tables);
    ScoringContext context;
    context.lists = &Lists();
    context.tables = &tables;
    // Runs after the coefficient tables are loaded, because context points to them, and before any
    // report is built from the instances.
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
    std::vector<int> schools;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) schools.push_back(s->ScID);
    // The generated data must contain such an exam, as its first instance is used below for both
    // the combined reports and the student view.
    Exam* ygs = ExamOf(2);
    for (const char* lang : {"tr", "en"}) {
        // A file that fails to load ends the run with 1; pictures of earlier languages are already
        // on disk by then.
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        const std::string suffix = std::string("_") + lang + ".png";
        CombinedState state;
        CombinedInputs in;
        in.lists = &Lists();
        in.userType = 8;
        in.exam = ygs;
        in.instance = ygs->instances.head;
        in.population.lists = &Lists();
        in.population.exam = ygs;
        in.population.schoolIds = schools;
        in.scoring = &context;
        // A fixed time instead of the clock keeps repeated runs comparable.
        in.now = 1'800'000'000u;
        // Evaluations without a matching exam stay unset in the choice.
        for (int v = 2; v <= 7; ++v)
            if (const Exam* e = ExamOf(v)) state.LysExamChoice.set(v, e->EID);
        for (int v = 9; v <= 11; ++v)
            if (const Exam* e = ExamOf(v)) state.AytExamChoice.set(v, e->EID);
        for (bool tytAyt : {false, true}) {
            const std::string name = tytAyt ? "tyt_ayt" : "ygs_lys";
            ReportRequest choice{};
            choice.Kind = static_cast<std::int8_t>(tytAyt ? 27 : 17);
            // Matches the Kind of the list request below: 26 for tyt_ayt, 18 for ygs_lys.
            choice.SubKind = static_cast<std::int8_t>(tytAyt ? 26 : 18);
            const std::string tail = name + suffix;
            Page(BuildCombinedChoiceList(in, tytAyt, ygs, choice, state).frames, 900, 420,
                 out / ("combined_choice_" + tail));
            ReportRequest list{};
            list.Kind = static_cast<std::int8_t>(tytAyt ? 26 : 18);
            const CombinedPage page = BuildCombinedReport(in, tytAyt, ygs, list, 0, state);
            Page(page.frames, tytAyt ? 900 : 1480, 900, out / ("combined_list_" + tail));
            Page(page.frames, 900, 900, out / ("combined_card_" + tail), "TStReportsHdrFrm");
            // The PDF names carry no language, so one pass is enough. The std::string makes this
            // compare text rather than pointers.
            if (lang == std::string("tr") && !tytAyt) {
                // The cards of the list as kind 20 prints them, and the choice page in three copies.
                std::vector<FrameModel> cards;
                for (const FrameModel& f : page.frames)
                    if (f.className == "TStReportsHdrFrm" || f.className == "TShowResultsSectionedCombinedFrm")
                        cards.push_back(f);
                int top = 0;
                // Restacks the copied cards without the gaps left by the frames dropped: heights
                // 120 and 500 get y = 0 and 120. The frames in page keep their places.
                for (FrameModel& f : cards) {
                    f.y = top;
                    top += f.h;
                }
                for (int dpi : {300, 600})
                    Pdf(cards, 20, dpi, 1, out / ("combined_cards_" + std::to_string(dpi) + ".pdf"));
                Pdf(BuildCombinedChoiceList(in, false, ygs, choice, state).frames, 17, 600, 3,
                    out / "combined_choice_3_copies.pdf");
            }
        }
        MultiExamInputs m;
        m.lists = &Lists();
        m.userType = 8;
        m.population = in.population;
        std::vector<Exam*> dated;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == 0 && e->instances.head != nullptr) {
                dated.push_back(e);
                m.listedIds.push_back({e->EID, 0, 0});
            }
        ReportRequest summary{};
        summary.Kind = 21;
        // The population was copied from in, so changing the exam here leaves the combined inputs
        // alone. The data must hold at least one exam with evaluation 0 and an instance, or
        // front() has nothing to return.
        m.population.exam = dated.front();
        Page(BuildMultiExamSummaryReport(m, dated.front(), dated.front()->instances.head, nullptr, nullptr, summary)
                 .frames,
             1500, 800, out / ("multi_exam_summary" + suffix));
        // The student view after a stored sheet of the YGS exam.
        StudentViewForm view;
        view.ApplyTexts();
        view.resize(1280, 720);
        QImage camera(640, 480, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled with a plain colour to act as the
        // camera frame.
        camera.fill(QColor(70, 90, 110));
        const Scan* sheet = ygs->instances.head->scans.head;
        RowScoringInputs scoring;
        scoring.tables = &tables;
        // The sheet's SID must belong to a student in the lists, because the result of FindStudent
        // is dereferenced.
        const AnswerViewContent v =
            BuildAnswerView(ygs, *FindStudent(Lists(), sheet->SID), const_cast<Scan*>(sheet), scoring);
        view.show();
        view.showFrame(camera);
        // Comes after the camera frame, so the grab shows the view as it stands once a sheet has
        // been handed over.
        view.ShowSheet(v);
        Save(&view, out / ("student_view" + suffix));
    }
    // Must stay last: ygs, the sheets and the contexts all point into these lists.
    FreeDatabase(Lists());
    return 0;
}
