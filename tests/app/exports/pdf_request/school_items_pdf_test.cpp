// School item analyses straight to PDF: one file per school or per answer
// key set, blocks of 25 questions with their numbers and key letters, and
// the students' coloured marks read back from the document.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/school_item_pdfs.h"

#include "report_model/answer_list_frames.h"

#include "model/list_registry.h"
#include "model/record_copies.h"
#include "model/record_list.h"
#include "model/utf.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::RequestPdfTab;

// Builds one school's document without going through a request. The frames stay in a member
// because the tests compare the document with them afterwards; another BuiltFor call replaces
// them, so pointers into the earlier frames must not be used after it.
struct SchoolItemsPdf : RequestPdfTab {
    BuiltPdf BuiltFor(const School& school, int set)
    {
        const RequestPdfContext c = Context();
        // Set 0 asks for the whole exam, and a higher number only for the students of that
        // booklet.
        frames = SchoolItemFrames(c, data.reportExam, data.instance, school.ScID,
                                  CollectReportStudentIds(c.population, school.ScID, 0), set);
        std::vector<const FrameModel*> walk;
        // The walk points into the member vector, so it is filled only once the vector has its
        // final size.
        for (const FrameModel& f : frames) walk.push_back(&f);
        PdfExportContext pc;
        pc.env.exam = data.reportExam;
        return BuildReportPdf(SchoolItemsExporter(), walk, pc);
    }
    // Number of question blocks in the whole exam. Sections are cut separately, so a block never
    // spans two of them.
    int Chunks() const
    {
        int n = 0;
        for (const Section* s = data.reportExam->sections.head; s != nullptr; s = s->next)
            n += static_cast<int>(QuestionChunks(s->NumQS).size());
        return n;
    }
    std::vector<FrameModel> frames;
};

// Checks the first block of the first section in full: its bands' widths and headings, the key
// letters under the numbers, and the first student's marks against the frame they came from.
TEST_F(SchoolItemsPdf, WholeExamBlocksCarryNumbersKeysAndColouredMarks)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    ASSERT_EQ(data.reportExam->SUC, 0);
    const BuiltPdf built = BuiltFor(*school, 0);
    const pdf::PdfDocument& doc = *built.document;
    EXPECT_EQ(doc.page().widthMm, 210);
    EXPECT_EQ(test::Text(doc.header()), Utf8(Marker("NoForm", "ReportItems", 26)));
    ASSERT_EQ(doc.sections().size(), 1u);
    const auto tables = test::Tables(doc.sections()[0]);
    // The caption table, then per block a heading and an answer table a
    // column band, each band within the page and led by the pupil columns.
    ASSERT_GE(tables.size(), static_cast<std::size_t>(1 + 2 * Chunks()));
    EXPECT_EQ(tables[0]->widths(), (std::vector<double>{85, 226, 85, 141}));
    EXPECT_EQ(test::Text(*tables[0], 1, 0), data.reportExam->Info.utf8());

    // Students without a sheet get no row, so only those with one are counted for the expected
    // table height.
    int withSheet = 0;
    for (int sid : CollectReportStudentIds(Context().population, school->ScID, 0))
        if (FindScan(data.instance, sid) != nullptr) ++withSheet;
    ASSERT_GT(withSheet, 0);
    // The first block ends at 25 questions or at the section's end: a section of 20 gives 20.
    const int chunk = std::min(25, data.reportExam->sections.head->NumQS);
    // Starts at table 1 to pass over the caption table, and takes three leading pupil columns per
    // band.
    const test::BandedBlock block = test::ItemBlock(tables, 1, 3, chunk);
    ASSERT_FALSE(block.questions.empty());
    const FrameModel* first = nullptr;
    // The first frame of this class is the first student's row, the one compared cell by cell
    // below.
    for (const FrameModel& f : frames)
        if (f.className == "TSchoolItemsFrame2") {
            first = &f;
            break;
        }
    ASSERT_NE(first, nullptr);
    // Sums the questions over the bands. Each band repeats the three pupil columns, so a band of
    // 18 columns holds 15 questions, and one of 13 holds the other 10 of a block of 25.
    int held = 0;
    for (std::size_t b = 0; b < block.questions.size(); ++b) {
        const pdf::RenderTable& heading = *block.captions[b];
        const pdf::RenderTable& answers = *block.questions[b];
        EXPECT_EQ(std::vector<double>(heading.widths().begin(), heading.widths().begin() + 3),
                  (std::vector<double>{34, 34, 130}));
        EXPECT_EQ(test::Text(heading, 1, 0), "No");
        EXPECT_EQ(test::Text(heading, 3, 0), data.reportExam->sections.head->Name.utf8());
        double width = 0;
        for (double w : answers.widths()) width += w;
        EXPECT_LE(width, Mm(200));
        // One heading row, then one row per student with a sheet, repeated in full in every band.
        ASSERT_EQ(answers.rows().size(), static_cast<std::size_t>(1 + withSheet));
        EXPECT_EQ(test::Text(answers, 1, 1), Utf8(first->item("StNoText")->caption));
        EXPECT_EQ(test::Text(answers, 2, 1), Utf8(first->item("StudentNameText")->caption));
        held += static_cast<int>(answers.widths().size()) - 3;
    }
    EXPECT_EQ(held, chunk);
    // Question numbers with the first key's letters beneath.
    const std::u16string key = data.reportExam->answerKeys.head->Answers.str();
    // The printed number counts from 1, while the cell position and ItemKeyMark count from 0.
    // Question 1 with key A reads as 1, a carriage return and A.
    for (int q = 1; q <= chunk; ++q)
        EXPECT_EQ(block.text(3, q - 1, 0), std::to_string(q) + "\r" + ItemKeyMark(*data.reportExam, 0, q - 1));
    EXPECT_EQ(ItemKeyMark(*data.reportExam, 0, 0), Utf8(key.substr(0, 1)));
    // The first student row copies its frame's marks, boxed on their colours.
    const GridModel& g = *first->grid("ScoresGrid");
    // Counts the cells that hold text, so that the font check cannot pass merely because every
    // cell was empty.
    int marks = 0;
    for (int c = 0; c < g.colCount(); ++c) {
        // Row 1 of the document is row 0 of the frame's grid, as the grid has no heading row of
        // its own.
        const pdf::RenderCell* cell = block.cell(3, c, 1);
        ASSERT_NE(cell, nullptr) << c;
        EXPECT_EQ(block.text(3, c, 1), Utf8(g.text(c, 0)));
        const FrameCell* src = g.find(c, 0);
        // A grid cell that is absent or has no background of its own is expected in white.
        const FrameColor back = src != nullptr && src->hasBackground ? src->background : colours::kWhite;
        EXPECT_EQ(cell->bgColor, pdf::FromRgb(ToRgb(back))) << c;
        EXPECT_EQ(cell->borderTop, 1);
        // A cancelled question's cell is empty.
        if (const auto runs = test::Runs(*cell); !runs.empty()) {
            EXPECT_EQ(runs[0]->font.size, kReadablePoints);
            ++marks;
        }
    }
    EXPECT_GT(marks, 0);
    // The text font in the state is still 6, although the marks themselves were read back at the
    // readable size.
    EXPECT_EQ(built.state.fonts.PdfTextFont.size, 6);
}

