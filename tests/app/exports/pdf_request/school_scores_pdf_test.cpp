// Score lists straight to PDF: one file per school picked, the title,
// averages and ranked students read back from the document, and the
// failure and no-program paths.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/school_score_pdfs.h"

#include "report_model/frame_rules.h"
#include "report_model/report_population.h"

#include "model/list_registry.h"
#include "model/utf.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace zembrik {
namespace {

using test::RequestPdfTab;

// The underscore in front keeps ids apart: a file ending in _12.pdf does not match id 2, which
// asks for _2.pdf.
std::string IdSuffix(int id)
{
    std::string s(1, '_');
    s.append(std::to_string(id)).append(".pdf");
    return s;
}

// Builds one school's score list without a request, for a score type the test chooses. The frames
// are kept in a member because the comparison test looks through them after the build; each
// BuiltFor call replaces them.
struct SchoolScoresPdf : RequestPdfTab {
    BuiltPdf BuiltFor(const School& school, int scoreType)
    {
        const RequestPdfContext c = Context();
        ReportRequest request{};
        request.Kind = 11;
        request.ScoreType = scoreType;
        request.SchoolSel = school.ScID;
        frames = SchoolScoresFrames(c, data.reportExam, data.instance, school.ScID,
                                    CollectReportStudentIds(c.population, school.ScID, 0), request);
        std::vector<const FrameModel*> walk;
        // Pointers into the member vector, so it must not change until BuildReportPdf has
        // returned.
        for (const FrameModel& f : frames) walk.push_back(&f);
        return BuildReportPdf(SchoolScoresExporter(), walk, {c.env});
    }
    std::vector<FrameModel> frames;
};

// Follows one request from the first status message to the opened file, then looks for the listed
// students in the file's text.
TEST_F(SchoolScoresPdf, OneSchoolGetsItsOwnFileOpenedAndNothingOnThePage)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    BuildPdf(11, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    const auto files = Written();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with("NoForm_ReportItems_12_")) << name;
    EXPECT_TRUE(name.ends_with(IdSuffix(school->ScID))) << name;
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), files[0].string());
    EXPECT_TRUE(Models().empty());
    // The first message announces the work, and the last one is empty, so the status bar is clear
    // again once the file is opened.
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.front(), toQString(Marker("NoForm", "Message", 51)));
    EXPECT_TRUE(statuses.back().isEmpty());
    const std::string text = test::PdfText(files[0]);
    int listed = 0;
    for (int sid : CollectReportStudentIds(Context().population, school->ScID, 0)) {
        // Students without an evaluation are not required in the list, so they are passed over
        // here.
        if (FindEval(data.instance, sid) == nullptr) continue;
        ++listed;
        EXPECT_NE(text.find(std::to_string(FindStudent(Lists(), sid)->ZembrikID)), std::string::npos) << sid;
    }
    // Without at least one student the loop above would have checked nothing.
    EXPECT_GT(listed, 0);
}

