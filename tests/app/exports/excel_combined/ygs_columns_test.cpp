// The demo's four-test exam has two subsections in every test: nothing for
// three of the list's nine subsection places, and two subsections (test 1's)
// the list has no place for. Each figure must still stand under the caption
// of its own score type, test, subsection or the whole exam, on screen, in
// both workbook layouts and in both PDF layouts, and the averages' columns
// must name what the students' columns below them name.

#include "export_readback.h"

#include "app/support/pdf_probe.h"
#include "app/support/report_fixture.h"

#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/excel_institution/ygs_frames.h"
#include "exports/pdf_request/ygs_score_pdf.h"
#include "exports/pdf_screen/ygs_score_tables.h"

#include "report_model/ygs_lists.h"

#include "model/exam_lookups.h"
#include "model/leading_number.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/statistics_formulas.h"

#include <cmath>
#include <functional>
#include <optional>

namespace zembrik::combined_excel {
namespace {

// The footer form captions the averages and the header form the students; the two also differ in
// how they caption a subsection.
constexpr const char* kFooterForm = "TYGSFooterFrame";
constexpr const char* kHeaderForm = "TYGSHeaderFrame";

// What one place of a list shows: a number or a text, and the text under it.
struct PlaceShown {
    // Empty where no figure stands, which keeps a blank place apart from a shown 0.
    std::optional<double> number;
    std::u16string text;
    std::u16string below;
};

PlaceShown FromTexts(std::u16string_view value, std::u16string_view below)
{
    PlaceShown p;
    // A text without any digit, such as a lone dash, counts as no figure, while the text itself is
    // kept, so ExpectNothing still objects to it.
    if (value.find_first_of(u"0123456789") != std::u16string_view::npos) p.number = LeadingReal(value);
    p.text = value;
    p.below = below;
    return p;
}

PlaceShown FromCell(const ReadCell& value, std::u16string below)
{
    // Only a true number cell gives a figure. One written as text leaves the number empty and
    // fails ExpectFigure, even if it looks right on the sheet.
    PlaceShown p;
    if (value.kind == ReadCell::Kind::Number)
        p.number = value.number;
    else
        p.text = value.text;
    p.below = std::move(below);
    return p;
}

PlaceShown FromSheet(const Worksheet& s, int r, int c)
{
    PlaceShown p;
    p.number = test::RealAt(s, r, c);
    if (!p.number) {
        // A cell holding an integer would otherwise pass for a place without a figure.
        if (const std::optional<std::int32_t> i = test::IntAt(s, r, c)) p.number = *i;
    }
    p.text = test::TextAt(s, r, c);
    p.below = test::TextAt(s, r + 1, c);
    return p;
}

// A list as one medium shows it: the captions of the averages and of the
// students, and each row's places under them, rows in page order.
struct ListShown {
    std::string medium;
    // Twenty places are 6 score types, 5 for the whole exam and its four tests, and 9 for
    // subsections; the short layout of eleven drops those 9.
    bool allTwenty = true;
    // The index is the column: averages[r][c] stands under averageCaptions[c], and students[r][c]
    // under studentCaptions[c].
    std::vector<std::u16string> averageCaptions, studentCaptions;
    std::vector<std::vector<PlaceShown>> averages, students;
};

// What a caption names: a score type (section -1, `subsect` its index), a
// test, a subsection or the whole exam (section 0); section -2 for nothing.
struct Named {
    int section = -2;
    int subsect = 0;
    friend bool operator==(const Named&, const Named&) = default;
};

Named NamedBy(std::u16string_view caption, const char* form, const Exam& exam)
{
    // The marks carry the form's name, so a footer caption is not recognised as a header one.
    // "TYGSHeaderFrame.YGS_3_Text.0" gives {-1, 2}, since the captions count from 1 and the score
    // arrays from 0.
    for (int k = 1; k <= 6; ++k)
        if (caption == Mark(form, ("YGS_" + std::to_string(k) + "_Text").c_str(), 0)) return {-1, k - 1};
    for (int s = 0; s <= 4; ++s)
        if (caption == Mark(form, ("Sect_" + std::to_string(s) + "_Text").c_str(), 0)) return {s, 0};
    // Footer captions add the number of questions to a subsection's name: a subsection "Algebra"
    // of 12 questions is "Algebra [12]" over the averages and "Algebra" over the students.
    const bool withCount = std::string_view(form) == kFooterForm;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next)
        for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
            const std::u16string name =
                withCount ? sub->Name.str() + u" [" + Utf8ToUtf16(std::to_string(sub->NumQS)) + u"]" : sub->Name.str();
            // Subsections are known by name alone, so two of one name would both come out as the
            // first; expectLinedUp then reports the place as named twice.
            if (caption == name) return {s->SectionID, sub->ID};
        }
    // An empty caption and an unknown one both end here; expectLinedUp tells them apart by the
    // text.
    return {};
}

