// The combined, comparison and four-test list exports of the PDF button:
// the documents read back as render tables, on hand-made frames where a
// small case shows the point and on generated, scored data otherwise.

#include "app/platform/qt_app.h"
#include "app/support/card_fixture.h"
#include "app/support/combined_fixture.h"
#include "app/support/pdf_probe.h"
#include "app/support/pdf_tab_fixture.h"
#include "app/support/report_fixture.h"

#include "exports/pdf_combined/combined_pdf_exports.h"
#include "exports/pdf_combined/combined_result_tables.h"
#include "exports/pdf_combined/combined_title_blocks.h"
#include "exports/pdf_combined/ygs_score_tables.h"

#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/full_reports.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/ygs_lists.h"

#include "model/exam_lookups.h"
#include "model/topic_maps.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace zembrik {
namespace {

// The tables go into a process-wide place through InstallTextTables, and the fixtures' TearDown
// clears them again. The returned pointer lets a fixture hold the set for the length of its test.
std::shared_ptr<TextTableSet> InstallTexts()
{
    // The number in a row has to reach the entries the tests read. The highest report title asked
    // for here is 46, of kind 26, which the 48 for ReportItems covers.
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 45},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "MessageHdr", 4},
                                               {"NoForm", "BoxTitles", 2},
                                               {"ShowTopicResultsFrm", "ListColumn", 10},
                                               {"ShowSubsectResultsFrm", "ListColumn", 10}});
    auto set = TextsFromXml(xml);
    InstallTextTables(set);
    return set;
}

// Spells the text that the marker tables hold for one entry, so a test names the entry it expects
// instead of a translated word. Entry("NoForm", "ReportItems", 4) gives "NoForm/ReportItems/4".
std::string Entry(const char* form, const char* object, int n)
{
    return std::string(form) + "/" + object + "/" + std::to_string(n);
}

// Expected widths are written in millimetres and converted one by one with Mm. The tests then
// compare whole vectors with EXPECT_EQ, which allows no tolerance, so the number of columns, their
// order and their widths must all match.
std::vector<double> Points(std::initializer_list<double> mm)
{
    std::vector<double> out;
    for (double w : mm) out.push_back(Mm(w));
    return out;
}

FrameItem Label(const char* name, std::u16string caption)
{
    FrameItem i;
    i.name = name;
    i.caption = std::move(caption);
    return i;
}

// Builds the title block of a page with a text of its own in each item, so a test can tell from
// the exported text which item was read. The class name decides how an exporter treats the frame;
// the items are the same for each class.
FrameModel TitleFrame(const char* cls, const std::string& header, int studentId = 0)
{
    FrameModel f;
    f.className = cls;
    f.add(Label("Header", Utf8ToUtf16(header)));
    FrameItem score = Label("ScoreTypeText", u"score type");
    f.add(score);
    // Each caption label reads "cap " and its own name, as in "cap ExamNameLbl". A caption that
    // lands in the wrong cell therefore shows up by name.
    for (const char* name :
         {"StaticText1", "ExamNameLbl", "StaticText2", "StaticText3", "StaticText4", "StaticText9", "StudentSetLbl"})
        f.add(Label(name, Utf8ToUtf16(std::string("cap ") + name)));
    f.add(Label("ExamName", u"the exam"));
    f.add(Label("SchoolClassName", u"school / 10A"));
    f.add(Label("ExamDate", u"01.03.2026"));
    f.add(Label("TeacherName", u"teacher"));
    f.add(Label("StudentName", u"Ada Demir 17"));
    f.add(Label("StudentSet", u"B"));
    // The id goes into the anchor and link names of a report card's head: 42 gives
    // "grade_report_42" and "school_report_42".
    f.fields.StudentId = studentId;
    return f;
}

// "c.r"
std::u16string CellName(int c, int r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", c, r);
    return Utf8ToUtf16(text);
}

// One line of a result tree in short form. Level 0 is a root, and a node belongs to the nearest
// earlier node with a smaller level, so the order of the list carries the structure.
struct Node {
    int level;
    bool expanded;
    const char16_t* text;
    // 0 means the node is no question. Another value becomes the node's one question number, which
    // the full report turns into a link such as "qDiff_12".
    int question = 0;
};

// A result frame: the nodes in pre-order, the grid's rows following the
// shown ones; cell (c, r) reads "c.r", and (1, 1) is red.
FrameModel ResultFrame(const char* cls, int columns, const std::vector<Node>& nodes)
{
    FrameModel f;
    f.className = cls;
    for (const Node& n : nodes) {
        TreeNodeModel t;
        t.level = n.level;
        t.expanded = n.expanded;
        t.text = n.text;
        t.icon = n.question != 0 ? 7 : 3;
        // Left empty for nodes that are no questions, so such a row has no difficulty row to lead
        // to.
        if (n.question != 0) t.questionNumbers = {n.question};
        f.tree.push_back(t);
    }
    GridModel g;
    // The grid has to carry the name that belongs to its kind of frame, and the class name decides
    // it: "TShowCSTopicResultsFrm" gives TopicResultsGrid, "TShowCSSubsectResultsFrm" gives
    // SubsectResultsGrid.
    g.name = std::string(cls).find("Topic") != std::string::npos ? "TopicResultsGrid" : "SubsectResultsGrid";
    // Row 0 holds the column titles, hence one row more than there are nodes. All nodes are
    // counted, also those under a collapsed one, so a frame with hidden nodes ends with grid rows
    // that no shown node uses.
    g.resize(columns, static_cast<int>(nodes.size()) + 1, 40, 16);
    for (int c = 0; c < columns; ++c) {
        g.cell(c, 0).text = Utf8ToUtf16("title " + std::to_string(c));
        for (int r = 1; r <= static_cast<int>(nodes.size()); ++r) g.cell(c, r).text = CellName(c, r);
    }
    // A single coloured cell lets the tests check that a colour follows its own value and doesn't
    // spread to its neighbours. The reference points into g, so it has to be used before g is
    // moved into the frame.
    FrameCell& red = g.cell(1, 1);
    red.hasColor = true;
    red.color = colours::kRed;
    f.grids.push_back(std::move(g));
    return f;
}

// Runs one export without the window or a file: the exporter is looked up by kind and fed the
// frames in page order. The kind must be one that CombinedPdfExporter knows. The frames are passed
// as pointers and stay with the caller. Hand-made frames need no exam, so it is null by default.
BuiltPdf Export(int kind, const std::vector<const FrameModel*>& frames, const Exam* exam = nullptr)
{
    PdfExportContext context;
    context.env.exam = exam;
    const PdfExporter* exporter = CombinedPdfExporter(kind);
    EXPECT_NE(exporter, nullptr) << kind;
    return BuildReportPdf(*exporter, frames, context);
}

// Gives the tables placed directly in one section, not those nested in their cells. A negative
// number reads the document's header instead, where the comparison report writes as long as no
// title frame has opened a section.
std::vector<std::shared_ptr<pdf::RenderTable>> SectionTables(const BuiltPdf& built, int section)
{
    const auto& all = built.document->sections();
    if (section < 0) return test::Tables(built.document->header());
    // A section past the end gives an empty list. A test that expects tables then fails on its
    // size check and doesn't index outside the sections.
    return section < static_cast<int>(all.size()) ? test::Tables(all[static_cast<std::size_t>(section)])
                                                  : std::vector<std::shared_ptr<pdf::RenderTable>>{};
}

// Members are built in the order written, so the Qt application exists before the texts are
// installed. TearDown runs before the members are destroyed, so the installed tables are cleared
// while texts still holds the set.
struct CombinedPdf : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts = InstallTexts();
    void TearDown() override { ClearTextTables(); }
};

TEST_F(CombinedPdf, ExportersCoverTheirKindsWithTheirTitlesAndPages)
{
    struct Case {
        int kind, title;
        bool landscape;
    };
    // Kinds 4, 11 and 14 share title 32 with kind 19, as all four give the four-test list. The
    // last test in these sources relies on this when it looks for 32 in the names of the written
    // files.
    for (const Case& c : {Case{15, 28, true}, Case{18, 30, true}, Case{19, 32, true}, Case{4, 32, true},
                          Case{11, 32, true}, Case{14, 32, true}, Case{20, 8, false}, Case{21, 34, true},
                          Case{22, 38, false}, Case{23, 40, false}, Case{24, 40, false}, Case{26, 46, false}}) {
        SCOPED_TRACE(c.kind);
        const PdfExporter* e = CombinedPdfExporter(c.kind);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->titleEntry, c.title);
        // An export without frames still yields a document with its page set up. This shows the
        // orientation a kind starts from, before wide comparison frames can change it.
        const BuiltPdf built = Export(c.kind, {});
        EXPECT_EQ(built.state.landscape, c.landscape);
        // The page is A4, so its width is the long side, 297 mm, when it is turned and 210 mm when
        // it is upright.
        EXPECT_EQ(built.document->page().widthMm, c.landscape ? 297 : 210);
    }
    // For these kinds the lookup must give null, which tells the caller that another exporter, or
    // none, is responsible.
    for (int kind : {0, 2, 3, 12, 13, 16, 17, 25, 27}) EXPECT_EQ(CombinedPdfExporter(kind), nullptr) << kind;
}

