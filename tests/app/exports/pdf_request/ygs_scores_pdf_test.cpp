// Score lists of four-test format exams straight to PDF: one landscape file
// per school, averages and students ranked by the request's score type.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/ygs_score_pdf.h"
#include "exports/pdf_screen/ygs_score_tables.h"
#include "platform/pdf_layout.h"

#include "report_model/frame_rules.h"
#include "report_model/ygs_lists.h"

#include "model/list_registry.h"
#include "model/record_list.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace zembrik {
namespace {

using test::RequestPdfTab;

// Builds the score list PDF of a school and checks its tables, ranking and layout against the
// frame models and evaluation records it came from. BuiltFor assembles the document in memory and
// leaves the models in `frames`, which the tests then read back; Request goes the whole way to
// files on disk, counted through Written. Tests set userType before BuiltFor or the page inputs
// use it. Some also edit the exam or sitting they share with the fixture, and put the edited
// records back before they end.
struct YgsScoresPdf : test::YgsRequestTab {
    // Kept as a member so that the models outlive BuiltFor and can be compared with the finished
    // document. The next BuiltFor call replaces them, and pointers into the earlier list no longer
    // hold.
    std::vector<FrameModel> frames;

    BuiltPdf BuiltFor(const School& school, int scoreType)
    {
        ReportRequest request{};
        request.Kind = 11;
        request.ScoreType = scoreType;
        frames = YgsScoresFrames(Context(), exam, instance, school, YgsSchoolStudentIds(*instance, school), request);
        std::vector<const FrameModel*> walk;
        // The exporter takes pointers, so they are collected only once `frames` has its final
        // size; adding a model afterwards could move the others and leave the walk dangling.
        for (const FrameModel& f : frames) walk.push_back(&f);
        PdfExportContext pc;
        pc.env.exam = exam;
        return BuildReportPdf(YgsScoresExporter(), walk, pc);
    }
    // This overload hides the base class's Request, so the call has to name the base; unqualified,
    // it would look here first and not accept three arguments.
    void Request(int schoolSel) { YgsRequestTab::Request(11, schoolSel, true); }
};

TEST_F(YgsScoresPdf, EachPickedSchoolGetsALandscapeFile)
{
    const School* a = Lists().Schools.head;
    ASSERT_NE(a, nullptr);
    const School* b = a->next;
    ASSERT_NE(b, nullptr);
    Request(a->ScID);
    ASSERT_EQ(Written().size(), 1u);
    EXPECT_TRUE(Written()[0].filename().string().starts_with("NoForm_ReportItems_32_"));
    // The first file is removed so that the count after the next request covers that request
    // alone.
    std::filesystem::remove(Written()[0]);
    // Three ids are ticked, but 987654 yields no file, so the -1 request leaves two. The ticked
    // order, b before a, differs from the list's.
    reports->spine.tickedIds = {{b->ScID, 1, 0}, {987654, 1, 0}, {a->ScID, 1, 0}};
    Request(-1);
    EXPECT_EQ(Written().size(), 2u);
    // The opener's record is not cleared between requests: one file from the first and two from
    // the second make three.
    EXPECT_EQ(opener.opened.size(), 3u);
    // Without a key nothing is written.
    for (const auto& f : Written()) std::filesystem::remove(f);
    // Only the head pointer is taken away, so the key list itself stays whole. It goes back
    // straight after the request, before the check, so the exam has its key again whatever the
    // result.
    AnswerKey* keys = exam->answerKeys.head;
    exam->answerKeys.head = nullptr;
    Request(a->ScID);
    exam->answerKeys.head = keys;
    EXPECT_TRUE(Written().empty());
}

TEST_F(YgsScoresPdf, AveragesAndStudentsComeHighestFirst)
{
    const School* school = Lists().Schools.head;
    ASSERT_NE(school, nullptr);
    // User type 8 adds a general row above the school's average and type 3 does not, so both table
    // shapes are covered.
    for (int type : {3, 8}) {
        userType = type;
        // The score index counts from zero: 1 picks Score[1] and AvrTypeScores[1], and the legend
        // prints it as YGS-2.
        const int k = 1;
        const BuiltPdf built = BuiltFor(*school, k);
        const pdf::PdfDocument& doc = *built.document;
        EXPECT_EQ(doc.page().widthMm, 297);
        // The page shows the title block's title; the file takes its own.
        EXPECT_EQ(test::Text(doc.header()).substr(0, 21), Utf8(Marker("NoForm", "ReportItems", 12)));
        const auto tables = test::Tables(doc.sections()[0]);
        // The band counts are worked out from the printable width, so the expected number of
        // tables follows the page and its margins instead of being fixed here.
        const double content = doc.page().widthMm - doc.page().marginLeftMm - doc.page().marginRightMm;
        const std::size_t averageBands = YgsColumnBands(AllTwentyYgsLayout(), false, content).size();
        const std::size_t studentBands = YgsColumnBands(AllTwentyYgsLayout(), true, content).size();
        // The order is the title block at 0, the bands of averages from 1, then the student bands
        // from 1 + averageBands. The indexes below rely on it.
        ASSERT_EQ(tables.size(), 1 + averageBands + studentBands);
        EXPECT_EQ(tables[0]->widths(), (std::vector<double>{85, 481, 85, 255}));
        EXPECT_EQ(test::FirstRun(*tables[0], 1, 0)->font.size, kReadablePoints);

        // Legend: the chosen score type, then the averages.
        const pdf::RenderTable& averages = *tables[1];
        EXPECT_NE(test::Text(averages, 0, 0).find(" : YGS-2 \n"), std::string::npos);
        EXPECT_EQ(averages.rows()[0].bgColor, kShadeCaption);
        std::vector<std::pair<double, std::string>> classes;
        // Rebuilds the expected class rows from the evaluation: entries with SectionID 0 whose
        // class belongs to this school and has at least one counted part. Other entries must not
        // show up as rows.
        for (const EvalClass* c = instance->evalClasses.head; c != nullptr; c = c->next) {
            const Class* cls = c->SectionID == 0 ? FindClass(Lists(), c->CID) : nullptr;
            if (cls != nullptr && cls->ScID == school->ScID && c->TotalParts > 0)
                classes.emplace_back(c->AvrTypeScores[k], cls->ClassName.utf8());
        }
        // With a single class any order would pass, so at least two are required.
        ASSERT_GE(classes.size(), 2u);
        // A stable sort keeps classes with equal averages in list order. The rows are compared
        // name by name, so swapped ties would fail the test.
        std::stable_sort(classes.begin(), classes.end(),
                         [](const auto& x, const auto& y) { return x.first > y.first; });
        const int general = type == 8 ? 1 : 0;
        // The rows are the caption, the general row if there is one, the school, then the classes.
        // For type 8 with three classes that is 1 + 1 + 1 + 3 = 6, and the first class stands in
        // row 3.
        ASSERT_EQ(averages.rows().size(), 1 + general + 1 + classes.size());
        if (general == 1) {
            EXPECT_EQ(test::Text(averages, 0, 1), Utf8(Marker("NoForm", "MiscItems", 26)));
        }
        EXPECT_EQ(test::Text(averages, 0, 1 + general), Utf8(SchoolDisplayName(school->Name.view())));
        for (std::size_t i = 0; i < classes.size(); ++i)
            EXPECT_EQ(test::Text(averages, 0, static_cast<int>(2 + general + i)), classes[i].second);
        auto values = test::Nested(averages, 2, 1 + general);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->widths()[0], Mm(17));
        EXPECT_EQ(values->widths()[6], Mm(22));
        EXPECT_EQ(test::FirstRun(*values, 0, 1)->font.size, kReadablePoints);

        // Students of the school with results, by their second score.
        const pdf::RenderTable& students = *tables[1 + averageBands];
        const std::vector<int> ids = YgsSchoolStudentIds(*instance, *school);
        ASSERT_EQ(students.rows().size(), ids.size() + 1);
        // Larger than the scores met here, so the first student passes the comparison.
        double previous = 1e300;
        int r = 0;
        for (const FrameModel& f : frames) {
            // The list also holds frames that are not pupils. Counting only the pupil frames keeps
            // r equal to the table row, with the caption in row 0 and the first pupil in row 1.
            if (f.className != "TYGSFrame") continue;
            ++r;
            // The score is read from the evaluation record, not from the printed text, so the
            // order is checked against the source. Equal scores are allowed.
            const double score = FindEval(instance, f.request.StudentSel)->sections.head->Score[k];
            EXPECT_LE(score, previous);
            previous = score;
            EXPECT_EQ(test::Text(students, 2, r), Utf8(f.item("StNoText")->caption));
            EXPECT_EQ(students.rows()[static_cast<std::size_t>(r)].bgColor, r % 2 == 1 ? kShadeWhite : kShadeGrey);
        }
        EXPECT_EQ(static_cast<std::size_t>(r), ids.size());
        auto row = test::Nested(students, 4, 1);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->widths()[6], Mm(15));
    }
}