std::u16string Rwb(int r, int w, int b)
{
    // Right, wrong and blank counts in the form the lists print: 12, 3 and 5 give "12-3-5".
    return Utf8ToUtf16(std::to_string(r) + "-" + std::to_string(w) + "-" + std::to_string(b));
}

void ExpectNothing(const PlaceShown& p)
{
    // The message is built only when the check fails, that is, when there is a number to read.
    EXPECT_FALSE(p.number.has_value()) << *p.number;
    EXPECT_EQ(p.text, u"");
}

void ExpectFigure(const PlaceShown& p, double want, double tolerance)
{
    // A failure leaves only this function, so the remaining places of the list are still checked.
    ASSERT_TRUE(p.number.has_value()) << "no figure where " << want << " belongs; text \"" << Utf16ToUtf8(p.text)
                                      << "\"";
    // The callers' tolerances lie just above half a unit of the last decimal compared: 6e-4 admits
    // a value rounded to three decimals (12.3456 shown as 12.346 is 0.0004 off), and 6e-3 one
    // rounded to two.
    EXPECT_NEAR(*p.number, want, tolerance);
}

// Scores the demo exam once for a test and builds one school's list from it. The expectations are
// taken from the evaluation records behind the list, not from the frames, so a figure placed
// wrongly in the frames themselves is caught too.
struct DemoYgsColumns : ::testing::Test {
    ReportData data;
    CoefficientTables tables;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    const School* school = nullptr;
    std::vector<PageFrame> page;
    // Both point into `page`, which must not change after SetUp.
    std::vector<const FrameModel*> averageFrames, studentFrames;
    ExportHarness harness;

    void SetUp() override
    {
        // Comes before the page is built, because NamedBy recognises the score types and tests
        // only by their marker captions.
        InstallExportMarkers();
        data = GenerateReportData(datagen::Preset::Demo);
        exam = ScoreYgsExam(data, tables, "YGS Deneme");
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        // The shape that moved the columns.
        ASSERT_NE(FindSubSect(FindSectionById(exam, 1), 101), nullptr);
        ASSERT_NE(FindSubSect(FindSectionById(exam, 2), 202), nullptr);
        // Tests 2 to 4 have three places each in the list. With no third subsection there, places
        // stay empty in the middle of the row, where a later figure could slip to the left.
        ASSERT_EQ(FindSubSect(FindSectionById(exam, 2), 203), nullptr);
        ASSERT_EQ(FindSubSect(FindSectionById(exam, 4), 403), nullptr);
        // Takes the first school that has a whole-exam record (section 0) and is found in the
        // lists, so the page has results to show.
        for (const EvalSchool* r = instance->evalSchools.head; r != nullptr && school == nullptr; r = r->next)
            if (r->SectionID == 0) school = FindSchool(Lists(), r->ScID);
        ASSERT_NE(school, nullptr);
        // The school's list as the administrator sees it.
        ReportRequest request{};
        request.Kind = 11;
        ScoreListInputs in;
        in.userType = 8;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = instance;
        page = BuildYgsScoresPage(in, request, school, nullptr, 0);
        // Collected in page order, so that row r read back from any medium belongs to frame r
        // here.
        for (const PageFrame& p : page) {
            if (p.frame.className == "TYGSAvrgFrame") averageFrames.push_back(&p.frame);
            if (p.frame.className == "TYGSFrame") studentFrames.push_back(&p.frame);
        }
        // Guards against a page so short that the row checks would have next to nothing to
        // compare.
        ASSERT_GT(averageFrames.size(), 2u);
        ASSERT_GT(studentFrames.size(), 3u);
        harness.exam = exam;
    }
    void TearDown() override
    {
        // Exam, instance and school belong to the report data and are not to be used after this.
        // The marker texts are cleared too, so that a later test does not find them installed.
        FreeReportData();
        ClearTextTables();
    }