// The cases stand on both sides of the limits. In kind 22 a CoordComp frame is still upright at 4
// columns and turned at 5, and a SchoolComp frame is upright at 7 and turned at 8. In kind 26 the
// CoordComp limit lies between 7 and 8, while a SchoolComp frame stays upright even at 12.
TEST_F(CombinedPdf, ComparisonAndTytAytTurnThePageForWideComparisons)
{
    struct Case {
        int kind;
        const char* cls;
        int columns;
        bool landscape;
    };
    const std::vector<Node> nodes{{0, false, u"root"}};
    for (const Case& c :
         {Case{22, "TShowCoordCompTopicResultsFrm", 4, false}, Case{22, "TShowCoordCompSubsectResultsFrm", 5, true},
          Case{22, "TShowSchoolCompTopicResultsFrm", 7, false}, Case{22, "TShowSchoolCompSubsectResultsFrm", 8, true},
          Case{26, "TShowCoordCompTopicResultsFrm", 7, false}, Case{26, "TShowCoordCompTopicResultsFrm", 8, true},
          Case{26, "TShowSchoolCompTopicResultsFrm", 12, false}}) {
        SCOPED_TRACE(std::to_string(c.kind) + c.cls + std::to_string(c.columns));
        const FrameModel frame = ResultFrame(c.cls, c.columns, nodes);
        const BuiltPdf built = Export(c.kind, {&frame});
        EXPECT_EQ(built.state.landscape, c.landscape);
        // The value columns share 190 mm on a landscape page, 100 mm else.
        const auto tables = SectionTables(built, c.kind == 22 ? -1 : 0);
        ASSERT_EQ(tables.size(), 1u);
        std::vector<double> widths{static_cast<double>(Mm(100))};
        // Whole millimetres per column, as the table shares them out.
        const int share = (c.landscape ? 190 : 100) / c.columns;
        widths.insert(widths.end(), static_cast<std::size_t>(c.columns), Mm(share));
        EXPECT_EQ(tables[0]->widths(), widths);
    }
}

// In the full report the title text itself decides the linking: the exporter compares it with the
// entries for the statistics, the score list and the difficulty part. The titles here are
// therefore made from the same entries, with one that matches none.
TEST_F(CombinedPdf, FullReportTitlesAreJoinedByTheirAnchorsAndLinks)
{
    const std::string stats = Entry("NoForm", "ReportItems", 4), scores = Entry("NoForm", "ReportItems", 24),
                      difficulty = Entry("NoForm", "ReportItems", 16);
    const FrameModel a = TitleFrame("TReportsHdrFrm", scores), b = TitleFrame("TReportsHdrFrm", stats),
                     c = TitleFrame("TReportsHdrFrm", difficulty), d = TitleFrame("TReportsHdrFrm", "other");
    const FrameModel* frames[] = {&a, &b, &c, &d};
    // Each title opens a section of its own in kind 15, so four titles give four sections even
    // with nothing below them.
    const BuiltPdf built = Export(15, {&a, &b, &c, &d});
    ASSERT_EQ(built.document->sections().size(), 4u);
    struct Want {
        std::string anchor, link;
    };
    // The score list and the statistics point at each other. The difficulty title only leads to
    // the statistics and is no destination, and a title of another part has neither anchor nor
    // link.
    const Want want[] = {{scores, stats}, {stats, scores}, {"", stats}, {"", ""}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const auto tables = SectionTables(built, s);
        ASSERT_EQ(tables.size(), 1u);
        const pdf::RenderTable& title = *tables[0];
        EXPECT_EQ(title.widths(), Points({275}));
        EXPECT_TRUE(title.hasHeader);
        // The title is a table of one cell that holds two more: first the heading, which carries
        // the anchor, then the exam information, which carries the link. Reading the section alone
        // would show just the outer one.
        const auto inner = test::Tables(title.rows()[0].cells[0]);
        ASSERT_EQ(inner.size(), 2u);
        const pdf::RenderCell& heading = inner[0]->rows()[0].cells[0];
        EXPECT_EQ(heading.linkName, want[s].anchor);
        // The heading and the score type are two texts, but test::Text gives them without a
        // separator, so they are compared run together.
        EXPECT_EQ(test::Text(heading), Utf16ToUtf8(frames[s]->item("Header")->caption) + "score type");
        EXPECT_EQ(inner[1]->widths(), Points({30, 140, 30, 90}));
        // The probe helpers take the column before the row, unlike rows()[r].cells[c]. This is
        // column 1 of row 0, the exam's name beside its caption.
        const pdf::TextRun* exam = test::FirstRun(*inner[1], 1, 0);
        ASSERT_NE(exam, nullptr);
        EXPECT_EQ(exam->link, want[s].link);
        EXPECT_EQ(exam->font.size, 5); // the small set stays in force
    }
    // The later blocks of the title's part go into its title table, below the title.
    EXPECT_EQ(built.state.layoutRow, 1);
}

// A card and its row in the score list use two names for each student: grade_report_ marks the
// card and school_report_ the row. The card's head is the destination of the first and links to
// the second; CombinedScoreListsLinkEachStudentToTheCard checks the opposite direction.
TEST_F(CombinedPdf, ReportCardHeadsLinkToAndFromTheScoreList)
{
    const FrameModel combined = TitleFrame("TCombinedYGSLYSReportsHdrFrm", "combined");
    const FrameModel card = TitleFrame("TStReportsHdrFrm", "card", 42);
    const BuiltPdf built = Export(18, {&combined, &card});
    ASSERT_EQ(built.document->sections().size(), 2u);
    const auto title = SectionTables(built, 0);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->widths(), Points({290}));
    const auto titleInner = test::Tables(title[0]->rows()[0].cells[0]);
    ASSERT_EQ(titleInner.size(), 2u);
    // The combined title is neither a destination nor a link. Only the cards and the students'
    // rows lead to each other.
    EXPECT_EQ(titleInner[0]->rows()[0].cells[0].linkName, "");
    EXPECT_EQ(test::Text(titleInner[0]->rows()[0].cells[0]), "combined"); // no score type line
    EXPECT_EQ(titleInner[1]->widths(), Points({30, 180, 30, 50}));
    EXPECT_EQ(test::Text(*titleInner[1], 0, 0), "cap ExamNameLbl");
    EXPECT_EQ(test::FirstRun(*titleInner[1], 1, 0)->link, "");

    const auto cardTables = SectionTables(built, 1);
    ASSERT_EQ(cardTables.size(), 1u);
    const pdf::RenderCell& head = cardTables[0]->rows()[0].cells[0];
    // The anchor sits on the head's cell, while the link back sits on the run with the student's
    // name. The two are therefore read from different objects.
    EXPECT_EQ(head.linkName, "grade_report_42");
    EXPECT_EQ(head.bgColor, kShadeWhite);
    EXPECT_EQ(test::Text(head), "cardscore type");
    const auto info = test::Nested(*cardTables[0], 0, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->widths(), Points({25, 110, 25, 40}));
    // Row 2 of the information table holds the student's name. It is the one value there that
    // carries a link, and the exam's name in row 0 is checked for having none.
    const pdf::TextRun* student = test::FirstRun(*info, 1, 2);
    ASSERT_NE(student, nullptr);
    EXPECT_EQ(student->link, "school_report_42");
    EXPECT_EQ(student->font.size, 5);
    EXPECT_EQ(test::FirstRun(*info, 1, 0)->link, ""); // the exam name is plain
    // The card gives the sizes it changed back.
    EXPECT_EQ(built.state.fonts.PdfNavyFont.size, 6);
    EXPECT_EQ(built.state.fonts.PdfCaptionFont.size, 6);
    EXPECT_EQ(built.state.fonts.PdfTextFont.size, 6);
}

// These kinds put the title into the document's header once, from the first title frame. Later
// title frames add just their information table, so the text of the second one must not appear in
// the header.
TEST_F(CombinedPdf, HeaderTitlesWriteTheTitleOnceAndAnInformationTablePerSection)
{
    struct Case {
        int kind;
        const char* cls;
        std::vector<double> widths;
        std::size_t rows;
        double size;
    };
    // A report card's title, in kind 20, has a third row for the student, the others have two. The
    // small type of 5 applies to kinds 19 and 20, while 22 and 23 keep 6.
    for (const Case& c : {Case{19, "TReportsHdrFrm", Points({30, 170, 30, 90}), 2, 5},
                          Case{22, "TReportsHdrFrm", Points({30, 90, 30, 50}), 2, 6},
                          Case{23, "TReportsHdrFrm", Points({30, 80, 30, 50}), 2, 6},
                          Case{20, "TStReportsHdrFrm", Points({30, 100, 30, 30}), 3, 5}}) {
        SCOPED_TRACE(c.kind);
        FrameModel first = TitleFrame(c.cls, "first"), second = TitleFrame(c.cls, "second");
        second.item("ScoreTypeText")->caption = u"other type";
        // A hidden score type must leave no text behind, so the header reads "first" alone. The
        // second frame shows a different type, which would be noticed if a later title were
        // written too.
        first.item("ScoreTypeText")->visible = false;
        const BuiltPdf built = Export(c.kind, {&first, &second});
        EXPECT_EQ(test::Text(built.document->header()), "first");
        ASSERT_EQ(built.document->sections().size(), 2u);
        for (int s = 0; s < 2; ++s) {
            const auto tables = SectionTables(built, s);
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_EQ(tables[0]->widths(), c.widths);
            EXPECT_EQ(tables[0]->rows().size(), c.rows);
            EXPECT_EQ(test::FirstRun(*tables[0], 1, 1)->font.size, c.size);
        }
    }
}