// With SUC set the request writes one file per answer key. The second set is then built directly
// to compare its rows with the sheets of that booklet.
TEST_F(SchoolItemsPdf, SeparateSetsGetAFileEachWithTheirOwnStudents)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    ASSERT_GE(data.reportExam->answerKeys.count, 2);
    data.reportExam->SUC = 1;
    BuildPdf(16, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    const auto files = Written();
    EXPECT_EQ(files.size(), static_cast<std::size_t>(data.reportExam->answerKeys.count));
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The name ends in the school's id and the set's number counted from 1: school 12 and set
        // 2 end in _12_2.pdf. Matching by index also needs Written() to list the files in set
        // order.
        std::string end(1, '_');
        end.append(std::to_string(school->ScID)).append(1, '_').append(std::to_string(i + 1)).append(".pdf");
        EXPECT_TRUE(files[i].filename().string().ends_with(end)) << files[i];
    }
    EXPECT_EQ(opener.opened.size(), files.size());
    // Set 2's file lists only the sheets of booklet 2, and names its set.
    const BuiltPdf built = BuiltFor(*school, 2);
    const auto tables = test::Tables(built.document->sections()[0]);
    EXPECT_NE(test::Text(*tables[0], 1, 0).find(Utf8(Marker("NoForm", "MiscItems", 16)) + " B"), std::string::npos);
    // The set is worked out from each sheet, since the student list alone does not tell which
    // booklet was used.
    int booklet2 = 0;
    for (int sid : CollectReportStudentIds(Context().population, school->ScID, 0)) {
        const Scan* sheet = FindScan(data.instance, sid);
        if (sheet != nullptr && BookletOfSheet(data.reportExam, sheet).set == 2) ++booklet2;
    }
    // Table 0 is the caption and table 1 the first heading, so table 2 is the first one with
    // student rows.
    EXPECT_EQ(tables[2]->rows().size(), static_cast<std::size_t>(1 + booklet2));
    for (const FrameModel& f : frames)
        if (f.className == "TSchoolItemsFrame2") {
            EXPECT_EQ(BookletOfSheet(data.reportExam, FindScan(data.instance, f.fields.StudentId)).set, 2);
        }
    data.reportExam->SUC = 0;
}

