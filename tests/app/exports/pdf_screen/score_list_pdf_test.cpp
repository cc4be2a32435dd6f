// The score lists through the PDF button: the averages and student tables
// read back from the document, the orientation, the font sizes of each
// variant, and the file in the report folder.

#include "app/support/pdf_probe.h"
#include "app/support/pdf_tab_fixture.h"

#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/score_list_tables.h"

#include "reports/report_page.h"

#include "model/utf.h"
#include "platform/pdf_layout.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

using test::PdfTab;

// Runs score list pages through the exporters and compares the PDF with the frames on screen.
// BuildKind fills the page for the first class, Built exports it in memory, and Frames fetches the
// page's frames by class name. Wide tables are split into column bands, so a row's values are
// gathered across the bands before they are compared. The later tests press the PDF button instead
// and look at the report folder, the opened files, the status texts and the message boxes. The
// comparison tests call the table writers directly with frames changed for the purpose.
struct ScoreListPdf : PdfTab {
    void BuildKind(int kind)
    {
        const Class* cls = Lists().Classes.head;
        Build([&](ReportRequest& r) {
            r.Kind = kind;
            r.ExamID = data.reportExam->EID;
            r.InstanceID = data.instance->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
            r.ClassSel = cls->CID;
            r.SchoolSel = cls->ScID;
            r.StudentSel = -1;
        });
    }
    // Exports the page as last built, so BuildKind comes first with the same kind.
    BuiltPdf Built(int kind)
    {
        PdfExportContext context;
        context.env.exam = data.reportExam;
        return BuildReportPdf(*ReportPdfExporter(kind), Models(), context);
    }
    // The values of a pupil's row placed in `doc` under the list's heading,
    // the first lesson's grid row `gridRow` reading `text`.
    std::shared_ptr<pdf::RenderTable> PupilValues(std::u16string text, int gridRow, pdf::PdfDocument& doc) const
    {
        // A copy, so that the changed cell does not reach the page's own frame.
        FrameModel row = *Frames("TScoresFrame")[0];
        row.grid("ScoresGrid")->cell(1, gridRow).text = std::move(text);
        PdfExportState s;
        s.kind = 11;
        s.document = &doc;
        s.fonts = pdf::CreatePdfFonts();
        s.section = 0;
        // The heading goes first because it opens the table the row is added to; a row without one
        // throws.
        AddScoreStudentCaption(*Frames("TScoresHeaderFrame")[0], s);
        AddScoreStudentRow(row, s);
        // Column 2 holds the values: the frames come from a class list, which shows number and
        // name only, even though the state's kind is 11. Row 0 is the heading, row 1 the pupil.
        return test::Nested(*s.listTable, 2, 1);
    }
    std::vector<const FrameModel*> Frames(const std::string& cls) const
    {
        std::vector<const FrameModel*> out;
        for (const FrameModel* f : Models())
            if (f->className == cls) out.push_back(f);
        return out;
    }
};

double Sum(const std::vector<double>& w)
{
    double s = 0;
    for (double x : w) s += x;
    return s;
}