    const FrameModel& frameOf(const char* cls) const
    {
        for (const PageFrame& p : page)
            if (p.frame.className == cls) return p.frame;
        // Returns a reference and so has no way to say "none"; a missing frame ends the test with
        // the class name as the message.
        throw std::logic_error(cls);
    }

    // The averages' level record of one section: class, school or everyone.
    template <class F>
    auto groupRecord(const FrameModel& f, int section, F&& use) const
    {
        // The three record types differ, so the caller passes a generic callable. All three
        // branches must yield the same type, because the return type is deduced from them.
        if (f.fields.ItemType == 0) return use(FindEvalClass(instance, f.fields.ItemId, section));
        if (f.fields.ItemType == 1) return use(FindEvalSchool(instance, f.fields.ItemExtra, section));
        return use(FindEvalGeneral(instance, 1, section));
    }

    void expectAverage(const PlaceShown& p, const Named& n, const FrameModel& f) const
    {
        if (n.section == -2) return ExpectNothing(p);
        if (n.section == -1) {
            const double v = groupRecord(f, 0, [&](const auto* r) { return r->AvrTypeScores[n.subsect]; });
            // A score type without a positive average is not compared, as the media may show it in
            // different ways.
            if (v > 0) ExpectFigure(p, v, 6e-4);
            return;
        }
        // For a subsection only the presence of a figure and of the text under it is checked, not
        // their values.
        if (n.subsect != 0) {
            EXPECT_TRUE(p.number.has_value());
            EXPECT_NE(p.below, u"");
            return;
        }
        // Section 0 reaches this line as well and compares the whole exam's net.
        ExpectFigure(p, groupRecord(f, n.section, [](const auto* r) { return r->AvrNet; }), 6e-3);
    }

    void expectStudent(const PlaceShown& p, const Named& n, const Eval& e) const
    {
        // The score types are kept on the whole-exam record (section 0), not on those of the
        // single tests.
        const EvalSect* whole = FindEvalSectFrom(e.sections.head, 0);
        ASSERT_NE(whole, nullptr);
        if (n.section == -2) return ExpectNothing(p);
        if (n.section == -1) {
            const double v = whole->Score[n.subsect];
            // An unearned score may be shown as blank or as zero, but a positive figure there must
            // have come from another column.
            if (v > 0)
                ExpectFigure(p, v, 6e-4);
            else
                EXPECT_FALSE(p.number && *p.number > 0);
            return;
        }
        const EvalSect* r = FindEvalSectFrom(e.sections.head, n.section);
        ASSERT_NE(r, nullptr);
        if (n.subsect == 0) {
            // The net stands in the place and the counts below it. Checking both catches a column
            // whose two lines have come apart.
            ExpectFigure(p, r->Net, 6e-3);
            EXPECT_EQ(p.below, Rwb(r->Correct, r->Wrong, r->Empty));
            return;
        }
        const EvalSubSect* cell = FindEvalSectSubSect(r, n.subsect);
        ASSERT_NE(cell, nullptr);
        // The expected net is worked out from the subsection's own counts and the exam's setting,
        // so it does not depend on what the frames hold.
        ExpectFigure(p, EvalSubSectNet(*cell, exam->NumWPT), 6e-3);
        EXPECT_EQ(p.below, Rwb(cell->NCorr, cell->NWrong, cell->NEmpty));
    }

