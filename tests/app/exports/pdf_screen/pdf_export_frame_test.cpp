// The export frame: file names, the score column count, the walk's rule
// dispatch and the title block in both of its forms.

#include "app/support/pdf_probe.h"

#include "app/support/report_fixture.h"

#include "exports/pdf_screen/pdf_export_frame.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/report_frames.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Checks the parts the exporters share, with small inputs made here instead of whole report pages.
// When gives a fixed time for the file name test. TitleBlock installs marker texts for each test,
// makes heading frames through the report's own fill function and passes them to
// AddReportTitleBlock with a state whose section number moves on by one per block. The state is
// carried from block to block, so the order of the calls decides where each block lands. The walk
// test runs BuildReportPdf with rules that only record what they are given.
std::tm When()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 2 is March and the stamp reads 20260307.
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
}

TEST(ReportFileName, StampsTheTitleAndKeepsWithinTheLimit)
{
    struct Case {
        std::u16string title;
        std::string expected;
    };
    const std::u16string title79(79, u'a');
    // The title is cut to 79 characters, while the stamp and extension follow uncut. In the
    // path-like title the leading dots go and each slash, backslash and colon turns into an
    // underscore.
    const Case cases[] = {
        {u"Sınıf Başarı Listesi", "Sınıf Başarı Listesi_20260307_090503.pdf"},
        {title79, std::string(79, 'a') + "_20260307_090503.pdf"},
        {title79 + u"bcd", std::string(79, 'a') + "_20260307_090503.pdf"},
        // A title never reaches outside the report folder, nor names a
        // hidden file.
        {u"../a/b\\c:d", "_a_b_c_d_20260307_090503.pdf"},
        {u"", "_20260307_090503.pdf"},
    };
    const auto name = [](std::u16string_view title) {
        return ReportFilePath({}, title, When(), ".pdf").filename().string();
    };
    for (const Case& c : cases) EXPECT_EQ(name(c.title), c.expected);
    // 79 for the title, 16 for the stamp with its two underscores and 4 for the extension.
    EXPECT_EQ(name(title79).size(), 99u);
}

TEST(Lengths, TruncateMillimetresToPoints)
{
    // A point is 1/72 inch, so 2 mm is 5.67 points and becomes 5, and 190 mm is 538.58 and becomes
    // 538. The fraction is dropped, not rounded.
    const std::pair<double, int> cases[] = {{0.5, 1}, {1.5, 4},  {2, 5},    {3, 8},    {8, 22},    {12.5, 35},
                                            {30, 85}, {50, 141}, {80, 226}, {90, 255}, {140, 396}, {190, 538}};
    for (auto [mm, pt] : cases) EXPECT_EQ(Mm(mm), pt) << mm;
}

struct TitleBlock : ::testing::Test {
    std::shared_ptr<TextTableSet> texts = InstallMarkerTexts();
    // The text tables outlive the fixture unless cleared, and would reach later tests.
    void TearDown() override { ClearTextTables(); }

    FrameModel Header(int kind, const std::u16string& schoolClass, bool scoreType)
    {
        ReportHeaderInfo info;
        info.nameNumber = 0;
        info.kind = kind;
        info.examTitle = u"Deneme 3";
        info.schoolClass = schoolClass;
        info.teacher = u"Ayşe Kaya";
        info.date = u"12.03.2026";
        FrameModel f = FillReportsHdrFrm(info, 0, 0, FrameContext{});
        // Set after the fill so the test alone decides whether the score type shows.
        f.item("ScoreTypeText")->visible = scoreType;
        f.item("ScoreTypeText")->caption = u"(Puan Türü : SAY)";
        return f;
    }
    PdfExportState State(int kind, bool landscape, pdf::PdfDocument& doc)
    {
        PdfExportState s;
        s.kind = kind;
        s.landscape = landscape;
        s.document = &doc;
        s.fonts = pdf::CreatePdfFonts();
        return s;
    }
};