// What a school's file lists and in which order: the averages rows' texts
// and the pupils, one line each.
std::vector<std::string> Listing(const std::vector<const FrameModel*>& frames)
{
    std::vector<std::string> out;
    for (const FrameModel* f : frames) {
        std::string line;
        // The id starts at offset 6, after "pupil "; the ranking test cuts the line there to get
        // the id back.
        if (f->className == "TYGSFrame") line.append("pupil ").append(std::to_string(f->request.StudentSel));
        if (f->className == "TYGSAvrgFrame") {
            line = "averages";
            for (const FrameItem& i : f->items) line.append(" ").append(Utf8(i.caption));
        }
        // Frames of other classes leave the line empty and are dropped, so the page and the file
        // may differ in those without failing the comparison.
        if (!line.empty()) out.push_back(std::move(line));
    }
    return out;
}

// The school's file ranks its groups and pupils as the school's page does,
// a pupil whose sheet is gone included: both list him after the pupils
// with sheets.
TEST_F(YgsScoresPdf, RanksAsTheSchoolsPageDoes)
{
    const School* school = Lists().Schools.head;
    ASSERT_NE(school, nullptr);
    userType = 8;
    // The page builder gets the same exam, sitting and user type as the file, so a difference in
    // the listings comes from how each builds and ranks its frames.
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    in.userType = userType;
    const auto compare = [&](int type) {
        ReportRequest request{};
        request.Kind = 11;
        request.ScoreType = type;
        // `page` and `file` own the frames that the pointer lists refer to, so both must live
        // until Listing has turned them into strings.
        const std::vector<PageFrame> page = BuildYgsScoresPage(in, request, school, nullptr, 0);
        std::vector<const FrameModel*> onPage;
        onPage.reserve(page.size());
        for (const PageFrame& f : page) onPage.push_back(&f.frame);
        const std::vector<FrameModel> file =
            YgsScoresFrames(Context(), exam, instance, *school, YgsSchoolStudentIds(*instance, *school), request);
        std::vector<const FrameModel*> inFile;
        inFile.reserve(file.size());
        for (const FrameModel& f : file) inFile.push_back(&f);
        std::vector<std::string> listed = Listing(onPage);
        EXPECT_EQ(Listing(inFile), listed) << "score type " << type;
        return listed;
    };
    for (int type : {0, 2, 5}) compare(type);

    const std::vector<std::string> before = compare(1);
    ASSERT_GE(before.size(), 4u);
    // The first pupil line is the highest ranked one. Taking the sheet from him shows the rule
    // best, since he has to move from the top to the very end.
    const std::string top =
        *std::find_if(before.begin(), before.end(), [](const std::string& l) { return l.starts_with("pupil "); });
    // "pupil 57" cut at offset 6 gives 57, the id whose sheet is looked up.
    Scan* sheet = FindScan(instance, std::stoi(top.substr(6)));
    ASSERT_NE(sheet, nullptr);
    // The sheet is only taken off the list, not deleted, because it is linked in again at the end.
    Unlink(instance->scans, sheet);
    sheet->next = sheet->prev = nullptr;
    // The list was edited directly, so the revision is renewed by hand; anything that remembers
    // the records by revision would otherwise still count the sheet.
    instance->Revision = NextRecordRevision();
    const std::vector<std::string> after = compare(1);
    EXPECT_EQ(after.back(), top);
    // The sheet returns at the tail, not at its old place, so the sitting holds the same sheets
    // but perhaps in another order.
    LinkAtTail(instance->scans, sheet);
    instance->Revision = NextRecordRevision();
}