    // Checks one medium in two steps: first that the captions name the right places, each once and
    // alike in both lists, then that every row's figure belongs to the caption above it. The
    // second step relies on the captions the first has checked.
    void expectLinedUp(const ListShown& l) const
    {
        SCOPED_TRACE(l.medium);
        const std::size_t n = l.allTwenty ? 20 : 11;
        // Fatal, because everything below indexes the captions up to n.
        ASSERT_EQ(l.averageCaptions.size(), n);
        ASSERT_EQ(l.studentCaptions.size(), n);
        // Each caption names its place once; only subsection places the exam
        // does not have stand without one.
        std::vector<Named> places;
        for (std::size_t c = 0; c < n; ++c) {
            const Named above = NamedBy(l.averageCaptions[c], kFooterForm, *exam);
            const Named below = NamedBy(l.studentCaptions[c], kHeaderForm, *exam);
            // Figures could be right under both sets of captions and the two lists still be
            // ordered differently; this compares them column by column.
            EXPECT_EQ(above, below) << "column " << c << ": " << Utf16ToUtf8(l.averageCaptions[c]) << " over "
                                    << Utf16ToUtf8(l.studentCaptions[c]);
            if (below.section == -2) {
                // A caption NamedBy does not know would otherwise pass for an empty place.
                EXPECT_EQ(l.studentCaptions[c], u"") << "column " << c;
            } else {
                // Only named places must be unique; the empty ones may repeat, as three of them do
                // in the long layout.
                EXPECT_EQ(std::count(places.begin(), places.end(), below), 0) << "column " << c;
            }
            places.push_back(below);
        }
        for (int s = 0; s <= 4; ++s) EXPECT_EQ(std::count(places.begin(), places.end(), Named{s, 0}), 1) << s;
        const int subsections = static_cast<int>(std::count_if(
            places.begin(), places.end(), [](const Named& p) { return p.section > 0 && p.subsect != 0; }));
        // Tests 2 to 4 fill two of their three places each, so 6 of the 9 are named; test 1's
        // subsections have no place, and the short layout has none at all.
        EXPECT_EQ(subsections, l.allTwenty ? 6 : 0);

        // With equal counts, row r of the medium can be held against averages frame r; a lost or
        // doubled row stops the check here.
        ASSERT_EQ(l.averages.size(), averageFrames.size());
        for (std::size_t r = 0; r < l.averages.size(); ++r) {
            ASSERT_EQ(l.averages[r].size(), n);
            for (std::size_t c = 0; c < n; ++c) {
                SCOPED_TRACE("averages row " + std::to_string(r) + " column " + std::to_string(c));
                expectAverage(l.averages[r][c], NamedBy(l.averageCaptions[c], kFooterForm, *exam), *averageFrames[r]);
            }
        }
        ASSERT_EQ(l.students.size(), studentFrames.size());
        for (std::size_t r = 0; r < l.students.size(); ++r) {
            // The student is found by the id in the frame and not by position in the exam, since
            // the list has an order of its own.
            const Eval* e = FindEval(instance, studentFrames[r]->fields.StudentId);
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(l.students[r].size(), n);
            for (std::size_t c = 0; c < n; ++c) {
                SCOPED_TRACE("student row " + std::to_string(r) + " column " + std::to_string(c));
                expectStudent(l.students[r][c], NamedBy(l.studentCaptions[c], kHeaderForm, *exam), *e);
            }
        }
    }
};

// The place of a frame whose middle lies over x.
template <class Item>
bool Spans(const Item& i, int x)
{
    // The right edge is left out, so of two items that touch, only one holds a given x: x 10 with
    // width 20 covers 10 to 29, and 30 belongs to the next.
    return x >= i.x && x < i.x + i.w;
}