TEST_F(ScoreListPdf, ClassListCopiesAveragesAndStudentsIntoTwoTables)
{
    BuildKind(4);
    const BuiltPdf built = Built(4);
    const int n = built.state.scoreColumns;
    // More than five score columns turn the page: 5 stays at 210 mm wide, 6 goes to 297.
    const bool landscape = n > 5;
    EXPECT_EQ(built.state.landscape, landscape);
    EXPECT_EQ(built.document->page().widthMm, landscape ? 297 : 210);
    // The score list, then one section per comparison the page shows.
    std::vector<const FrameModel*> comparisons;
    // A comparison with an empty tree writes no section, so it must not be counted.
    for (const FrameModel* f : Models())
        if (f->className.starts_with("TShowCS") && !f->tree.empty()) comparisons.push_back(f);
    ASSERT_EQ(built.document->sections().size(), 1 + comparisons.size());
    // The title block, then the averages' column bands, then the students'.
    const auto tables = test::Tables(built.document->sections()[0]);
    // Table 0 is the title block, so the averages' bands start at 1 and the students' right after
    // them. The sum check below fails if a table belongs to neither group.
    const auto averageBands = test::Bands(tables, 1);
    const auto studentBands = test::Bands(tables, 1 + averageBands.size());
    ASSERT_EQ(tables.size(), 1 + averageBands.size() + studentBands.size());
    // The room is the page width less 10 mm: 297 gives 287 and 210 gives 200.
    const int room = Mm(landscape ? 287 : 200);
    for (const auto& band : averageBands) {
        EXPECT_LE(Sum(band->widths()), room);
        EXPECT_TRUE(band->hasHeader);
        EXPECT_EQ(band->rows()[0].bgColor, kShadeCaption);
    }

    const auto footer = Frames("TScoresFooterFrame");
    ASSERT_EQ(footer.size(), 1u);
    // The column captions, band after band: the score, then the grid's.
    std::vector<std::string> captions;
    for (const auto& band : averageBands) {
        EXPECT_EQ(test::Text(*band, 0, 0), Caption(*footer[0], "StudentNameText"));
        // Column 2 holds a nested table. In its row 2 a cell has a caption of its own or another
        // table with a caption per lesson, and reading both in order gives the captions from left
        // to right.
        auto group = test::Nested(*band, 2, 0);
        ASSERT_NE(group, nullptr);
        for (int c = 0; c < static_cast<int>(group->widths().size()); ++c) {
            if (!test::Text(*group, c, 2).empty()) captions.push_back(test::Text(*group, c, 2));
            if (auto lessons = test::Nested(*group, c, 2))
                for (int k = 0; k < static_cast<int>(lessons->widths().size()); ++k)
                    captions.push_back(test::Text(*lessons, k, 0));
        }
    }
    std::vector<std::string> expected{Caption(*footer[0], "Score_Text")};
    // The grid gives n + 1 captions after the score's, so five score columns make 7 in all.
    for (int c = 0; c <= n; ++c) expected.push_back(Utf8(footer[0]->grid("ScoresGrid")->text(c, 0)));
    EXPECT_EQ(captions, expected);

    const auto rows = Frames("TScoresAvrgFrame");
    for (const auto& band : averageBands) ASSERT_EQ(band->rows().size(), rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const FrameModel& f = *rows[i];
        // The shade follows the background of the row on screen and not the row number, unlike the
        // students' stripes below.
        const bool grey = f.item("ItemNameTxt")->background == colours::kBtnFace;
        for (const auto& band : averageBands) {
            EXPECT_EQ(test::Text(*band, 0, r), Caption(f, "ItemNameTxt"));
            EXPECT_TRUE(test::FirstRun(*band, 0, r)->link.empty());
            EXPECT_EQ(band->rows()[i + 1].bgColor, grey ? kShadeGrey : kShadeWhite);
        }
        const GridModel& g = *f.grid("ScoresGrid");
        std::vector<std::string> values;
        // The row has n + 2 values, one under each caption collected above.
        for (int c = 0; c <= n + 1; ++c) values.push_back(Utf8(g.text(c, 1)));
        EXPECT_EQ(test::BandValues(averageBands, 2, r, 1), values);
        // The average the screen shows in red is red.
        const pdf::TextRun* score = test::FirstRun(*test::Nested(*averageBands[0], 2, r), 0, 0);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->font.color, ToRgb(g.colorOf(0, 0)));
        EXPECT_EQ(score->font.size, kReadablePoints);
    }

    const auto students_ = Frames("TScoresFrame");
    ASSERT_FALSE(students_.empty());
    for (const auto& band : studentBands) {
        ASSERT_EQ(band->rows().size(), students_.size() + 1);
        // Neither school nor class shown: number, name, values.
        EXPECT_EQ(band->widths().size(), 3u);
        EXPECT_LE(Sum(band->widths()), room);
    }
    for (std::size_t i = 0; i < students_.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        for (const auto& band : studentBands) {
            EXPECT_EQ(test::Text(*band, 0, r), Caption(*students_[i], "StNoText"));
            EXPECT_EQ(test::Text(*band, 1, r), Caption(*students_[i], "StudentNameText"));
            // Row 0 is the heading, so odd rows are white and the first student starts on white.
            EXPECT_EQ(band->rows()[static_cast<std::size_t>(r)].bgColor, r % 2 == 1 ? kShadeWhite : kShadeGrey);
            EXPECT_TRUE(band->rows()[static_cast<std::size_t>(r)].cells[1].linkName.empty());
        }
        const std::vector<std::string> values = test::BandValues(studentBands, 2, r, 0);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(n + 2));
        EXPECT_EQ(values[static_cast<std::size_t>(n + 1)], Utf8(students_[i]->grid("ScoresGrid")->text(n + 1, 0)));
    }
    // Kind 4 leaves the readable sizes in place.
    EXPECT_EQ(built.state.fonts.PdfTextFont.size, kReadablePoints);
}