TEST_F(TitleBlock, FirstBlockTitlesEveryPageAndLaterBlocksOnlyOpenSections)
{
    pdf::PdfDocument doc;
    PdfExportState s = State(2, false, doc);
    const FrameModel first = Header(2, u"Okul / 7A", true);
    FrameModel second = Header(2, u"Okul / 7B", false);
    second.item("Header")->caption = u"Başka";
    // Block one opens section 0 and also fills the page header; block two opens section 1 and
    // leaves the header as it was, so its own title does not appear there.
    AddReportTitleBlock(first, s);
    AddReportTitleBlock(second, s);
    EXPECT_EQ(s.section, 1);
    ASSERT_EQ(doc.sections().size(), 2u);
    // Title and score type in the page header, once.
    const auto header = test::Runs(doc.header());
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(header[0]->text, Caption(first, "Header"));
    EXPECT_EQ(header[0]->font.size, 12);
    EXPECT_TRUE(header[0]->font.bold);
    EXPECT_EQ(header[1]->text, "(Puan Türü : SAY)");
    EXPECT_EQ(doc.header().padding->top, Mm(12.5));
    // Each section starts with its caption table.
    for (int i = 0; i < 2; ++i) {
        auto tables = test::Tables(doc.sections()[static_cast<std::size_t>(i)]);
        ASSERT_EQ(tables.size(), 1u);
        const pdf::RenderTable& t = *tables[0];
        // 30, 80, 30 and 50 mm, each truncated on its own: the sum is 537 points, while 190 mm in
        // one piece gives 538.
        EXPECT_EQ(t.widths(), (std::vector<double>{85, 226, 85, 141}));
        EXPECT_EQ(t.border, -1);
        EXPECT_EQ(test::Text(t, 1, 0), "Deneme 3");
        EXPECT_EQ(test::Text(t, 1, 1), i == 0 ? "Okul / 7A" : "Okul / 7B");
        EXPECT_EQ(test::Text(t, 3, 1), "Ayşe Kaya");
        EXPECT_EQ(test::Text(t, 3, 0), "12.03.2026");
        EXPECT_TRUE(test::FirstRun(t, 0, 0)->font.bold);
        EXPECT_FALSE(test::FirstRun(t, 1, 0)->font.bold);
        EXPECT_TRUE(test::FirstRun(t, 1, 0)->link.empty());
    }
}

TEST_F(TitleBlock, WidthsAndPaddingFollowTheKindAndThePage)
{
    struct Case {
        int kind;
        bool landscape;
        double width, headerTop, captionBottom;
    };
    // Kinds 4, 11 and 14 follow the page with 200 or 290 mm; kind 5 and, even in landscape, kind 6
    // keep to 190 mm. Kind 11 has the smaller paddings.
    const Case cases[] = {{4, false, 200, 12.5, 2}, {4, true, 290, 12.5, 2},    {11, false, 200, 3, 0.5},
                          {14, true, 290, 12.5, 2}, {5, false, 190, 12.5, 1.5}, {6, true, 190, 12.5, 2}};
    for (const Case& c : cases) {
        pdf::PdfDocument doc;
        PdfExportState s = State(c.kind, c.landscape, doc);
        AddReportTitleBlock(Header(c.kind, u"A / B", false), s);
        auto tables = test::Tables(doc.sections()[0]);
        ASSERT_EQ(tables.size(), 1u);
        double width = 0;
        for (double w : tables[0]->widths()) width += w;
        // Four truncated columns lose under a point each.
        EXPECT_NEAR(width, Mm(c.width), 3) << c.kind;
        EXPECT_EQ(tables[0]->padding.bottom, Mm(c.captionBottom)) << c.kind;
        EXPECT_EQ(doc.header().padding->top, Mm(c.headerTop)) << c.kind;
        EXPECT_EQ(test::Runs(doc.header()).size(), 1u);
    }
}