// Pairs captions and values by where they lie, as a reader's eye would, and not by item names or
// order. A value that is drawn in the wrong column is therefore found even if its name is right.
ListShown OnScreen(const FrameModel& footer, const FrameModel& header, const std::vector<const FrameModel*>& averages,
                   const std::vector<const FrameModel*>& students)
{
    ListShown l;
    l.medium = "screen";
    // The captions in the order they stand, left to right.
    auto captions = [](const FrameModel& f) {
        std::vector<const FrameItem*> out;
        for (const FrameItem& i : f.items)
            if ((i.name.starts_with("YGS_") || i.name.starts_with("Sect_")) && i.name.ends_with("_Text") &&
                i.type == ControlType::StaticText)
                out.push_back(&i);
        // The items' order in the frame need not be their order on screen, and the column index is
        // the place from left to right.
        std::sort(out.begin(), out.end(), [](const FrameItem* a, const FrameItem* b) { return a->x < b->x; });
        return out;
    };
    for (const FrameItem* c : captions(footer)) l.averageCaptions.push_back(c->caption);
    for (const FrameItem* c : captions(header)) l.studentCaptions.push_back(c->caption);
    for (const FrameModel* f : averages) {
        std::vector<PlaceShown>& row = l.averages.emplace_back();
        for (const FrameItem* c : captions(footer)) {
            const int middle = c->x + c->w / 2;
            const FrameItem* value = nullptr;
            const FrameItem* order = nullptr;
            for (const FrameItem& i : f->items) {
                // These two are not column figures and would be taken for one wherever they lie
                // over a caption's middle.
                if (!Spans(i, middle) || i.name == "Participants" || i.name == "ItemNameTxt") continue;
                (i.name.ends_with("_Order") ? order : value) = &i;
            }
            // Where nothing lies under the caption the place stays empty, which is right only for
            // a caption that names nothing.
            row.push_back(FromTexts(value != nullptr ? value->caption : u"", order != nullptr ? order->caption : u""));
        }
    }
    for (const FrameModel* f : students) {
        const GridModel& g = *f->grid("ScoresGrid");
        std::vector<PlaceShown>& row = l.students.emplace_back();
        for (const FrameItem* c : captions(header)) {
            // Students' values are grid cells, so the caption's middle is first made relative to
            // the grid's left edge. Middle 320 over a grid starting at 200 gives 120, which with
            // columns of 50 falls in column 2, covering 100 to 149.
            const int middle = c->x + c->w / 2 - (f->x + g.x);
            int left = 0, col = -1;
            for (int k = 0; k < g.colCount() && col < 0; ++k) {
                const int w = g.colWidths[static_cast<std::size_t>(k)];
                if (middle >= left && middle < left + w) col = k;
                left += w;
            }
            // Grid row 0 holds the figure and row 1 the text under it; a middle beyond the grid's
            // columns gives an empty place.
            row.push_back(col < 0 ? PlaceShown{} : FromTexts(g.text(col, 0), g.text(col, 1)));
        }
    }
    return l;
}