TEST_F(ScoreListPdf, SchoolListSizesItsTablesAndGivesTheSizesBack)
{
    BuildKind(11);
    const BuiltPdf built = Built(11);
    const auto tables = test::Tables(built.document->sections()[0]);
    const auto averageBands = test::Bands(tables, 1);
    const auto studentBands = test::Bands(tables, 1 + averageBands.size());
    ASSERT_EQ(tables.size(), 1 + averageBands.size() + studentBands.size());
    for (const auto& students : studentBands) {
        // The class column is shown in a school's list.
        EXPECT_EQ(students->widths().size(), 4u);
        EXPECT_EQ(test::FirstRun(*students, 0, 0)->font.size, kReadablePoints);
        EXPECT_EQ(test::FirstRun(*students, 2, 1)->font.size, kReadablePoints);
    }
    EXPECT_EQ(test::FirstRun(*averageBands[0], 0, 1)->font.size, kReadablePoints);
    // The tables were written at kReadablePoints, yet the state ends with these fonts at 6: the
    // sizes are changed for the tables and put back, so what is written next is not affected.
    for (const pdf::Font* f : {&built.state.fonts.PdfTextFont, &built.state.fonts.PdfBoldFont,
                               &built.state.fonts.PdfCaptionFont, &built.state.fonts.PdfNavyFont})
        EXPECT_EQ(f->size, 6);
}

TEST_F(ScoreListPdf, OrientationFollowsTheColumnCountsAndWideComparisons)
{
    BuildKind(4);
    std::vector<const FrameModel*> none;
    FrameModel comparison;
    // One grid is enough, since the cases vary its column count; each case resizes it and changes
    // the class name.
    comparison.grids.emplace_back();
    struct Case {
        int kind;
        int columns;
        const char* frameClass;
        int gridColumns;
        bool landscape;
    };
    // Kind 4 turns above five score columns. Kind 11 does too, or when a school comparison has
    // eight grid columns, where seven still fit. Kind 14 turns above six, or at five columns in a
    // Coord comparison, while nine in a school comparison leave it upright.
    const Case cases[] = {
        {4, 5, nullptr, 0, false},
        {4, 6, nullptr, 0, true},
        {11, 5, "TShowSchoolCompTopicResultsFrm", 7, false},
        {11, 5, "TShowSchoolCompSubsectResultsFrm", 8, true},
        {11, 6, nullptr, 0, true},
        {14, 6, "TShowSchoolCompTopicResultsFrm", 9, false},
        {14, 6, "TShowCoordCompTopicResultsFrm", 4, false},
        {14, 6, "TShowCoordCompSubsectResultsFrm", 5, true},
        {14, 7, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        PdfExportState s;
        s.scoreColumns = c.columns;
        std::vector<const FrameModel*> frames;
        if (c.frameClass != nullptr) {
            comparison.className = c.frameClass;
            comparison.grids[0].resize(c.gridColumns, 2, 10, 10);
            frames.push_back(&comparison);
        }
        EXPECT_EQ(ReportPdfExporter(c.kind)->landscape(frames, s), c.landscape) << c.kind << " " << c.columns;
    }
}

TEST_F(ScoreListPdf, PercentageRowIsWrittenAtTheReadableSize)
{
    BuildKind(4);
    pdf::PdfDocument doc;
    auto values = PupilValues(u"%41.20", 2, doc);
    ASSERT_NE(values, nullptr);
    // Three rows, one per grid row, so the text put in grid row 2 comes back in row 2 with the
    // column unchanged.
    ASSERT_EQ(values->rows().size(), 3u);
    EXPECT_EQ(test::Text(*values, 1, 2), "%41.20");
    EXPECT_EQ(test::FirstRun(*values, 1, 2)->font.size, kReadablePoints);
    EXPECT_EQ(test::FirstRun(*values, 1, 1)->font.size, kReadablePoints);
}

// A pupil's net on an exam with open-ended items carries their points in
// brackets; at the readable size it stays on one line in its column.
TEST_F(ScoreListPdf, ANetWithItsOpenEndedPointsKeepsToOneLine)
{
    BuildKind(4);
    pdf::PdfDocument doc;
    auto values = PupilValues(u"12.00 [0.75]", 0, doc);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(test::Text(*values, 1, 0), "12.00 [0.75]");
    const pdf::RenderCell& net = values->rows()[0].cells[1];
    ASSERT_FALSE(net.blocks().empty());
    // The block's address is the key for finding it in the layout, so it has to point into doc and
    // not at a copy.
    const auto* text = std::get_if<pdf::TextBlock>(&net.blocks().front());
    ASSERT_NE(text, nullptr);
    // A wrap shows only once the document is laid out; the table by itself can't tell.
    const pdf::LayoutResult laid = pdf::LayOut(doc);
    ASSERT_TRUE(laid) << laid.error;
    const std::vector<pdf::Placement> placed = laid.document->PlacementsOf(text);
    // One placement means the text was not split or repeated; its line count then shows that it
    // did not wrap.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].lines, 1);
}

TEST_F(ScoreListPdf, RowBeforeItsHeadingEndsTheExport)
{
    BuildKind(4);
    pdf::PdfDocument doc;
    PdfExportState s;
    s.kind = 4;
    s.document = &doc;
    // No caption was added, so there is no table to take the row, and the export stops with its
    // own error type instead of writing a partial list.
    EXPECT_THROW(AddScoreStudentRow(*Frames("TScoresFrame")[0], s), PdfExportError);
}

TEST_F(ScoreListPdf, PdfButtonWritesTheListIntoTheReportFolderAndOpensIt)
{
    BuildKind(4);
    reports->PDFButtonClick();
    const auto files = Written();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // The marker title holds slashes; the file stays in the folder.
    EXPECT_TRUE(name.starts_with("NoForm_ReportItems_10_")) << name;
    EXPECT_TRUE(name.ends_with(".pdf"));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), files[0].string());
    EXPECT_TRUE(dialogs.shown().empty());
    const std::string text = test::PdfText(files[0]);
    // The last student is at the end of the list, so finding the name shows that the text runs to
    // its end.
    const FrameModel* student = Frames("TScoresFrame").back();
    EXPECT_NE(text.find(Caption(*student, "StudentNameText")), std::string::npos);
    EXPECT_NE(text.find(Caption(*Frames("TReportsHdrFrm")[0], "ExamName")), std::string::npos);
    EXPECT_GE(test::PdfPages(files[0]), 1);
}