// Uses a small exam built by hand, so each expected mark can be followed from the two keys, the
// order of booklet B and the one Fib record.
TEST_F(SchoolItemsPdf, KeyMarksFollowTheSetsOrderAndTheItemKinds)
{
    Exam exam;
    Section section;
    section.SectionID = 7;
    section.NumQS = 4;
    // The lists link to local objects, so the exam is usable only while these are in scope.
    exam.sections.head = exam.sections.tail = &section;
    exam.sections.count = 1;
    AnswerKey a, b;
    a.Set = 1;
    a.Len = 4;
    a.Answers = u"ABCD";
    b.Set = 2;
    b.Len = 4;
    // While this is set, questions are taken in the first booklet's numbering and looked up
    // through Order. It is cleared at the end to show the direct reading.
    b.OEs = 1;
    b.Answers = u"DCBA";
    // Booklet B asks question 1 of A at its position 3, and so on.
    const int order[] = {3, 2, 1, 0};
    std::copy(std::begin(order), std::end(order), b.Order);
    a.next = &b;
    exam.answerKeys.head = &a;
    exam.answerKeys.tail = &b;
    exam.answerKeys.count = 2;
    Fib fib;
    fib.Section = 7;
    // Index counts from 1 within the section, so 4 marks the question that ItemKeyMark calls 3.
    fib.Index = 4;
    exam.fibs.head = exam.fibs.tail = &fib;
    exam.fibs.count = 1;
    struct Case {
        int set, question;
        const char* mark;
    };
    // Set 0 reads the first key. In set 2, question 0 goes through Order[0] = 3 to the letter A,
    // and question 3 through Order[3] = 0 to D, with a B in front for the Fib item. An unknown
    // set, or a question past the end, gives an empty mark.
    const Case cases[] = {{0, 0, "A"}, {1, 1, "B"}, {2, 0, "A"}, {2, 1, "B"}, {2, 3, "BD"}, {3, 0, ""}, {0, 9, ""}};
    for (const Case& c : cases) EXPECT_EQ(ItemKeyMark(exam, c.set, c.question), c.mark) << c.set << " " << c.question;
    b.OEs = 0;
    // Without the order, question 0 takes the first letter of DCBA as it stands.
    EXPECT_EQ(ItemKeyMark(exam, 2, 0), "D");
}

// Three requests in a row, each counted by the files it leaves: all schools, ticked ids that match
// no school, and a school with one set lacking its key.
TEST_F(SchoolItemsPdf, SelectorsAndMissingKeys)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    // Selector 0 walks the school selector's schools that have students.
    int withStudents = 0;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (!CollectReportStudentIds(Context().population, s->ScID, 0).empty()) ++withStudents;
    BuildPdf(16, [](ReportRequest& r) { r.SchoolSel = 0; });
    EXPECT_EQ(Written().size(), static_cast<std::size_t>(withStudents));
    // Cleared so that the next check sees only what its own request writes.
    for (const auto& f : Written()) std::filesystem::remove(f);
    // Ticked ids: an unknown one is passed over.
    reports->spine.tickedIds = {{987654, 1, 0}};
    BuildPdf(16, [](ReportRequest& r) { r.SchoolSel = -1; });
    EXPECT_TRUE(Written().empty());
    // A set without its key gives no file; the others are written.
    data.reportExam->SUC = 1;
    const int keep = data.reportExam->answerKeys.tail->Set;
    // No set is asked for under this number, so the last set finds no key while the number of keys
    // stays the same.
    data.reportExam->answerKeys.tail->Set = 9;
    BuildPdf(16, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    // Put back before the check, together with SUC, so that the exam is whole again whatever the
    // result.
    data.reportExam->answerKeys.tail->Set = keep;
    data.reportExam->SUC = 0;
    EXPECT_EQ(Written().size(), static_cast<std::size_t>(data.reportExam->answerKeys.count - 1));
}

// Every school's file of one request finds its rows' pupils and classes
// through the request's one index: the records stepped over stay a few per
// school, where a look-up per row walked the roll once per pupil and block.
TEST_F(SchoolItemsPdf, EverySchoolsRowsAreFoundThroughOneIndex)
{
    // The index is made once, outside the loop, and the same context then serves every school.
    const RequestPdfContext c = IndexedContext(Context());
    ASSERT_NE(c.population.index, nullptr);
    std::size_t frames = 0;
    std::uint64_t schools = 0;
    // The counter runs on between uses, so only the difference from this point belongs to the loop
    // below.
    const std::uint64_t before = rollWalkSteps;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next, ++schools)
        frames += SchoolItemFrames(c, data.reportExam, data.instance, s->ScID,
                                   CollectReportStudentIds(c.population, s->ScID, 0), 0)
                      .size();
    const std::uint64_t steps = rollWalkSteps - before;
    const std::uint64_t sheets = static_cast<std::uint64_t>(data.instance->scans.count);
    // More frames than schools shows that rows were really made; a low step count for an empty
    // result would prove nothing.
    ASSERT_GT(frames, schools);
    // The limit grows with the schools and not with the sheets: 3 schools allow 12 steps however
    // many students they have.
    EXPECT_LE(steps, schools * 4) << steps << " records stepped over for " << sheets << " sheets in " << schools
                                  << " schools";
}

} // namespace
} // namespace zembrik