TEST_F(CombinedPdf, ClassAndSchoolResultsCopyTheShownNodesAndTheGridsFonts)
{
    // Root (expanded) > topic (collapsed) > question; second root.
    const std::vector<Node> nodes{
        {0, true, u"root [3]"}, {1, false, u"topic [2]"}, {2, false, u"Soru 12 ( T 2 )", 12}, {0, false, u"last [1]"}};
    const FrameModel general = ResultFrame("TShowCSTopicResultsFrm", 4, nodes);
    // One column fewer than in the other frame, since the widths depend on the number of columns.
    const FrameModel plain = ResultFrame("TShowCSSubsectResultsFrm", 3, nodes);
    for (int kind : {19, 18, 22}) {
        SCOPED_TRACE(kind);
        const BuiltPdf built = Export(kind, {&general, &plain});
        // Kind 18 keeps the place of the class column but leaves both its title and its values
        // empty, so the table has the same widths in all three kinds.
        const bool classColumn = kind != 18;
        // The comparison report keeps both frames in one section.
        const auto tables = kind == 22 ? SectionTables(built, -1) : SectionTables(built, 0);
        ASSERT_EQ(tables.size(), kind == 22 ? 2u : 1u);
        if (kind != 22) {
            ASSERT_EQ(SectionTables(built, 1).size(), 1u);
        }
        const pdf::RenderTable& t = *tables[0];
        // The name column gives way to the values, and the sum stays 190 mm: 90 and four times 25
        // here, 100 and three times 30 for the frame with three columns.
        EXPECT_EQ(t.widths(), Points({90, 25, 25, 25, 25}));
        EXPECT_EQ(test::Text(t, 0, 0), Entry("ShowTopicResultsFrm", "ListColumn", 7));
        EXPECT_EQ(test::Text(t, 2, 0), classColumn ? Entry("ShowTopicResultsFrm", "ListColumn", 5) : "");
        EXPECT_EQ(test::Text(t, 4, 0), Entry("ShowTopicResultsFrm", "ListColumn", 8));
        // The shown nodes only: the question below the collapsed topic is left out.
        ASSERT_EQ(t.rows().size(), 4u);
        EXPECT_EQ(test::Text(t, 0, 2), "topic [2]");
        // The grid's rows count the shown nodes, not the tree's. "last [1]" is the fourth node but
        // the third shown, so it takes grid row 3. Table column 1 is grid column 0, which is why
        // the cell beside it reads "0.3".
        EXPECT_EQ(test::Text(t, 0, 3), "last [1]");
        // Table row 2 is the topic at level 1, so it is set in by 5 mm from the left.
        EXPECT_EQ(t.rows()[2].cells[0].padding->left, Mm(5));
        EXPECT_EQ(test::Text(t, 1, 3), "0.3");
        EXPECT_EQ(test::Text(t, 2, 1), classColumn ? "1.1" : "");
        EXPECT_EQ(test::Text(t, 4, 3), "3.3");
        // The red cell is grid (1, 1), which lands in the class column. Where that column is blank
        // there is no value whose colour could be read.
        if (classColumn) {
            EXPECT_EQ(test::FirstRun(t, 2, 1)->font.color, (pdf::Rgb{255, 0, 0}));
            EXPECT_EQ(test::FirstRun(t, 2, 1)->font.size, 5);
        }
        EXPECT_EQ(test::FirstRun(t, 0, 1)->font.color, (pdf::Rgb{0, 0, 0}));
        // Outside kind 22 the pointer comes from a list that is gone after this statement. The
        // reference stays valid because the document in built holds the table as well.
        const pdf::RenderTable& narrow = *(kind == 22 ? tables[1] : SectionTables(built, 1)[0]);
        EXPECT_EQ(narrow.widths(), Points({100, 30, 30, 30}));
        EXPECT_EQ(test::Text(narrow, 0, 0), Entry("ShowSubsectResultsFrm", "ListColumn", 7));
        EXPECT_EQ(test::Text(narrow, 3, 3), "2.3");
    }
}

// In kind 15 a question's name cell leads to the row about its difficulty and is written in navy.
// Kind 18 writes the same frames without links, so the name stays black there.
TEST_F(CombinedPdf, FullReportQuestionRowsLeadToTheirDifficultyRows)
{
    const std::vector<Node> nodes{
        {0, true, u"root [2]"}, {1, false, u"Soru 12 ( T 2 )", 12}, {1, false, u"Soru 13 ( T 3 )", 13}};
    const FrameModel coord = ResultFrame("TShowCoordCompTopicResultsFrm", 4, nodes);
    const FrameModel school = ResultFrame("TShowSchoolCompSubsectResultsFrm", 5, nodes);
    // A tree without nodes stands for an exam that has no map. It is placed between the other two
    // frames to show that leaving it out doesn't disturb the section after it.
    const FrameModel empty = ResultFrame("TShowSchoolCompTopicResultsFrm", 5, {});
    for (int kind : {15, 18}) {
        SCOPED_TRACE(kind);
        const BuiltPdf built = Export(kind, {&coord, &empty, &school});
        // A frame without a map writes nothing.
        ASSERT_EQ(built.document->sections().size(), 2u);
        for (int s = 0; s < 2; ++s) {
            const auto tables = SectionTables(built, s);
            ASSERT_EQ(tables.size(), 1u);
            const pdf::RenderTable& t = *tables[0];
            // Row 1 is the root. It has no question number, so it gets no link even in the full
            // report.
            EXPECT_EQ(t.rows()[1].cells[0].linkTarget, "");
            EXPECT_EQ(t.rows()[2].cells[0].linkTarget, kind == 15 ? "qDiff_12" : "");
            EXPECT_EQ(t.rows()[3].cells[0].linkTarget, kind == 15 ? "qDiff_13" : "");
            EXPECT_EQ(test::FirstRun(t, 0, 2)->font.color, kind == 15 ? (pdf::Rgb{0, 0, 128}) : (pdf::Rgb{0, 0, 0}));
            EXPECT_EQ(test::Text(t, 2, 1), "1.1");
            // The link colours the name only. The value in the same row keeps the red it has in
            // the grid.
            EXPECT_EQ(test::FirstRun(t, 2, 1)->font.color, (pdf::Rgb{255, 0, 0}));
        }
    }
}

// The first picture the cell or one of its paragraphs holds.
std::shared_ptr<const pdf::RenderImage> PictureIn(const pdf::RenderCell& cell)
{
    // Pictures placed in the cell itself come first, then the cells among its blocks are searched
    // in turn, depth first. Tables are not entered, so a picture inside a nested table is not
    // found. The result is null when there is none.
    for (const pdf::PlacedItem& placed : cell.items())
        if (const auto* image = std::get_if<std::shared_ptr<const pdf::RenderImage>>(&placed.item)) return *image;
    for (const auto& block : cell.blocks())
        if (const auto* inner = std::get_if<std::unique_ptr<pdf::RenderCell>>(&block))
            if (auto found = PictureIn(**inner)) return found;
    return nullptr;
}

bool HasPicture(const pdf::RenderCell& cell) { return PictureIn(cell) != nullptr; }

// Makes each kind of row of the detail report, heads included, since they share their item names.
// The scope decides which name columns are shown: 2 shows school and class, 1 the class alone, 0
// neither. With red set, only the difficulty figure is coloured.
FrameModel DetailFrame(const char* cls, int scope, bool red = false)
{
    FrameModel f;
    f.className = cls;
    f.w = 800;
    f.h = 24;
    for (const char* name : {"ItemNameText", "SchoolNameText", "ClassNameText", "StNoText", "StudentNameText", "NCorr",
                             "NIncorr", "NEmpty", "TSuccess", "TDiffTxt", "FrameText"})
        f.add(Label(name, Utf8ToUtf16(std::string("v ") + name)));
    f.item("SchoolNameText")->visible = scope == 2;
    f.item("ClassNameText")->visible = scope >= 1;
    if (red) f.item("TDiffTxt")->color = colours::kRed;
    // The gauge has the same name as the label TSuccess. The export puts the gauge's picture into
    // that column, so the tests look for a picture there and not for the label's text.
    GaugeModel g;
    g.name = "TSuccess";
    g.x = 600;
    g.y = 4;
    g.w = 100;
    g.h = 12;
    g.progress = 40;
    f.gauges.push_back(g);
    return f;
}