TEST_F(TitleBlock, BundleBlocksCarryAnchorsAndLinks)
{
    pdf::PdfDocument doc;
    PdfExportState s = State(12, false, doc);
    s.bundle = true;
    // From -2 the first block moves the section to -1, which here means the page header; the
    // blocks after it open sections 0, 1 and so on.
    s.section = -2;
    struct Case {
        int entry;
        std::u16string schoolClass;
        std::string anchor;
    };
    const std::string analysis = Utf8(GetText("NoForm", "ReportItems", 2));
    // The caption decides the anchor. Entries 12 and 4 serve as their own anchor, entry 2 adds the
    // class found after the slash, and without a slash, or for entry 16, there is none.
    const Case cases[] = {
        {12, u"Okul / 7A", Utf8(GetText("NoForm", "ReportItems", 12))},
        {4, u"Okul / 7A", Utf8(GetText("NoForm", "ReportItems", 4))},
        {2, u"Fen Lisesi / 11-FEN", analysis + " 11-FEN"},
        {2, u"Okul 7A", ""},
        {16, u"Okul / 7A", ""},
    };
    int section = -1;
    for (const Case& c : cases) {
        FrameModel f = Header(2, c.schoolClass, false);
        f.item("Header")->caption = GetText("NoForm", "ReportItems", c.entry);
        AddReportTitleBlock(f, s);
        EXPECT_EQ(s.section, section);
        EXPECT_EQ(s.layoutRow, 1);
        // The fonts go small before the block writes.
        EXPECT_EQ(s.fonts.PdfTextFont.size, 5);
        const pdf::RenderCell& cell = section < 0 ? doc.header() : doc.sections()[static_cast<std::size_t>(section)];
        auto layouts = test::Tables(cell);
        ASSERT_FALSE(layouts.empty());
        const pdf::RenderTable& layout = *layouts.back();
        EXPECT_TRUE(layout.hasHeader);
        EXPECT_EQ(layout.widths(), std::vector<double>{static_cast<double>(Mm(195))});
        // The layout cell holds the title table with the anchor, then the caption table whose exam
        // and class cells link to entries 4 and 12.
        auto inner = test::Tables(layout.rows()[0].cells[0]);
        ASSERT_EQ(inner.size(), 2u);
        EXPECT_EQ(inner[0]->rows()[0].cells[0].linkName, c.anchor) << Utf8(c.schoolClass);
        const pdf::TextRun* exam = test::FirstRun(*inner[1], 1, 0);
        const pdf::TextRun* schoolClass = test::FirstRun(*inner[1], 1, 1);
        EXPECT_EQ(exam->link, Utf8(GetText("NoForm", "ReportItems", 4)));
        EXPECT_EQ(schoolClass->link, Utf8(GetText("NoForm", "ReportItems", 12)));
        EXPECT_EQ(exam->font.color, (pdf::Rgb{0, 0, 128}));
        ++section;
    }
    // A class's link from the score list reaches its analysis.
    EXPECT_EQ(ClassAnalysisLink(u"11-FEN"), analysis + " 11-FEN");
}

TEST(ExportWalk, FirstMatchingRuleConvertsAndOtherFramesArePassedOver)
{
    // Static, so the rules' lambdas can use it without a capture, and cleared because it keeps its
    // content if the test is repeated in one run.
    static std::vector<std::string> seen;
    seen.clear();
    PdfExporter e;
    e.kind = 6;
    e.rules = {{"A", [](const FrameModel& f, PdfExportState&) { seen.push_back("A:" + f.objectName); }},
               {"A", [](const FrameModel&, PdfExportState&) { seen.push_back("second"); }},
               {"B", [](const FrameModel& f, PdfExportState&) { seen.push_back("B:" + f.objectName); }}};
    std::vector<FrameModel> frames(4);
    const char* classes[] = {"A", "C", "B", "A"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].className = classes[i];
        frames[i].objectName = std::to_string(i);
    }
    std::vector<const FrameModel*> page;
    page.reserve(frames.size());
    // The page holds pointers into frames, so frames must not grow from here on.
    for (const FrameModel& f : frames) page.push_back(&f);
    BuiltPdf built = BuildReportPdf(e, page, PdfExportContext{});
    EXPECT_EQ(seen, (std::vector<std::string>{"A:0", "B:2", "A:3"}));
    EXPECT_EQ(built.document->page().widthMm, 210);
    // No rule opened a section, so the number is still at its start.
    EXPECT_EQ(built.state.section, -1);
}

} // namespace
} // namespace zembrik