// Runs for user types 3 and 8, which differ in one row of the averages, and compares the ranking
// with scores read straight from the evaluations.
TEST_F(SchoolScoresPdf, DocumentHoldsTitleAveragesAndStudentsByScore)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    for (int type : {3, 8}) {
        userType = type;
        const BuiltPdf built = BuiltFor(*school, 1);
        const pdf::PdfDocument& doc = *built.document;
        // The page turns with the number of score columns: five still stand on a page 210 mm wide,
        // and six need 297 mm.
        const bool landscape = ScoreColumnCount(data.reportExam) > 5;
        EXPECT_EQ(built.state.landscape, landscape);
        EXPECT_EQ(doc.page().widthMm, landscape ? 297 : 210);
        EXPECT_TRUE(test::Text(doc.header()).starts_with(Utf8(Marker("NoForm", "ReportItems", 12))));
        ASSERT_TRUE(doc.header().padding.has_value());
        EXPECT_EQ(doc.header().padding->top, Mm(12.5));
        EXPECT_EQ(doc.header().padding->bottom, Mm(3));

        // The title block, then the averages' column bands, then the students'.
        const auto tables = test::Tables(doc.sections()[0]);
        const auto averageBands = test::Bands(tables, 1);
        // The students' bands begin right after the averages' bands. The sum checked next shows
        // that the two groups and the title block make up the whole section.
        const auto studentBands = test::Bands(tables, 1 + averageBands.size());
        ASSERT_EQ(tables.size(), 1 + averageBands.size() + studentBands.size());
        const pdf::RenderTable& info = *tables[0];
        const std::vector<double> infoWidths =
            landscape ? std::vector<double>{85, 396, 85, 255} : std::vector<double>{85, 255, 85, 141};
        EXPECT_EQ(info.widths(), infoWidths);
        EXPECT_EQ(info.padding.top, Mm(2));
        EXPECT_EQ(test::Text(info, 1, 0), data.reportExam->Info.utf8());
        EXPECT_EQ(test::Text(info, 1, 1), Utf8(SchoolDisplayName(school->Name.view())) + " ");

        // Every class of the school with results, the school, and for the
        // overall user everyone: all white.
        int classes = 0;
        for (const EvalClass* r = data.instance->evalClasses.head; r != nullptr; r = r->next) {
            // Only the class rows with section 0 count. Rows of other sections would count the
            // same class again.
            const Class* cls = r->SectionID == 0 ? FindClass(Lists(), r->CID) : nullptr;
            if (cls != nullptr && cls->ScID == school->ScID) ++classes;
        }
        for (const auto& averages : averageBands) {
            // A heading, one row per class, one for the school and, for type 8, one for everyone:
            // two classes give 4 rows, or 5 for type 8.
            ASSERT_EQ(averages->rows().size(), static_cast<std::size_t>(1 + classes + 1 + (type == 8 ? 1 : 0))) << type;
            for (std::size_t r = 1; r < averages->rows().size(); ++r)
                EXPECT_EQ(averages->rows()[r].bgColor, kShadeWhite);
        }

        // Students with statistics, highest score of type 1 first.
        const pdf::RenderTable& students = *studentBands.back();
        std::map<std::string, double> scoreOf;
        int withResults = 0;
        for (int sid : CollectReportStudentIds(Context().population, school->ScID, 0)) {
            const Eval* e = FindEval(data.instance, sid);
            // The list needs both an evaluation and a sheet, so a student lacking either is left
            // out of the expected count.
            if (e == nullptr || FindScan(data.instance, sid) == nullptr) continue;
            ++withResults;
            // Keyed by the number as printed, so that a row's text finds its score directly.
            // Score[1] belongs to the score type 1 passed to BuiltFor.
            scoreOf[std::to_string(FindStudent(Lists(), sid)->ZembrikID)] = e->sections.head->Score[1];
        }
        ASSERT_EQ(students.rows().size(), static_cast<std::size_t>(withResults + 1));
        // Higher than any score, so the first row passes. Equal scores may follow one another, as
        // only a rise breaks the order.
        double previous = 1e300;
        for (int r = 1; r <= withResults; ++r) {
            const std::string number = test::Text(students, 1, r);
            ASSERT_TRUE(scoreOf.contains(number)) << number;
            EXPECT_LE(scoreOf[number], previous);
            previous = scoreOf[number];
            // Shades alternate from white: row 1 white, row 2 grey, row 3 white.
            EXPECT_EQ(students.rows()[static_cast<std::size_t>(r)].bgColor, r % 2 == 1 ? kShadeWhite : kShadeGrey);
        }
    }
}