TEST_F(ScoreListPdf, FailureWritesNothingAndSaysSo)
{
    BuildKind(4);
    std::filesystem::remove_all(log);
    // Making a neighbour folder ensures that the parent exists, so the file below can be created
    // where the report folder was.
    std::filesystem::create_directories(log.parent_path() / "elsewhere");
    // A file where the folder should be: nothing can be written into it.
    {
        std::ofstream(log) << "x";
    }
    reports->PDFButtonClick();
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_FALSE(statuses.empty());
    // Other statuses may come before or after, so the text is looked for in the whole list.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), toQString(GetText("NoForm", "Message", 37))), statuses.end());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The failure text, then the file and the reason.
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(toQString(GetText("NoForm", "Message", 37))));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromStdString(log.string())));
    EXPECT_FALSE(dialogs.shown()[0].information);
}

TEST_F(ScoreListPdf, UnopenedFileStaysAndTheUserIsTold)
{
    BuildKind(4);
    // The opener now reports failure, while the writing itself goes as usual.
    opener.answer = false;
    reports->PDFButtonClick();
    ASSERT_EQ(Written().size(), 1u);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A written file is no failure: the box informs and gives the path.
    EXPECT_TRUE(dialogs.shown()[0].information);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(toQString(GetText("NoForm", "Message", 27))));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromStdString(Written()[0].string())));
}