TEST_F(CombinedPdf, DetailTablesFollowTheReportsScopeAndShadeGroupsAndStudentsApart)
{
    struct Case {
        int scope;
        std::vector<double> widths;
        // The gauge is the last column but one, and the other places are counted from it: the
        // student's name four before, the difficulty figure one after. For scope 2 that is 3, 7
        // and 8 of nine columns.
        int gaugeColumn;
    };
    for (const Case& c :
         {Case{2, Points({30, 12, 10, 28, 18, 18, 18, 38, 18}), 7},
          Case{1, Points({15, 15, 50, 18, 18, 18, 38, 18}), 6}, Case{0, Points({20, 60, 18, 18, 18, 38, 18}), 5}}) {
        // The widths add up to 190 mm in each scope. Columns that disappear give their room to the
        // student's name, which grows from 28 to 50 and 60 mm.
        SCOPED_TRACE(c.scope);
        const FrameModel title = TitleFrame("TReportsHdrFrm", "detail");
        const FrameModel node = DetailFrame("TTextItemFrm", c.scope);
        const FrameModel groupHead = DetailFrame("TTopicItemDetailHeaderFrame", c.scope);
        const FrameModel group1 = DetailFrame("TTopicItemDetailFrame", c.scope, true),
                         group2 = DetailFrame("TTopicItemDetailFrame", c.scope);
        const FrameModel head = DetailFrame("TTopicDetailHeaderFrame", c.scope);
        const FrameModel st1 = DetailFrame("TTopicDetailFrame", c.scope),
                         st2 = DetailFrame("TTopicDetailFrame", c.scope, true);
        for (int kind : {23, 24}) {
            // The order matters, as the frames are written as a page from top to bottom: title,
            // node, the groups under their head, then the students under theirs. Each head starts
            // a new table.
            const BuiltPdf built = Export(kind, {&title, &node, &groupHead, &group1, &group2, &head, &st1, &st2});
            ASSERT_EQ(built.document->sections().size(), 1u);
            const pdf::RenderCell& section = built.document->sections()[0];
            const auto tables = test::Tables(section);
            ASSERT_EQ(tables.size(), 4u); // information, node, groups, students
            EXPECT_EQ(tables[1]->widths(), Points({190}));
            EXPECT_EQ(test::Text(*tables[1], 0, 0), "v FrameText");
            // Every empty line after the node's title is in the label font at 8.
            int emptyLines = 0;
            // The empty lines are told from other text by their content, "\r\r". Their size is
            // checked because it decides how far apart the tables stand.
            for (const pdf::TextRun* run : test::Runs(section)) {
                if (run->text != "\r\r") continue;
                EXPECT_EQ(run->font.size, 8);
                ++emptyLines;
            }
            EXPECT_EQ(emptyLines, 3);

            const pdf::RenderTable& groups = *tables[2];
            // The groups have no name columns, so their table is the same in all three scopes, and
            // the gauge stays in column 4.
            EXPECT_EQ(groups.widths(), Points({80, 18, 18, 18, 38, 18}));
            ASSERT_EQ(groups.rows().size(), 3u);
            EXPECT_EQ(groups.rows()[0].bgColor, kShadeCaption);
            EXPECT_EQ(groups.rows()[1].bgColor, kShadeWhite);
            EXPECT_EQ(groups.rows()[2].bgColor, kShadeGrey);
            // Only group1 was made red. Reading both rows shows that the colour is taken from each
            // frame and doesn't carry over to the next one.
            EXPECT_EQ(test::FirstRun(groups, 5, 1)->font.color, (pdf::Rgb{255, 0, 0}));
            EXPECT_EQ(test::FirstRun(groups, 5, 2)->font.color, (pdf::Rgb{0, 0, 0}));
            EXPECT_TRUE(HasPicture(groups.rows()[1].cells[4])); // the gauge's picture

            const pdf::RenderTable& students = *tables[3];
            EXPECT_EQ(students.widths(), c.widths);
            ASSERT_EQ(students.rows().size(), 3u);
            // The students begin with grey where the groups begin with white. Using one shading
            // for both tables would break this.
            EXPECT_EQ(students.rows()[1].bgColor, kShadeGrey);
            EXPECT_EQ(students.rows()[2].bgColor, kShadeWhite);
            EXPECT_EQ(test::Text(students, c.gaugeColumn - 4, 0), "v StudentNameText");
            EXPECT_EQ(test::Text(students, c.gaugeColumn - 4, 1), "v StudentNameText");
            EXPECT_TRUE(HasPicture(students.rows()[1].cells[static_cast<std::size_t>(c.gaugeColumn)]));
            EXPECT_EQ(test::FirstRun(students, c.gaugeColumn + 1, 2)->font.color, (pdf::Rgb{255, 0, 0}));
            EXPECT_EQ(test::FirstRun(students, c.gaugeColumn - 1, 2)->font.color, (pdf::Rgb{0, 0, 0}));
        }
    }
}

// Makes a combined report card with its three grids. The column count applies to the breakdown and
// the ranks, while the history has 5 columns in both formats. The captions are numbered in another
// order than the grids are added: Label1 belongs to the history, which comes last.
FrameModel CardFrame(const char* cls, int cardColumns)
{
    FrameModel f;
    f.className = cls;
    f.add(Label("Label1", u"history"));
    f.add(Label("Label2", u"breakdown"));
    f.add(Label("Label3", u"ranks"));
    for (const auto& [name, cols] : {std::pair<const char*, int>{"ItemBreakDownGrid", cardColumns},
                                     std::pair<const char*, int>{"SuccessOrderGrid", cardColumns},
                                     std::pair<const char*, int>{"ExamHistoryGrid", 5}}) {
        GridModel g;
        g.name = name;
        g.resize(cols, 4, 40, 16);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < cols; ++c) g.cell(c, r).text = CellName(c, r);
        // An emptied cell must come out empty, without a text from a neighbour or a placeholder.
        // The tests read it back at (2, 2), so a card needs at least three columns.
        g.cell(2, 2).text.clear();
        g.cell(1, 1).hasColor = true;
        g.cell(1, 1).color = colours::kRed;
        f.grids.push_back(std::move(g));
    }
    // The ranks are hidden here as they can be on screen, and the export has to write them all the
    // same.
    f.grid("SuccessOrderGrid")->visible = false;
    return f;
}

TEST_F(CombinedPdf, CombinedCardsCopyTheirThreeGridsUnderTheirCaptions)
{
    struct Case {
        int kind;
        const char* cls;
        int columns;
        std::vector<double> widths;
    };
    // The wide card takes 25 mm for the names and 12 columns of 14.5 mm, 199 mm in all. The narrow
    // one has five equal columns of 35 mm, 175 mm in all.
    std::vector<double> wide{static_cast<double>(Mm(25))};
    wide.insert(wide.end(), 12, Mm(14.5));
    const std::vector<double> narrow(5, Mm(35));
    // The widths follow the frame's class and not the kind: both classes are exported through kind
    // 20, each with its own widths.
    for (const Case& c : {Case{20, "TShowResultsSectionedCombinedFrm", 13, wide},
                          Case{18, "TShowResultsSectionedCombinedFrm", 13, wide},
                          Case{20, "TShowResultsSectionedCombinedTYTAYTFrm", 5, narrow},
                          Case{26, "TShowResultsSectionedCombinedTYTAYTFrm", 5, narrow}}) {
        SCOPED_TRACE(std::to_string(c.kind) + c.cls);
        const FrameModel head = TitleFrame("TStReportsHdrFrm", "card", 7);
        const FrameModel card = CardFrame(c.cls, c.columns);
        const BuiltPdf built = Export(c.kind, {&head, &card});
        ASSERT_EQ(built.document->sections().size(), 1u);
        const auto tables = SectionTables(built, 0);
        ASSERT_EQ(tables.size(), 4u); // the head, then breakdown, ranks (hidden on screen), history
        const char* captions[] = {"breakdown", "ranks", "history"};
        for (int k = 0; k < 3; ++k) {
            // The card's head is table 0, so the grids start at 1, in the order of the captions
            // above.
            const pdf::RenderTable& t = *tables[static_cast<std::size_t>(k) + 1];
            EXPECT_EQ(t.widths(), k == 2 ? narrow : c.widths);
            // The caption takes the place of the grid's own corner text, which would read "0.0".
            // The rest of the first row is copied unchanged.
            EXPECT_EQ(test::Text(t, 0, 0), captions[k]);
            EXPECT_EQ(test::Text(t, 1, 0), "1.0");
            EXPECT_EQ(test::Text(t, 2, 2), "");
            EXPECT_EQ(test::Text(t, 0, 3), "0.3");
            EXPECT_EQ(test::FirstRun(t, 1, 1)->font.color, (pdf::Rgb{255, 0, 0}));
            EXPECT_EQ(test::FirstRun(t, 1, 1)->font.size, 5);
            ASSERT_EQ(t.rows().size(), 4u);
            EXPECT_EQ(t.rows()[0].bgColor, kShadeCaption);
            EXPECT_EQ(t.rows()[1].bgColor, kShadeWhite);
            EXPECT_EQ(t.rows()[2].bgColor, kShadeGrey);
        }
    }
    // A grid wider than its table ends the export.
    const FrameModel head = TitleFrame("TStReportsHdrFrm", "card", 7);
    // Six columns are one more than the five widths of this class's table.
    const FrameModel wider = CardFrame("TShowResultsSectionedCombinedTYTAYTFrm", 6);
    EXPECT_THROW(Export(20, {&head, &wider}), PdfExportError);
}

// One builder serves the footer, the averages, the list's header and the students' rows, as each
// exporter step reads just the items it needs. It wants at least three stems, because the second
// one and the grid's third column are coloured below.
FrameModel CombinedListFrame(const std::string& cls, const std::vector<std::string>& stems, int studentId = 0)
{
    FrameModel f;
    f.className = cls;
    for (const char* name : {"StudentNameText", "Participants", "ScoreTypeHeaderText", "SelectScoreTypeLbl",
                             "SchoolNameText", "ClassNameText", "StNoText", "ItemNameTxt"})
        f.add(Label(name, Utf8ToUtf16(std::string("v ") + name)));
    // The second entry is the selected one, so a test reading "chosen" shows that the selection
    // was followed and not the first entry taken.
    for (const char* combo : {"LYSScoreType", "AYTScoreType"}) {
        FrameItem box = Label(combo, u"");
        box.items = {u"first", u"chosen"};
        box.itemIndex = 1;
        f.add(box);
    }
    for (const std::string& stem : stems) {
        // The two items of a column differ by a "#", so "MF_2" is the value and "MF_2#" the order
        // below it. Swapped lines would be seen.
        f.add(Label((stem + "_Text").c_str(), Utf8ToUtf16(stem)));
        f.add(Label((stem + "_Order").c_str(), Utf8ToUtf16(stem + "#")));
    }
    // Only the value is red, the order item stays black, so the colour of each line has to come
    // from its own item.
    f.item((stems[1] + "_Text").c_str())->color = colours::kRed;
    GridModel g;
    g.name = "ScoresGrid";
    g.resize(static_cast<int>(stems.size()), 2, 40, 16);
    for (int c = 0; c < static_cast<int>(stems.size()); ++c) {
        // Appended, not "s" + text: GCC 12 warns falsely on that form here.
        const std::string number = std::to_string(c);
        // Row 0 of the grid reads s0, s1, s2 and so on, row 1 reads n0, n1, n2. A student's row
        // takes its figures from here, not from the _Text and _Order items.
        g.cell(c, 0).text = u's' + Utf8ToUtf16(number);
        g.cell(c, 1).text = u'n' + Utf8ToUtf16(number);
    }
    g.cell(2, 0).hasColor = true;
    g.cell(2, 0).color = colours::kRed;
    f.grids.push_back(std::move(g));
    f.fields.StudentId = studentId;
    return f;
}