// A request for every listed school finds its pupils and their records
// through one index: the records stepped over stay a few per school, where
// a look-up per pupil walked the whole roll and the sitting.
TEST_F(YgsScoresPdf, EverySchoolsFileLooksItsRowsUpThroughOneIndex)
{
    RequestPdfContext context = Context();
    context.listedIds.clear();
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) context.listedIds.push_back(s->ScID);
    const std::uint64_t schools = context.listedIds.size();
    ASSERT_GE(schools, 2u);
    ReportRequest request{};
    request.Kind = 11;
    // The counter keeps running across calls, so only the difference around the request is
    // measured.
    const std::uint64_t before = rollWalkSteps;
    const std::vector<RequestPdfOutcome> files = MakeYGSScoresPDFs(context, exam, instance, request);
    const std::uint64_t steps = rollWalkSteps - before;
    EXPECT_EQ(files.size(), schools);
    for (const RequestPdfOutcome& f : files) std::filesystem::remove(f.path);
    const std::uint64_t pupils = static_cast<std::uint64_t>(instance->evals.count);
    // The bound grows with schools and not with pupils: three schools allow 150 steps however many
    // pupils they have. The pupil count appears only in the failure message.
    EXPECT_LE(steps, schools * 50) << steps << " records stepped over for " << pupils << " pupils in " << schools
                                   << " schools";
}