// Builds the list with both comparison options off and then on, and sets the frames made against
// what the options and the first key ask for.
TEST_F(SchoolScoresPdf, ComparisonsFollowTheOptionsEachOnItsOwnPage)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const AnswerKey* key = data.reportExam->answerKeys.head;
    ASSERT_NE(key, nullptr);
    for (int on : {0, 1}) {
        adjustments.showSubsects = on;
        adjustments.showSubjectAnalysis = on;
        const BuiltPdf built = BuiltFor(*school, 0);
        std::vector<std::string> made;
        // Counts only comparison frames with content, since an empty one is made but gets no page.
        std::size_t filled = 0;
        for (const FrameModel& f : frames) {
            if (!f.className.starts_with("TShowSchoolComp")) continue;
            made.push_back(f.className);
            if (!f.tree.empty()) ++filled;
        }
        // The expected names stand in the order the frames are made, subsections before topics,
        // and each needs both its option and its flag on the key.
        std::vector<std::string> asked;
        if (on != 0 && key->SEs != 0) asked.push_back("TShowSchoolCompSubsectResultsFrm");
        if (on != 0 && key->TEs != 0) asked.push_back("TShowSchoolCompTopicResultsFrm");
        EXPECT_EQ(made, asked) << on;
        // A comparison the exam has no map for gives no page.
        EXPECT_EQ(built.document->sections().size(), 1 + filled) << on;
    }
    // Makes sure that the exam asks for at least one comparison, or the pass with the options on
    // would compare two empty lists.
    EXPECT_NE(key->SEs, 0);
}

// Selector 0 goes through the listed ids and -1 through the ticked ones. The requests share one
// fixture, so the first file is removed before the later checks expect none.
TEST_F(SchoolScoresPdf, SelectorsPickTheSchoolsThatHaveStudents)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    // The listed ids: an unknown school is passed over.
    reports->spine.listedIds = {{987654, 1, 0}, {school->ScID, 1, 0}};
    BuildPdf(11, [](ReportRequest& r) { r.SchoolSel = 0; });
    ASSERT_EQ(Written().size(), 1u);
    EXPECT_TRUE(Written()[0].filename().string().ends_with(IdSuffix(school->ScID)));
    // An exam without a key writes nothing.
    std::filesystem::remove(Written()[0]);
    // Only the head of the key list is taken away for one request. It is put back at once, as the
    // next request uses the same exam.
    AnswerKey* keys = data.reportExam->answerKeys.head;
    data.reportExam->answerKeys.head = nullptr;
    BuildPdf(11, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    data.reportExam->answerKeys.head = keys;
    EXPECT_TRUE(Written().empty());
    // The ticked schools' row with none ticked: a note, no file. Last, as the
    // note's page stays in the history for the back arrow.
    BuildPdf(11, [](ReportRequest& r) { r.SchoolSel = -1; });
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(status, toQString(Marker("NoForm", "SelectPageNotes", 0)));
}

// The failure is brought about by the file system itself, so the request runs its usual path up to
// the writing.
TEST_F(SchoolScoresPdf, FailureKeepsItsTextAndOpensNothing)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    // The report folder cannot be written into: it is a file.
    std::filesystem::remove_all(log);
    // The temporary stream closes at the end of this statement, leaving an ordinary file where the
    // folder should be.
    std::ofstream(log) << "x";
    BuildPdf(11, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    // Nothing was written, so nothing may be handed to the opener.
    EXPECT_TRUE(opener.opened.empty());
    // The plain failure text: nothing of the request stands on the page.
    EXPECT_EQ(status, toQString(Marker("NoForm", "Message", 37)));
}

// The write succeeds and only the opening fails, which must not be reported like the failure in
// the test before.
TEST_F(SchoolScoresPdf, WithoutAProgramTheFileStaysAndTheUserIsTold)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    // Lets the opener answer that no program took the file.
    opener.answer = false;
    BuildPdf(11, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    ASSERT_EQ(Written().size(), 1u);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A written file is no failure: the box informs, and it and the status
    // bar give the path.
    const QString path = QString::fromStdString(Written()[0].string());
    // The box is marked as information, begins with the message text and contains the path; the
    // status bar shows the path alone.
    EXPECT_TRUE(dialogs.shown()[0].information);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(toQString(Marker("NoForm", "Message", 27))));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(path));
    EXPECT_EQ(status, path);
}

} // namespace
} // namespace zembrik