TEST_F(CombinedPdf, CombinedScoreListsLinkEachStudentToTheCard)
{
    struct Case {
        int kind;
        std::string set;
        std::vector<std::string> stems;
        bool wideComparison;
        // The width left for the scores after the name columns. The averages need 60 mm for names
        // and the students 110, so the full tables are 290 mm wide on a turned page and 190 mm on
        // an upright one.
        double averagesArea, studentArea;
    };
    const std::vector<std::string> twelve{"MF_1", "MF_2", "MF_3", "MF_4",  "TM_1",  "TM_2",
                                          "TM_3", "TS_1", "TS_2", "DIL_1", "DIL_2", "DIL_3"};
    const std::vector<std::string> four{"SAY", "SOZ", "EA", "DIL"};
    for (const Case& c : {Case{18, "YGSLYS", twelve, false, 230, 180}, Case{26, "TYTAYT", four, true, 230, 180},
                          Case{26, "TYTAYT", four, false, 130, 80}}) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.wideComparison ? " wide" : ""));
        const std::string base = "TCombined" + c.set;
        const FrameModel title = TitleFrame((base + "ReportsHdrFrm").c_str(), "combined");
        const FrameModel footer = CombinedListFrame(base + "FooterFrame", c.stems);
        FrameModel white = CombinedListFrame(base + "AvrgFrame", c.stems),
                   face = CombinedListFrame(base + "AvrgFrame", c.stems);
        // The averages take their shade from this background: the grey button face gives a grey
        // row, and the frame left as it was gives a white one.
        face.item("ItemNameTxt")->background = colours::kBtnFace;
        const FrameModel header = CombinedListFrame(base + "HeaderFrame", c.stems);
        const FrameModel first = CombinedListFrame(base + "Frame", c.stems, 1234),
                         second = CombinedListFrame(base + "Frame", c.stems, 77);
        // The comparison comes last in the page, yet its width decides the page of the list before
        // it. With 8 columns the kind 26 export is turned and the scores get 180 mm; with 3 it
        // stays upright and they get 80. The orientation must therefore be known before the list
        // is written.
        const FrameModel comparison =
            ResultFrame("TShowCoordCompTopicResultsFrm", c.wideComparison ? 8 : 3, {{0, false, u"root"}});
        const BuiltPdf built = Export(c.kind, {&title, &footer, &white, &face, &header, &first, &second, &comparison});
        const auto tables = SectionTables(built, 0);
        ASSERT_EQ(tables.size(), 3u); // title, averages, students
        const pdf::RenderTable& averages = *tables[1];
        EXPECT_EQ(averages.widths(), Points({50, 10, c.averagesArea}));
        const auto type = test::Nested(averages, 2, 0);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(test::Text(*type, 0, 0), "v ScoreTypeHeaderText [v SelectScoreTypeLbl : chosen ]");
        const auto titles = test::Nested(*type, 0, 1);
        ASSERT_NE(titles, nullptr);
        ASSERT_EQ(titles->widths().size(), c.stems.size());
        // The score columns share the area evenly: 230 mm over four stems makes 57.5 mm each, and
        // 130 mm makes 32.5.
        EXPECT_EQ(titles->widths()[0], Mm(c.averagesArea / static_cast<double>(c.stems.size())));
        EXPECT_EQ(test::Text(*titles, 1, 0), c.stems[1]);
        ASSERT_EQ(averages.rows().size(), 3u);
        EXPECT_EQ(averages.rows()[1].bgColor, kShadeWhite);
        EXPECT_EQ(averages.rows()[2].bgColor, kShadeGrey);
        const auto avgScores = test::Nested(averages, 2, 1);
        ASSERT_NE(avgScores, nullptr);
        // Each score cell holds a small table with the value in row 0 and the order in row 1. The
        // red of the second stem must reach the first of these alone.
        EXPECT_EQ(test::FirstRun(*avgScores, 1, 0)->font.color, (pdf::Rgb{255, 0, 0}));
        EXPECT_EQ(test::FirstRun(*avgScores, 1, 1)->font.color, (pdf::Rgb{0, 0, 0}));
        EXPECT_EQ(test::Text(*avgScores, 1, 1), c.stems[1] + "#");

        const pdf::RenderTable& students = *tables[2];
        EXPECT_EQ(students.widths(), Points({50, 10, 10, 40, c.studentArea}));
        ASSERT_EQ(students.rows().size(), 3u);
        EXPECT_EQ(students.rows()[1].bgColor, kShadeWhite);
        // The two student frames have the same background, so this shade comes from the position
        // in the list, unlike the averages' shade.
        EXPECT_EQ(students.rows()[2].bgColor, kShadeGrey);
        const pdf::RenderCell& name = students.rows()[1].cells[3];
        // The cell is the destination for the card's link, and the name's run below leads to the
        // card. These are the same two names that the card's head uses the other way round.
        EXPECT_EQ(name.linkName, "school_report_1234");
        EXPECT_EQ(test::FirstRun(students, 3, 1)->link, "grade_report_1234");
        EXPECT_EQ(test::FirstRun(students, 3, 2)->link, "grade_report_77");
        EXPECT_EQ(test::FirstRun(students, 0, 1)->link, "");
        const auto scores = test::Nested(students, 4, 1);
        ASSERT_NE(scores, nullptr);
        ASSERT_EQ(scores->widths().size(), c.stems.size());
        EXPECT_EQ(test::Text(*scores, 2, 0), "s2");
        EXPECT_EQ(test::Text(*scores, 2, 1), "n2");
        EXPECT_EQ(test::FirstRun(*scores, 2, 0)->font.color, (pdf::Rgb{255, 0, 0}));
        EXPECT_EQ(test::FirstRun(*scores, 2, 1)->font.color, (pdf::Rgb{0, 0, 0}));
        // The list changes this font for the linked names and has to give the size back, or the
        // frames after it would be written differently.
        EXPECT_EQ(built.state.fonts.PdfNavyFont.size, 6);
    }
}

// Makes both the head and the rows of the exam summary. A row has three figure columns for each
// exam and five lines; the head has one title for each exam and, in a second grid, one for each
// figure. Three exams give 3 and 9 columns in the head, 9 by 5 in a row.
FrameModel SummaryFrame(const char* cls, int scope, int exams)
{
    FrameModel f;
    f.className = cls;
    f.w = 1200;
    f.h = 100;
    for (const char* name : {"SchoolNameText", "ClassNameText", "StNoText", "StudentNameText", "TrendGraphs"})
        f.add(Label(name, Utf8ToUtf16(std::string("v ") + name)));
    f.item("SchoolNameText")->visible = scope == 2;
    f.item("ClassNameText")->visible = scope >= 1;
    auto grid = [&](const char* name, int cols, int rows) {
        GridModel g;
        g.name = name;
        g.resize(cols, rows, 40, 16);
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) g.cell(c, r).text = CellName(c, r);
        f.grids.push_back(std::move(g));
    };
    const bool header = std::string(cls).find("Header") != std::string::npos;
    // Only the rows name their averages. The names come from the shared table kSummaryAverageRows,
    // so the frame follows it when lines are added there.
    if (!header)
        for (const SummaryAverageRow& a : kSummaryAverageRows)
            f.add(Label(a.item, Utf8ToUtf16(std::string("v ") + a.item)));
    grid("ScoresGrid", header ? exams : 3 * exams, header ? 1 : 5);
    if (header) grid("SubHeaderGrid", 3 * exams, 1);
    ChartModel chart;
    chart.name = "Chart1";
    chart.x = 400;
    chart.y = 2;
    chart.w = 350;
    chart.h = 95;
    f.charts.push_back(chart);
    return f;
}