// Sends one and the same page through each medium, turns what comes out into a ListShown and puts
// it to the same check. Only the reading differs from block to block, so a new medium needs just
// its own reader.
TEST_F(DemoYgsColumns, EveryFigureStandsUnderItsOwnCaptionInEveryMedium)
{
    const FrameModel& footer = frameOf("TYGSFooterFrame");
    const FrameModel& header = frameOf("TYGSHeaderFrame");
    expectLinedUp(OnScreen(footer, header, averageFrames, studentFrames));

    // The school's list workbook: all twenty columns, read back from the file.
    {
        const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(page), harness.host());
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        ListShown l;
        l.medium = "workbook of twenty columns";
        // The averages stand from column 6 on, the students from column 9.
        auto captions = [&](int row, int first) {
            std::vector<std::u16string> out;
            out.reserve(20);
            for (int c = 0; c < 20; ++c) out.push_back(file.cell(0, row, first + c).text);
            return out;
        };
        auto places = [&](int row, int first) {
            std::vector<PlaceShown> out;
            out.reserve(20);
            for (int c = 0; c < 20; ++c)
                out.push_back(FromCell(file.cell(0, row, first + c), file.cell(0, row + 1, first + c).text));
            return out;
        };
        // The reader counts rows itself, in step with the file: 3 for a footer, 2 for an averages
        // row, 4 for a header and 2 for a student. A footer at row 6 has its captions in row 8 and
        // the next frame at row 9. If the export's row counts change, these must follow, or every
        // later read is shifted.
        int row = 6;
        for (const PageFrame& pf : page) {
            const std::string& cls = pf.frame.className;
            if (cls == "TYGSFooterFrame") {
                l.averageCaptions = captions(row + 2, 6);
                row += 3;
            } else if (cls == "TYGSAvrgFrame") {
                l.averages.push_back(places(row, 6));
                row += 2;
            } else if (cls == "TYGSHeaderFrame") {
                l.studentCaptions = captions(row + 3, 9);
                row += 4;
            } else if (cls == "TYGSFrame") {
                l.students.push_back(places(row, 9));
                row += 2;
            }
        }
        expectLinedUp(l);
    }

    // The full reports' workbooks: the score types, the tests and the total.
    {
        Workbook book;
        SheetExport x;
        x.book = &book;
        x.sheet = &book.addWorksheet();
        // Eleven student columns from column 9 on end at column 19.
        x.lastCol = 19;
        x.exam = exam;
        ListShown l;
        l.medium = "workbook of eleven columns";
        l.allTwenty = false;
        const Worksheet& s = *x.sheet;
        auto captions = [&](int row, int first) {
            std::vector<std::u16string> out;
            out.reserve(11);
            for (int c = 0; c < 11; ++c) out.push_back(test::TextAt(s, row, first + c));
            return out;
        };
        auto places = [&](int row, int first) {
            std::vector<PlaceShown> out;
            out.reserve(11);
            for (int c = 0; c < 11; ++c) out.push_back(FromSheet(s, row, first + c));
            return out;
        };
        for (const PageFrame& pf : page) {
            const std::string& cls = pf.frame.className;
            // Taken before the writer runs, so the reads start at this frame's first row even
            // though x.row moves on.
            const int row = x.row;
            if (cls == "TYGSFooterFrame") {
                WriteYgsFooter(x, pf.frame);
                l.averageCaptions = captions(row + 2, 6);
            } else if (cls == "TYGSAvrgFrame") {
                WriteYgsAverages(x, pf.frame);
                l.averages.push_back(places(row, 6));
            } else if (cls == "TYGSHeaderFrame") {
                WriteYgsHeader(x, pf.frame);
                l.studentCaptions = captions(row + 3, 9);
            } else if (cls == "TYGSFrame") {
                WriteYgsRow(x, pf.frame);
                l.students.push_back(places(row, 9));
            }
        }
        expectLinedUp(l);
    }

    // PDF tables, one a column band: the captions sit in the heading row's
    // last cell, the values of row r in a table of their own; the bands'
    // places follow one another.
    using Bands = std::vector<std::shared_ptr<pdf::RenderTable>>;
    // Joins the bands back into one wide list, so that the check sees the same columns however the
    // paper's width split them.
    auto fromPdf = [&](const std::string& medium, bool allTwenty, const Bands& averages, const Bands& students) {
        ListShown l;
        l.medium = medium;
        l.allTwenty = allTwenty;
        auto texts = [](const std::shared_ptr<pdf::RenderTable>& t, std::vector<std::u16string>& out) {
            // A band may lack one of the two caption groups; it then adds no captions for it.
            if (t == nullptr) return;
            for (std::size_t c = 0; c < t->widths().size(); ++c)
                out.push_back(Utf8ToUtf16(test::Text(*t, static_cast<int>(c), 0)));
        };
        auto values = [](const pdf::RenderTable& t, int col, std::vector<std::vector<PlaceShown>>& out) {
            // Row 0 is the heading, so table row r goes to out[r - 1]. Later bands append to the
            // same rows: bands of 12 and 8 columns leave 20 places in each.
            for (std::size_t r = 1; r < t.rows().size(); ++r) {
                if (out.size() < r) out.emplace_back();
                const auto v = test::Nested(t, col, static_cast<int>(r));
                // A row without its value table comes out short, and the size check in
                // expectLinedUp reports it.
                if (v == nullptr) continue;
                for (std::size_t c = 0; c < v->widths().size(); ++c)
                    out[r - 1].push_back(FromTexts(Utf8ToUtf16(test::Text(*v, static_cast<int>(c), 0)),
                                                   Utf8ToUtf16(test::Text(*v, static_cast<int>(c), 1))));
            }
        };
        // The score types' captions, then the lessons', over each band's places.
        auto bands = [&](const Bands& tables, int col, std::vector<std::u16string>& captions,
                         std::vector<std::vector<PlaceShown>>& rows) {
            for (const auto& band : tables) {
                const auto caption = test::Nested(*band, col, 0);
                // Leaves only this lambda; the captions of the bands not read are then missed by
                // the size check.
                ASSERT_NE(caption, nullptr);
                texts(test::Nested(*caption, 0, 2), captions);
                texts(test::Nested(*caption, 1, 2), captions);
                values(*band, col, rows);
            }
        };
        // The column is that of the heading row's last cell, which holds captions and values
        // alike: 2 for the averages, 4 for the students, whose rows have more cells in front.
        bands(averages, 2, l.averageCaptions, l.averages);
        bands(students, 4, l.studentCaptions, l.students);
        return l;
    };

    // The school's list straight to PDF: all twenty columns, in bands.
    {
        std::vector<const FrameModel*> walk;
        for (const PageFrame& p : page) walk.push_back(&p.frame);
        PdfExportContext pc;
        pc.env.exam = exam;
        const BuiltPdf built = BuildReportPdf(YgsScoresExporter(), walk, pc);
        const auto tables = test::Tables(built.document->sections().at(0));
        const pdf::PageSetup& paper = built.document->page();
        const double content = paper.widthMm - paper.marginLeftMm - paper.marginRightMm;
        // The number of bands depends on the width between the margins, so it is worked out from
        // the document's own page setup and not fixed here.
        const std::size_t averageBands = YgsColumnBands(AllTwentyYgsLayout(), false, content).size();
        // One table comes before the bands. With 2 averages bands and 3 student bands there would
        // be 6 tables: averages in 1 and 2, students in 3 to 5.
        ASSERT_EQ(tables.size(), 1 + averageBands + YgsColumnBands(AllTwentyYgsLayout(), true, content).size());
        const auto studentsFrom = tables.begin() + static_cast<std::ptrdiff_t>(1 + averageBands);
        expectLinedUp(fromPdf("PDF of twenty columns", true, Bands(tables.begin() + 1, studentsFrom),
                              Bands(studentsFrom, tables.end())));
    }

    // The class full report's PDF: eleven columns.
    {
        pdf::PdfDocument doc{pdf::PageSetup{297, 210}};
        PdfExportState state;
        state.document = &doc;
        state.fonts = pdf::CreatePdfFonts();
        Bands averages, students;
        for (const PageFrame& pf : page) {
            const std::string& cls = pf.frame.className;
            if (cls == "TYGSFooterFrame") {
                AddYgsAveragesCaption(pf.frame, state);
                // Copied now, because the students' caption puts its own bands in listBands. The
                // copy shares the tables, so the rows added afterwards are seen through it.
                averages = state.listBands;
            } else if (cls == "TYGSAvrgFrame") {
                AddYgsAveragesRow(pf.frame, state);
            } else if (cls == "TYGSHeaderFrame") {
                AddYgsStudentCaption(pf.frame, state);
                students = state.listBands;
            } else if (cls == "TYGSFrame") {
                AddYgsStudentRow(pf.frame, state);
            }
        }
        // Without bands there would be nothing to read, which means a caption frame was missing
        // from the page or made no table.
        ASSERT_FALSE(averages.empty());
        ASSERT_FALSE(students.empty());
        expectLinedUp(fromPdf("PDF of eleven columns", false, averages, students));
    }
}

} // namespace
} // namespace zembrik::combined_excel