TEST_F(ScoreListPdf, NoExamExportsNothingAndTheYgsFormatGoesToItsOwnList)
{
    BuildKind(4);
    current.CurrentExam = nullptr;
    reports->PDFButtonClick();
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(opener.opened.empty());
    // Evaluation 2 sends the button to another list though the page still shows kind 4, and the
    // file name tells which one was written.
    data.reportExam->Evaluation = 2;
    current.CurrentExam = data.reportExam;
    reports->PDFButtonClick();
    const std::vector<std::filesystem::path> written = Written();
    ASSERT_EQ(written.size(), 1u);
    // Named after the four-test list's title: the name less its time stamp.
    const std::string named =
        ReportFilePath({}, GetText("NoForm", "ReportItems", 32), std::tm{}, ".pdf").filename().string();
    // The stamp and extension have a fixed length of 20 characters, so any time will do, and
    // cutting them off leaves the title as the file name spells it.
    const std::string title = named.substr(0, named.size() - std::string("_YYYYMMDD_HHMMSS.pdf").size());
    EXPECT_TRUE(written[0].filename().string().starts_with(title + "_")) << written[0] << " " << title;
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

struct ComparisonPdf : test::PdfTab {};

TEST_F(ComparisonPdf, ClassSchoolTableCopiesTheShownNodesAndTheirFonts)
{
    // Set before Build, which fills the page from these settings.
    adjustments.showSubsects = 1;
    adjustments.showSubjectAnalysis = 1;
    const Class* cls = Lists().Classes.head;
    Build([&](ReportRequest& r) {
        r.Kind = 4;
        r.ExamID = data.reportExam->EID;
        r.InstanceID = data.instance->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.ClassSel = cls->CID;
        r.StudentSel = -1;
    });
    FrameModel frame;
    for (const FrameModel* f : Models())
        if (f->className == "TShowCSSubsectResultsFrm") frame = *f;
    ASSERT_FALSE(frame.tree.empty());
    // Everything open but the first root: its subtree gives no rows.
    for (std::size_t i = 0; i < frame.tree.size(); ++i)
        frame.tree.edit(i, [](TreeNodeModel& node) { node.expanded = true; });
    std::size_t hidden = 0;
    // Counts the nodes under the first root, up to the next node of level 0. With levels 0, 1, 2,
    // 1, 0 that is 3, so 2 of 5 nodes are shown and node 4, hidden + 1, comes second.
    for (std::size_t i = 1; i < frame.tree.size() && frame.tree[i].level > 0; ++i) ++hidden;
    ASSERT_GT(hidden, 0u);
    frame.tree.edit(0, [](TreeNodeModel& node) { node.expanded = false; });
    GridModel& grid = *frame.grid("SubsectResultsGrid");
    grid.cell(2, 1).hasColor = true;
    grid.cell(2, 1).color = colours::kRed;
    pdf::PdfDocument doc;
    PdfExportState s;
    s.kind = 4;
    s.document = &doc;
    s.fonts = pdf::CreatePdfFonts();
    AddComparisonTable(frame, s);
    EXPECT_EQ(s.section, 0);
    auto tables = test::Tables(doc.sections()[0]);
    ASSERT_EQ(tables.size(), 1u);
    const pdf::RenderTable& t = *tables[0];
    const std::size_t shown = ShownNodes(frame).size();
    EXPECT_EQ(shown, frame.tree.size() - hidden);
    EXPECT_EQ(t.rows().size(), shown + 1);
    const int columns = grid.colCount();
    // The node names add a column in front of the grid's: 4 make 5.
    EXPECT_EQ(t.widths().size(), columns == 4 ? 5u : 4u);
    // Kind 4 writes the class heading.
    EXPECT_EQ(test::Text(t, 2, 0), Utf8(GetText("ShowSubsectResultsFrm", "ListColumn", 5)));
    EXPECT_EQ(test::Text(t, 0, 1), Utf8(frame.tree[0].text));
    EXPECT_EQ(test::Text(t, 0, 2), Utf8(frame.tree[hidden + 1].text));
    // Grid column 2 lands in column 3, after the names in column 0.
    EXPECT_EQ(test::Text(t, 3, 1), Utf8(grid.text(2, 1)));
    EXPECT_EQ(test::FirstRun(t, 3, 1)->font.color, (pdf::Rgb{255, 0, 0}));
    EXPECT_EQ(test::FirstRun(t, 3, 1)->font.size, 5);
    // A root is indented 1 mm, a first-level node 5 mm.
    EXPECT_EQ(t.rows()[1].cells[0].padding->left, Mm(1));
    for (std::size_t r = 2; r < t.rows().size(); ++r) {
        // Row 0 is the heading, so row r shows node r - 1 of the shown ones. Each level adds 4 mm:
        // level 2 is indented 9 mm.
        const int level = frame.tree[ShownNodes(frame)[r - 1]].level;
        EXPECT_EQ(t.rows()[r].cells[0].padding->left, Mm(1 + 4.0 * level));
    }
    // A school list leaves the class heading out.
    pdf::PdfDocument other;
    s.kind = 11;
    s.document = &other;
    // The new document has no sections, so the number goes back to -1 and the table opens section
    // 0 again.
    s.section = -1;
    AddComparisonTable(frame, s);
    EXPECT_EQ(test::Text(*test::Tables(other.sections()[0])[0], 2, 0), "");
}

TEST_F(ComparisonPdf, EmptyTreeGivesNothing)
{
    FrameModel frame;
    frame.className = "TShowCSTopicResultsFrm";
    pdf::PdfDocument doc;
    PdfExportState s;
    s.document = &doc;
    AddComparisonTable(frame, s);
    frame.className = "TShowTopicResultsFrm";
    AddTreeResults(frame, s);
    // Both writers return before opening a section, since a section without a table would leave an
    // empty page.
    EXPECT_EQ(s.section, -1);
    EXPECT_TRUE(doc.sections().empty());
}

} // namespace
} // namespace zembrik