TEST_F(CombinedPdf, ExamSummaryRowsCarryTheTrendChartAndTheValuesPerExam)
{
    struct Case {
        int scope;
        std::vector<double> widths;
        // The index of the figures' column, the last one. The chart is one before it and the
        // student's name two before it, whatever name columns the scope shows.
        int area;
        double areaMm;
    };
    for (const Case& c : {Case{2, Points({20, 8, 8, 24, 50, 180}), 5, 180},
                          Case{1, Points({8, 8, 24, 50, 200}), 4, 200}, Case{0, Points({8, 24, 50, 206}), 3, 206}}) {
        SCOPED_TRACE(c.scope);
        const FrameModel title = TitleFrame("TCombinedYGSLYSReportsHdrFrm", "summary");
        const FrameModel header = SummaryFrame("TCombinedExamSummaryHeaderFrame", c.scope, 3);
        FrameModel first = SummaryFrame("TCombinedExamSummaryFrame", c.scope, 3);
        first.grid("ScoresGrid")->cell(4, 0).hasColor = true;
        first.grid("ScoresGrid")->cell(4, 0).color = colours::kRed;
        // A user who sees no general results: the row and its name are hidden.
        FrameModel second = SummaryFrame("TCombinedExamSummaryFrame", c.scope, 3);
        second.item("GeneralAverageText")->visible = false;
        const BuiltPdf built = Export(21, {&title, &header, &first, &second});
        const auto tables = SectionTables(built, 0);
        ASSERT_EQ(tables.size(), 2u);
        const pdf::RenderTable& t = *tables[1];
        EXPECT_EQ(t.widths(), c.widths);
        // The rows' margins stand for the header row too.
        EXPECT_EQ(t.padding.top, Mm(0.5));
        const auto area = test::Nested(t, c.area, 0);
        ASSERT_NE(area, nullptr);
        const auto nested = test::Tables(area->rows()[0].cells[0]);
        ASSERT_EQ(nested.size(), 2u);
        // The average rows' names take a figure column's share before the
        // exams' columns, in the heading as in the rows.
        const double share = c.areaMm / 10;
        EXPECT_EQ(nested[0]->widths(), Points({share, 3 * share, 3 * share, 3 * share}));
        EXPECT_EQ(nested[1]->widths(), std::vector<double>(10, Mm(share)));
        // The names' column comes first, which moves the grid by one: table column 3 is grid
        // column 2 and table column 9 is grid column 8.
        EXPECT_EQ(test::Text(*nested[0], 3, 0), "2.0");
        EXPECT_EQ(test::Text(*nested[1], 9, 0), "8.0");
        ASSERT_EQ(t.rows().size(), 3u);
        EXPECT_EQ(t.rows()[1].bgColor, kShadeWhite);
        EXPECT_EQ(t.rows()[2].bgColor, kShadeGrey);
        const auto chart = PictureIn(t.rows()[1].cells[static_cast<std::size_t>(c.area - 1)]);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->width(), 141);
        // The chart keeps its proportions. It is 350 by 95 in the frame, so a width of 141 gives
        // 141 * 95 / 350 = 38.3, which the tolerance admits.
        EXPECT_NEAR(chart->height(), 38, 0.5);
        const auto scores = test::Nested(t, c.area, 1);
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(scores->widths(), std::vector<double>(10, Mm(share)));
        ASSERT_EQ(scores->rows().size(), 5u);
        EXPECT_EQ(test::Text(*scores, 9, 4), "8.4");
        // Grid cell (4, 0) was made red and lands in table column 5. The sizes below show that the
        // second line is set smaller than the first and the third.
        EXPECT_EQ(test::FirstRun(*scores, 5, 0)->font.color, (pdf::Rgb{255, 0, 0}));
        EXPECT_EQ(test::FirstRun(*scores, 5, 0)->font.size, 4);
        EXPECT_EQ(test::FirstRun(*scores, 5, 1)->font.size, 3);
        EXPECT_EQ(test::FirstRun(*scores, 5, 2)->font.size, 4);
        // Each average row named on its own line, the pupil's two rows not.
        const std::string names[] = {"", "", "v ClassAverageText", "v SchoolAverageText", "v GeneralAverageText"};
        for (int g = 0; g < 5; ++g) EXPECT_EQ(test::Text(*scores, 0, g), names[g]) << g;
        const auto hidden = test::Nested(t, c.area, 2);
        ASSERT_NE(hidden, nullptr);
        // Hiding one average's name blanks that line alone. The line before it keeps its name, and
        // the five lines keep their places.
        EXPECT_EQ(test::Text(*hidden, 0, 3), "v SchoolAverageText");
        EXPECT_EQ(test::Text(*hidden, 0, 4), "");
        EXPECT_EQ(test::Text(t, c.area - 2, 1), "v StudentNameText");
    }
}

// Every destination and every link of a cell, its paragraphs and tables.
void CollectLinks(const pdf::RenderCell& cell, std::set<std::string>& names, std::vector<std::string>& targets);

// The two overloads call each other, table to cell and cell to table, so the one for cells has to
// be declared before this body.
void CollectLinks(const pdf::RenderTable& t, std::set<std::string>& names, std::vector<std::string>& targets)
{
    for (const pdf::RenderRow& row : t.rows())
        for (const pdf::RenderCell& cell : row.cells) CollectLinks(cell, names, targets);
}

// Destinations go into a set and links into a list. A name defined twice counts once, while each
// link stays countable, which RowsAndCardsLinkBothWays needs for its exact number. A link must
// therefore not be reached by two paths here.
void CollectLinks(const pdf::RenderCell& cell, std::set<std::string>& names, std::vector<std::string>& targets)
{
    if (!cell.linkName.empty()) names.insert(cell.linkName);
    if (!cell.linkTarget.empty()) targets.push_back(cell.linkTarget);
    for (const pdf::TextRun* run : test::Runs(cell))
        if (!run->link.empty()) targets.push_back(run->link);
    // Tables can also stand in a paragraph's own cell. These are looked up among that cell's
    // items, separately from the tables placed directly in this cell below.
    for (const auto& block : cell.blocks())
        if (const auto* inner = std::get_if<std::unique_ptr<pdf::RenderCell>>(&block))
            for (const pdf::PlacedItem& placed : (*inner)->items())
                if (const auto* t = std::get_if<std::shared_ptr<pdf::RenderTable>>(&placed.item))
                    CollectLinks(**t, names, targets);
    for (const pdf::PlacedItem& placed : cell.items())
        if (const auto* t = std::get_if<std::shared_ptr<pdf::RenderTable>>(&placed.item))
            CollectLinks(**t, names, targets);
}

// The institution full report on the report cards' data, scored both ways.
struct FullReportPdf : CardData {
    test::QtApp app;
};

TEST_F(FullReportPdf, PartsOpenTheirSectionsAndEveryLinkFindsItsDestination)
{
    for (Exam* exam : {twice, ygs}) {
        SCOPED_TRACE(exam->Info.utf8());
        ReportInputs in = inputs(exam, 8);
        // The schools have to be ticked in the inputs for the report to include them.
        for (int id : schoolIds()) in.tickedIds.push_back({id, 1, 0});
        ReportRequest request{};
        request.Kind = 15;
        request.SchoolSel = -1;
        const StackedPage page = BuildInstitutionFullReport(in, exam, exam->instances.head, false, request);
        std::vector<const FrameModel*> frames;
        // The frames are counted by class before the export. The expected numbers then come from
        // the page itself and follow the generated data.
        std::size_t titles = 0, results = 0, difficulty = 0, stats = 0, rows = 0;
        for (const PageFrame& p : page.frames) {
            frames.push_back(&p.frame);
            const std::string& c = p.frame.className;
            titles += c == "TReportsHdrFrm";
            // Only result frames with a tree count, because one without nodes writes nothing. The
            // class names of the combined cards also begin and end this way, so they are told
            // apart by "Sectioned".
            results += c.starts_with("TShow") && c.ends_with("ResultsFrm") && !p.frame.tree.empty() &&
                       c.find("Sectioned") == std::string::npos;
            difficulty += c == "TQuestionDifficultyFrame";
            stats += c == "TExamStatsFrame";
            // The score list's rows have one class for the four-test exam and another for the
            // other one, and either may occur in this loop.
            rows += c == "TScoresFrame" || c == "TYGSFrame";
        }
        // These checks keep the comparisons below from passing on a page that happens to hold none
        // of the parts.
        ASSERT_GT(titles, 2u);
        ASSERT_GT(difficulty, 0u);
        ASSERT_EQ(stats, 1u);
        ASSERT_GT(rows, 0u);
        const BuiltPdf built = Export(15, frames, exam);
        EXPECT_TRUE(built.state.landscape);
        // In the full report each title opens a section and each result table opens one too. The
        // remaining frames go into the section that is already open.
        ASSERT_EQ(built.document->sections().size(), titles + results);

        std::set<std::string> names;
        std::vector<std::string> targets;
        for (const pdf::RenderCell& section : built.document->sections()) CollectLinks(section, names, targets);
        // The statistics and the score list lead to each other; the question
        // entries to their difficulty rows, one destination a question.
        EXPECT_TRUE(names.contains(Utf16ToUtf8(Marker("NoForm", "ReportItems", 4))));
        EXPECT_TRUE(names.contains(Utf16ToUtf8(Marker("NoForm", "ReportItems", 24))));
        std::size_t questions = 0, questionLinks = 0;
        for (const std::string& n : names) questions += n.starts_with("qDiff_");
        // The names form a set, so two rows that shared a destination would count once and make
        // this number too small.
        EXPECT_EQ(questions, difficulty);
        for (const std::string& t : targets) {
            // A link without its destination would lead nowhere in the finished document, so each
            // target is looked up, whatever part it comes from.
            EXPECT_TRUE(names.contains(t)) << t;
            questionLinks += t.starts_with("qDiff_");
        }
        if (results > 0) {
            EXPECT_GT(questionLinks, 0u);
        }

        // The list's rows stay under their part's title; the student rows
        // fill the last table of the first section.
        const auto first = SectionTables(built, 0);
        ASSERT_GE(first.size(), 3u);
        const pdf::RenderTable& students = *first.back();
        // The table has one row for its head besides the students.
        EXPECT_EQ(students.rows().size(), rows + 1);
        // A list wider than the page is cut into column bands, the student
        // tables at the end of the section, which together hold every column.
        std::size_t from = first.size() - 1;
        while (from > 0 && first[from - 1]->rows().size() == students.rows().size()) --from;
        std::size_t columns = 0;
        for (const auto& band : test::Bands(first, from)) {
            // The scores are in the last column of a band, nested in each row. The first student's
            // row is enough to count them, as the head is row 0.
            const auto scores = test::Nested(*band, static_cast<int>(band->widths().size()) - 1, 1);
            ASSERT_NE(scores, nullptr);
            columns += scores->widths().size();
        }
        if (exam == ygs) {
            EXPECT_EQ(columns, 11u);
        } else {
            EXPECT_EQ(columns, static_cast<std::size_t>(ScoreColumnCount(exam) + 2));
        }
    }
}

