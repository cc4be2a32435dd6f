// Writes the answer reports as PNG pictures in the shipped languages: item
// analysis, class and school answer lists, exam statistics, a question
// detail and the difficulty page:
// answer_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "report_model/answer_reports.h"
#include "reports/report_page.h"

#include "datagen/datagen.h"
#include "model/language_file.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

using namespace zembrik;

namespace {

// Builds six report pages per language and saves each as a picture. For each language, main loads
// the texts, has GenerateAndScore refill and evaluate the shared Lists() database, and packs an
// exam with the school population through Inputs. Each page that comes back from a report builder
// goes to Shot, which puts its frames in a window and grabs it. The exams, classes and inputs all
// point into Lists(), so they hold for one pass of the language loop and are looked up again after
// the next regeneration.
struct Exams {
    Exam* mapped = nullptr;
    Exam* apart = nullptr;
};

// Replaces the whole content of Lists(), so pointers taken from it before the call must not be
// used afterwards. Each instance of each exam is evaluated here, before any report is built on the
// results. A member left null means that no exam carried the expected Info text, which main treats
// as a failure.
Exams GenerateAndScore()
{
    FreeDatabase(Lists());
    datagen::Generate(Lists(), {datagen::Preset::Answers, 24});
    ScoringContext context;
    context.lists = &Lists();
    Exams found;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
        if (e->Info.utf8() == datagen::kReportExamInfo) found.mapped = e;
        if (e->Info.utf8() == datagen::kAnswerExamInfo) found.apart = e;
    }
    return found;
}

AnswerReportInputs Inputs(const Exam* exam)
{
    AnswerReportInputs in;
    in.lists = &Lists();
    in.selections.exam = exam;
    in.selections.instance = exam->instances.head;
    in.selections.context.currentExam = exam;
    in.selections.context.userType = 8;
    in.population.lists = &Lists();
    in.population.exam = exam;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    in.schoolSelectIds = in.population.schoolIds;
    return in;
}

// Grabs the window after two rounds of event handling. The first lets the layout settle, because a
// scroll bar clamps a value to its current range and that range depends on the laid-out frames;
// the second lets the scrolled page repaint.
void Shot(const AnswerReportPage& built, const std::filesystem::path& path, int width, int height, int scroll = 0)
{
    QWidget window;
    window.resize(width, height);
    auto* layout = new QVBoxLayout(&window);
    auto* page = new ReportPage(&window);
    layout->addWidget(page);
    for (const FrameModel& f : built.frames) page->addFrame(f);
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    page->verticalScrollBar()->setValue(scroll);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    window.grab().save(QString::fromStdString(path.string()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: answer_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path db = argv[1], out = argv[2];
    std::filesystem::create_directories(out);
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        const std::string suffix = std::string("_") + lang + ".png";
        const Exams exams = GenerateAndScore();
        if (exams.mapped == nullptr || exams.apart == nullptr) return 1;
        Exam* exam = exams.mapped;
        const ExamInstance* instance = exam->instances.head;
        const AnswerReportInputs in = Inputs(exam);
        const Class* cls = Lists().Classes.head;
        ReportRequest request{};
        request.SchoolSel = cls->ScID;
        request.ClassSel = cls->CID;
        Shot(BuildItemAnalysisReport(in, exam, instance, request, 0), out / ("answer_item_analysis" + suffix), 820,
             900);
        // The apart exam's class with the most booklet-A sheets.
        ReportRequest apartClass{};
        // Starting at -1 lets the first class win even with no matching sheet. The strict
        // comparison below keeps the earlier class on a tie: counts of 3, 5 and 5 choose the
        // second class.
        int most = -1;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) {
            int n = 0;
            for (const Scan* s = exams.apart->instances.head->scans.head; s != nullptr; s = s->next) {
                const Student* st = FindStudent(Lists(), s->SID);
                // The null test comes first, so a sheet whose student id is unknown counts for no
                // class.
                n += st != nullptr && st->CID == c->CID && s->Set == 1 ? 1 : 0;
            }
            if (n > most) {
                most = n;
                apartClass.SchoolSel = c->ScID;
                apartClass.ClassSel = c->CID;
            }
        }
        Shot(BuildClassItemsReport(Inputs(exams.apart), exams.apart, exams.apart->instances.head, apartClass, 0),
             out / ("answer_class_lists" + suffix), 1220, 800);
        ReportRequest school{};
        school.SchoolSel = cls->ScID;
        Shot(BuildSchoolItemsReport(in, exam, instance, school, 0), out / ("answer_school_lists" + suffix), 1220, 800,
             300);
        Shot(BuildExamStatsReport(in, exam, instance, request, 0), out / ("answer_exam_stats" + suffix), 760, 460);
        // A copy takes the class selection, because the difficulty page further down still uses
        // the inputs without one.
        AnswerReportInputs detailIn = in;
        detailIn.selections.cls = cls;
        ReportRequest detail = request;
        const AnswerKey* key = exam->answerKeys.head;
        // Looks for the first question whose key is C and passes its one-based number: a C at
        // index 4 gives Session 5. With no C in the key, Session keeps the zero from the request.
        for (int j = 0; j < key->Len; ++j)
            if (key->Answers.buf[j] == u'C') {
                detail.Session = j + 1;
                break;
            }
        Shot(BuildQuestionDetailReport(detailIn, exam, instance, detail), out / ("answer_question_detail" + suffix),
             760, 900);
        ReportRequest difficulty = school;
        difficulty.ClassSel = -1;
        Shot(BuildQuestionDifficultyReport(in, exam, instance, difficulty, 0), out / ("answer_difficulty" + suffix),
             720, 800);
    }
    FreeDatabase(Lists());
    return 0;
}