// Declared ahead because the two overloads call each other: a table collects from its cells, and a
// cell from the tables placed in it.
void CollectRuns(const pdf::RenderCell& cell, std::vector<const pdf::TextRun*>& out);

void CollectRuns(const pdf::RenderTable& table, std::vector<const pdf::TextRun*>& out)
{
    for (const pdf::RenderRow& row : table.rows())
        for (const pdf::RenderCell& cell : row.cells) CollectRuns(cell, out);
}

void CollectRuns(const pdf::RenderCell& cell, std::vector<const pdf::TextRun*>& out)
{
    // A block is either text, whose runs are taken, or a nested cell, which is searched in turn.
    for (const auto& block : cell.blocks()) {
        if (const auto* text = std::get_if<pdf::TextBlock>(&block))
            for (const pdf::TextRun& run : text->runs) out.push_back(&run);
        else
            CollectRuns(*std::get<std::unique_ptr<pdf::RenderCell>>(block), out);
    }
    // Placed items that are not tables, such as images, carry no runs and are passed over.
    for (const pdf::PlacedItem& item : cell.items())
        if (const auto* t = std::get_if<std::shared_ptr<pdf::RenderTable>>(&item.item)) CollectRuns(**t, out);
}

// On paper every word of the list is readable: no type under 7 pt. The
// twenty columns that do not fit beside the names follow in column bands,
// each led by the same names, every figure in one band whole on one line,
// and no band reaches past the page's margin.
TEST_F(YgsScoresPdf, EveryFigurePrintsReadablyInBandsLedByTheNames)
{
    const School* school = Lists().Schools.head;
    ASSERT_NE(school, nullptr);
    userType = 8;
    const BuiltPdf built = BuiltFor(*school, 0);
    const pdf::PdfDocument& doc = *built.document;
    // The title block and the list; the comparisons follow in sections of their own.
    std::vector<const pdf::TextRun*> runs;
    CollectRuns(doc.header(), runs);
    CollectRuns(doc.sections()[0], runs);
    // Guards the size check below, which would pass without testing anything if the walk found no
    // runs.
    ASSERT_GT(runs.size(), 100u);
    for (const pdf::TextRun* run : runs) EXPECT_GE(run->font.size, kReadablePoints) << run->text;

    const auto tables = test::Tables(doc.sections()[0]);
    const double content = doc.page().widthMm - doc.page().marginLeftMm - doc.page().marginRightMm;
    const std::size_t averageBands = YgsColumnBands(AllTwentyYgsLayout(), false, content).size();
    const std::size_t studentBands = YgsColumnBands(AllTwentyYgsLayout(), true, content).size();
    ASSERT_GE(studentBands, 2u);
    ASSERT_EQ(tables.size(), 1 + averageBands + studentBands);
    // Line counts and horizontal positions exist only after layout; the built document knows just
    // widths and fonts.
    const pdf::LayoutResult laid = pdf::LayOut(doc);
    ASSERT_TRUE(laid) << laid.error;
    const double right = laid.document->pageWidth() - pdf::MmToPointsExact(doc.page().marginRightMm);
    int r = 0;
    for (const FrameModel& f : frames) {
        if (f.className != "TYGSFrame") continue;
        ++r;
        SCOPED_TRACE(Utf8(f.item("StudentNameText")->caption));
        const GridModel& g = *f.grid("ScoresGrid");
        std::vector<std::string> shown;
        for (std::size_t b = 0; b < studentBands; ++b) {
            // Row r is the same pupil in every band, so one index serves all of them. The four
            // leading cells must repeat those of the first band.
            const pdf::RenderTable& band = *tables[1 + averageBands + b];
            for (int key = 0; key < 4; ++key)
                EXPECT_EQ(test::Text(band, key, r), test::Text(*tables[1 + averageBands], key, r));
            EXPECT_EQ(test::Text(band, 3, r), Utf8(f.item("StudentNameText")->caption));
            const auto scores = test::Nested(band, 4, r);
            ASSERT_NE(scores, nullptr);
            for (int c = 0; c < static_cast<int>(scores->widths().size()); ++c) {
                // Heading and figure are joined and gathered band after band. If the first band
                // held twelve columns, column 0 of the second would be grid column 12, so the
                // joined list shows a column that is missing, doubled or out of order.
                shown.push_back(test::Text(*scores, c, 0) + "|" + test::Text(*scores, c, 1));
                for (int line = 0; line < 2; ++line) {
                    const pdf::RenderCell& cell =
                        scores->rows()[static_cast<std::size_t>(line)].cells[static_cast<std::size_t>(c)];
                    for (const auto& block : cell.blocks())
                        for (const pdf::Placement& p : laid.document->PlacementsOf(&std::get<pdf::TextBlock>(block)))
                            EXPECT_EQ(p.lines, 1) << test::Text(*scores, c, line);
                }
            }
        }
        std::vector<std::string> expected;
        expected.reserve(20);
        // The expected list comes straight from the model's grid, columns 0 to 19 in order.
        for (int c = 0; c < 20; ++c) expected.push_back(Utf8(g.text(c, 0)) + "|" + Utf8(g.text(c, 1)));
        EXPECT_EQ(shown, expected);
    }
    ASSERT_GT(r, 2);
    // Starts at 1 to leave out the title block. The half point of tolerance absorbs rounding in
    // the converted widths.
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (const pdf::Placement& p : laid.document->PlacementsOf(tables[t].get()))
            EXPECT_LE(p.x + p.width, right + 0.5) << t;
}

} // namespace
} // namespace zembrik