TEST_F(FullReportPdf, ComparisonAndDetailPagesWriteEveryFrame)
{
    // The comparison of every school: the frames share the sections of
    // their titles.
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    // Two classes and their school, ticked on the select page.
    ReportInputs in = inputs(twice, 8);
    const School* first = Lists().Schools.head;
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
        if (c->ScID == first->ScID) in.tickedIds.push_back({c->CID, 2, 0});
    in.tickedIds.push_back({first->ScID, 1, 0});
    ReportRequest request{};
    request.Kind = 22;
    request.SchoolSel = 0;
    request.ClassSel = -1;
    const StackedPage comparison = BuildComparisonReport(in, twice, twice->instances.head, request, 0);
    std::vector<const FrameModel*> frames;
    std::size_t titles = 0, results = 0;
    for (const PageFrame& p : comparison.frames) {
        frames.push_back(&p.frame);
        titles += p.frame.className == "TReportsHdrFrm";
        results += p.frame.className.starts_with("TShow") && !p.frame.tree.empty();
    }
    ASSERT_GT(results, 0u);
    const BuiltPdf built = Export(22, frames, twice);
    // In kind 22 a result doesn't open a section, unlike in the full report, so there are just as
    // many sections as titles.
    ASSERT_EQ(built.document->sections().size(), titles);
    std::size_t tables = 0;
    for (int s = 0; s < static_cast<int>(titles); ++s) tables += SectionTables(built, s).size();
    // Each title leaves one information table and each result with a tree adds one. A lost or
    // doubled frame changes the sum.
    EXPECT_EQ(tables, titles + results);

    // A topic's detail: one row a student, each with its gauge.
    ASSERT_NE(twice->topicMap, nullptr);
    const Topic* node = twice->topicMap->firstRoot;
    ASSERT_NE(node, nullptr);
    ReportRequest detail{};
    detail.Kind = 23;
    detail.NodeID = node->ID;
    detail.SchoolSel = Lists().Schools.head->ScID;
    const StackedPage page =
        BuildDetailReport(inputs(twice, 8), TreeMapKind::Topics, twice, twice->instances.head, detail, 0);
    std::vector<const FrameModel*> detailFrames;
    std::size_t students = 0;
    for (const PageFrame& p : page.frames) {
        detailFrames.push_back(&p.frame);
        students += p.frame.className == "TTopicDetailFrame";
    }
    ASSERT_GT(students, 0u);
    const BuiltPdf details = Export(23, detailFrames, twice);
    const auto detailTables = SectionTables(details, 0);
    // The four are the information, the node, the groups and the students, in that order, so the
    // students are at index 3.
    ASSERT_EQ(detailTables.size(), 4u);
    ASSERT_EQ(detailTables[3]->rows().size(), students + 1);
    // The gauge is the last column but one in every scope of the detail tables, so its index is
    // taken from the number of widths: nine columns give 7.
    const std::size_t gauge = detailTables[3]->widths().size() - 2;
    for (std::size_t r = 1; r <= students; ++r) EXPECT_TRUE(HasPicture(detailTables[3]->rows()[r].cells[gauge])) << r;
}

// The combined reports on their generated data: every student's row and
// card lead to each other.
struct CombinedReportPdf : CombinedFixture {
    test::QtApp app;
};

TEST_F(CombinedReportPdf, RowsAndCardsLinkBothWays)
{
    chooseAll();
    for (bool tytAyt : {false, true}) {
        SCOPED_TRACE(tytAyt);
        ReportRequest r{};
        r.Kind = tytAyt ? 26 : 18;
        // The page owns the frames and the list below only points into it, so the page has to
        // outlive the export.
        const CombinedPage page = BuildCombinedReport(inputs(), tytAyt, ygs, r, 0, state);
        ASSERT_TRUE(page.status.empty());
        std::vector<const FrameModel*> frames;
        std::set<int> rowStudents, cardStudents;
        const std::string prefix = tytAyt ? "TCombinedTYTAYT" : "TCombinedYGSLYS";
        for (const FrameModel& f : page.frames) {
            frames.push_back(&f);
            // A student's row carries the id in StudentId, the card's title is read by TitleId. If
            // the two sets are equal, each listed student has a card and there is no card for
            // anyone else.
            if (f.className == prefix + "Frame") rowStudents.insert(f.fields.StudentId);
            if (f.className == "TStReportsHdrFrm") cardStudents.insert(f.fields.TitleId);
        }
        ASSERT_FALSE(rowStudents.empty());
        EXPECT_EQ(rowStudents, cardStudents);
        const BuiltPdf built = Export(r.Kind, frames, ygs);
        std::set<std::string> names;
        std::vector<std::string> targets;
        for (const pdf::RenderCell& section : built.document->sections()) CollectLinks(section, names, targets);
        for (int id : rowStudents) {
            EXPECT_TRUE(names.contains("grade_report_" + std::to_string(id))) << id;
            EXPECT_TRUE(names.contains("school_report_" + std::to_string(id))) << id;
        }
        // Two links for each student and no more: the row's to the card and the card's back to the
        // row. A link written twice would be found here, although it would still have a
        // destination.
        EXPECT_EQ(targets.size(), 2 * rowStudents.size());
        for (const std::string& t : targets) EXPECT_TRUE(names.contains(t)) << t;
        // The list's section, then one a card.
        EXPECT_GE(built.document->sections().size(), 1 + cardStudents.size());
    }
}

TEST_F(CombinedReportPdf, ExamSummaryRowsHoldEachStudentsChart)
{
    std::vector<const Exam*> dated;
    // The exams are looked up in the order of the list of names, not in the order they are stored,
    // so dated[0] belongs to the first name. It is the exam the report is asked for.
    for (std::string_view info : datagen::kDatedExamInfo)
        for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == info) dated.push_back(e);
    ASSERT_EQ(dated.size(), 3u);
    MultiExamInputs m;
    m.lists = &Lists();
    m.population = inputs().population;
    // The population comes from the fixture's inputs with another exam set in it, so it has to be
    // pointed at the first dated exam after the copy.
    m.population.exam = dated[0];
    for (const Exam* e : dated) m.listedIds.push_back({e->EID, 0, 0});
    ReportRequest r{};
    r.Kind = 21;
    const MultiExamPage page = BuildMultiExamSummaryReport(m, dated[0], dated[0]->instances.head, nullptr, nullptr, r);
    // rowFrames keeps the rows in page order, so the export's rows can be compared with them one
    // after another.
    std::vector<const FrameModel*> frames, rowFrames;
    for (const FrameModel& f : page.frames) {
        frames.push_back(&f);
        if (f.className == "TCombinedExamSummaryFrame") rowFrames.push_back(&f);
    }
    const std::size_t rows = rowFrames.size();
    ASSERT_GT(rows, 0u);
    const BuiltPdf built = Export(21, frames, dated[0]);
    // A summary table a group, under the title's table.
    const auto tables = SectionTables(built, 0);
    ASSERT_GE(tables.size(), 2u);
    // Counts across all the tables, so a row's frame is found by its place in the whole page even
    // when the students are split into groups.
    std::size_t written = 0;
    for (std::size_t t = 1; t < tables.size(); ++t) {
        const pdf::RenderTable& summary = *tables[t];
        const std::size_t chart = summary.widths().size() - 2;
        // Row 0 is each table's head. The second condition keeps the index into rowFrames in range
        // if the export wrote more rows than the page has.
        for (std::size_t i = 1; i < summary.rows().size() && written < rows; ++i, ++written) {
            EXPECT_TRUE(HasPicture(summary.rows()[i].cells[chart])) << t << " " << i;
            // The figures name their average rows as the row on screen does.
            const auto figures = test::Nested(summary, static_cast<int>(chart) + 1, static_cast<int>(i));
            ASSERT_NE(figures, nullptr);
            const FrameModel& row = *rowFrames[written];
            for (const SummaryAverageRow& a : kSummaryAverageRows) {
                // A hidden name must give an empty cell, not the caption that the item still
                // holds.
                EXPECT_EQ(test::Text(*figures, 0, a.gridRow), ItemVisible(row, a.item) ? Caption(row, a.item) : "");
                // Without this check two empty texts would compare equal and a shown name without
                // words would pass.
                if (ItemVisible(row, a.item)) {
                    EXPECT_FALSE(Caption(row, a.item).empty()) << a.item;
                }
            }
        }
    }
    // Fails if the tables ended before all the page's rows were met.
    EXPECT_EQ(written, rows);
}

// The four-test list on generated data scored with the shipped tables.
struct YgsListPdf : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    ReportData data;
    CoefficientTables tables;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;

    // The order is needed: the generated data must exist before the exam can be found, and the
    // coefficient tables must be loaded and handed to the context before the exam is scored with
    // them.
    void SetUp() override
    {
        texts = InstallTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        const CoefficientFilesResult loaded =
            LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        ASSERT_TRUE(loaded.failures.empty());
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeYgsExamInfo) exam = e;
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        // The context only points at the fixture's own tables, so they have to stay in place for
        // as long as the context is used.
        data.context.tables = &tables;
        EvaluateExamInstance(exam, instance, 0, data.context);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

TEST_F(YgsListPdf, AveragesAndStudentsKeepTheScreensTwentyColumnsColoursAndShades)
{
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    in.userType = 8;
    ReportRequest request{};
    request.Kind = 19;
    request.ScoreType = 2;
    const std::vector<PageFrame> page = BuildYgsScoresPage(in, request, nullptr, nullptr, 0);
    std::vector<const FrameModel*> frames;
    std::vector<const FrameModel*> averages, students;
    const FrameModel* footer = nullptr;
    for (const PageFrame& p : page) {
        frames.push_back(&p.frame);
        if (p.frame.className == "TYGSAvrgFrame") averages.push_back(&p.frame);
        if (p.frame.className == "TYGSFrame") students.push_back(&p.frame);
        if (p.frame.className == "TYGSFooterFrame") footer = &p.frame;
    }
    ASSERT_NE(footer, nullptr);
    // Several rows of each sort are required, so that colours and both shades have something to be
    // checked on.
    ASSERT_GT(averages.size(), 2u);
    ASSERT_GT(students.size(), 3u);
    const BuiltPdf built = Export(19, frames, exam);
    const auto tables = SectionTables(built, 0);
    // Information, then the averages and the students, each in the column
    // bands that fit beside their names at the readable type.
    const pdf::PageSetup& paper = built.document->page();
    // The width that is left between the margins. It decides how many columns fit into one band,
    // so it is read from the built document and not assumed.
    const double content = paper.widthMm - paper.marginLeftMm - paper.marginRightMm;
    // The flag tells the students' bands from the averages'. The students have more name columns,
    // five cells against three, so less room is left for figures and the bands may be cut
    // differently.
    const auto averageBands = YgsColumnBands(AllTwentyYgsLayout(), false, content);
    const auto studentBands = YgsColumnBands(AllTwentyYgsLayout(), true, content);
    // One information table, then a table for each band. A band repeats all the rows and their
    // names with the next columns.
    ASSERT_EQ(tables.size(), 1 + averageBands.size() + studentBands.size());
    const std::vector<std::string> stems = YgsColumnStems(true);
    ASSERT_EQ(stems.size(), 20u);

    const pdf::RenderTable& avg = *tables[1];
    EXPECT_EQ(avg.rows()[0].bgColor, kShadeCaption);
    const FrameItem* chooser = footer->item("YGSScoreType");
    const std::u16string chosen = chooser->items[static_cast<std::size_t>(chooser->itemIndex)];
    // The corner cell joins the chooser's label, the chosen score type and, on a second line, the
    // caption for the names. The blank before the line break belongs to the text.
    EXPECT_EQ(test::Text(avg, 0, 0), Utf16ToUtf8(footer->item("SelectScoreTypeLbl")->caption) + " : " +
                                         Utf16ToUtf8(chosen) + " \n" +
                                         Utf16ToUtf8(footer->item("StudentNameText")->caption));
    // Every band's captions: the score types' and the lessons' over their
    // own columns, each column's caption over its figures.
    std::vector<std::string> captionsShown;
    for (std::size_t b = 0; b < averageBands.size(); ++b) {
        const auto captions = test::Tables(tables[1 + b]->rows()[0].cells[2]);
        ASSERT_EQ(captions.size(), 1u);
        // The captions have two halves, score types and lessons. A band may hold columns of one
        // half only; then the other has no nested table and is passed over.
        for (int part = 0; part < 2; ++part)
            if (const auto columns = test::Nested(*captions[0], part, 2))
                for (int c = 0; c < static_cast<int>(columns->widths().size()); ++c)
                    captionsShown.push_back(test::Text(*columns, c, 0));
    }
    std::vector<std::string> captionsWanted;
    captionsWanted.reserve(stems.size());
    for (const std::string& stem : stems) captionsWanted.push_back(Utf16ToUtf8(footer->item(stem + "_Text")->caption));
    // Read band after band, the captions must give the twenty stems in their order. A column that
    // was lost, repeated or moved at a cut would show here.
    EXPECT_EQ(captionsShown, captionsWanted);

    ASSERT_EQ(avg.rows().size(), averages.size() + 1);
    for (std::size_t i = 0; i < averages.size(); ++i) {
        const FrameModel& f = *averages[i];
        const int r = static_cast<int>(i) + 1;
        SCOPED_TRACE(r);
        // Runs on from band to band, while col starts again in each. Thus stems[c] names the
        // column's place in the whole list.
        std::size_t c = 0;
        for (std::size_t b = 0; b < averageBands.size(); ++b) {
            const pdf::RenderTable& band = *tables[1 + b];
            EXPECT_EQ(test::Text(band, 0, r), Utf16ToUtf8(f.item("ItemNameTxt")->caption));
            const FrameColor shade = f.item("ItemNameTxt")->background;
            // Two backgrounds count as grey, the button face and black. Any other background
            // leaves the row white.
            const bool grey = shade == colours::kBlack || shade == colours::kBtnFace;
            EXPECT_EQ(band.rows()[static_cast<std::size_t>(r)].bgColor, grey ? kShadeGrey : kShadeWhite);
            const auto scores = test::Nested(band, 2, r);
            ASSERT_NE(scores, nullptr);
            ASSERT_EQ(scores->widths().size(), averageBands[b].size());
            for (int col = 0; col < static_cast<int>(scores->widths().size()); ++col, ++c) {
                const FrameItem* value = f.item(stems[c] + "_Text");
                EXPECT_EQ(test::Text(*scores, col, 0), Utf16ToUtf8(value->caption));
                const pdf::TextRun* run = test::FirstRun(*scores, col, 0);
                // An empty figure has no run to examine. The counters advance in the loop's head,
                // so skipping the rest keeps c in step with col.
                if (run == nullptr) continue;
                // The column Sect_0 is written in black whatever colour its item has on screen.
                // The others take the item's colour.
                const FrameColor want = stems[c] == "Sect_0" ? colours::kBlack : value->color;
                EXPECT_EQ(run->font.color, (pdf::Rgb{want.r, want.g, want.b})) << stems[c];
                EXPECT_GE(run->font.size, kReadablePoints);
                // Not every column has an order below its value, so the size is checked only where
                // there is one.
                if (const pdf::TextRun* order = test::FirstRun(*scores, col, 1)) {
                    EXPECT_GE(order->font.size, kReadablePoints);
                }
            }
        }
        // If the bands held fewer columns than there are stems, the loop above would end without a
        // failed comparison, and this catches it.
        EXPECT_EQ(c, stems.size());
    }

    const pdf::RenderTable& list = *tables[1 + averageBands.size()];
    EXPECT_EQ(list.rows()[0].bgColor, kShadeCaption);
    ASSERT_EQ(list.rows().size(), students.size() + 1);
    for (std::size_t i = 0; i < students.size(); ++i) {
        const FrameModel& f = *students[i];
        const int r = static_cast<int>(i) + 1;
        SCOPED_TRACE(r);
        const GridModel& g = *f.grid("ScoresGrid");
        int c = 0;
        for (std::size_t b = 0; b < studentBands.size(); ++b) {
            const pdf::RenderTable& band = *tables[1 + averageBands.size() + b];
            // The shade depends on the row alone: row 1 is white, row 2 grey, and so on. It is the
            // same in each band, so a student can be followed from one band to the next.
            EXPECT_EQ(band.rows()[static_cast<std::size_t>(r)].bgColor, r % 2 == 1 ? kShadeWhite : kShadeGrey);
            EXPECT_EQ(test::Text(band, 3, r), Utf16ToUtf8(f.item("StudentNameText")->caption));
            const auto scores = test::Nested(band, 4, r);
            ASSERT_NE(scores, nullptr);
            for (int col = 0; col < static_cast<int>(scores->widths().size()); ++col, ++c) {
                // The figures come from the row's grid, whose row 0 is the value and row 1 the
                // line below it. Here c again counts across the bands and must reach 20.
                EXPECT_EQ(test::Text(*scores, col, 0), Utf16ToUtf8(g.text(c, 0)));
                EXPECT_EQ(test::Text(*scores, col, 1), Utf16ToUtf8(g.text(c, 1)));
            }
        }
        EXPECT_EQ(c, 20);
    }
}

// The PDF button of the score lists: the four-test exams get the list of
// their format, the others keep the exporter they had.
struct ScoreListButton : test::PdfTab {};

TEST_F(ScoreListButton, FourTestExamsTakeTheirOwnExporterAndTheOthersKeepTheirs)
{
    const Class* cls = Lists().Classes.head;
    // Builds a score list page for one class through the tab, so that the button later works on
    // the frames a user would have in front of them.
    Build([&](ReportRequest& r) {
        r.Kind = 4;
        r.ExamID = data.reportExam->EID;
        r.InstanceID = data.instance->InstanceID;
        r.ClassSel = cls->CID;
        r.SchoolSel = cls->ScID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.StudentSel = -1;
    });
    auto fileOf = [](const std::filesystem::path& p) { return p.filename().string(); };
    std::string examName;
    // Takes the heading of the first title frame on the page and ignores later ones. This text is
    // looked for in the written file.
    for (const FrameModel* f : Models())
        if (f->className == "TReportsHdrFrm" && examName.empty()) examName = Utf16ToUtf8(f->item("Header")->caption);
    ASSERT_FALSE(examName.empty());
    // An Evaluation of 2 selects the four-test list, so the first export needs an exam with
    // another value.
    ASSERT_NE(data.reportExam->Evaluation, 2);
    reports->kinds[4].exportPdf();
    std::vector<std::filesystem::path> files = Written();
    ASSERT_EQ(files.size(), 1u);
    // The file name begins with the report's title entry, in which the separators have become
    // underscores. Entry 10 belongs to the exporter the button used before, entry 32 to the
    // four-test list.
    EXPECT_TRUE(fileOf(files[0]).starts_with("NoForm_ReportItems_10_")) << fileOf(files[0]);
    // Each file is removed after its check, so the next call of Written can only find what the
    // next export wrote.
    std::filesystem::remove(files[0]);

    // The exam is changed after the page was built. The exporter is therefore chosen when the
    // button is pressed, from the exam's value at that moment.
    data.reportExam->Evaluation = 2;
    for (int kind : {4, 11, 14}) {
        reports->kinds[static_cast<std::size_t>(kind)].exportPdf();
        files = Written();
        ASSERT_EQ(files.size(), 1u) << kind;
        EXPECT_TRUE(fileOf(files[0]).starts_with("NoForm_ReportItems_32_")) << fileOf(files[0]);
        // The written file holds the title frame's exam.
        EXPECT_NE(test::PdfText(files[0]).find(examName), std::string::npos) << examName;
        std::filesystem::remove(files[0]);
    }
    // Without an exam neither exporter writes.
    current.CurrentExam = nullptr;
    reports->kinds[4].exportPdf();
    // The earlier files have been removed, so an empty folder means that this press wrote nothing.
    EXPECT_TRUE(Written().empty());
}

} // namespace
} // namespace zembrik
