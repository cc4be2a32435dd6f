// The class full report of a school through the PDF button, and the single
// kinds whose frames it stacks (class item analysis, question difficulty,
// exam statistics, report cards), exported from the parts of its page.

#include "app/support/pdf_probe.h"
#include "app/support/pdf_tab_fixture.h"

#include "exports/pdf_screen/item_analysis_tables.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "platform/pdf_layout.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <set>

namespace zembrik {
namespace {

// Builds the full report page of one school and exports it, whole or part by part, to compare the
// PDF's tables, links and anchors with the frame models on the page. SetUp builds the page once
// per test. Part then cuts the run of frames under a given title block, Of narrows frames to one
// class, and Export hands the result to the exporter of a kind. Part and Of return pointers to the
// page's own models in page order, so they hold only while that page stands.
struct BundlePdf : test::PdfTab {
    const School* school = nullptr;

    void SetUp() override
    {
        // The base fixture goes first, because the school and the request below are read from the
        // data it prepares.
        test::PdfTab::SetUp();
        // A coded school is preferred; without one the first listed school is used.
        school = data.codedSchool != nullptr ? data.codedSchool : Lists().Schools.head;
        Build([&](ReportRequest& r) {
            r.Kind = 12;
            r.ExamID = data.reportExam->EID;
            r.InstanceID = data.instance->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
            r.SchoolSel = school->ScID;
            r.ClassSel = -1;
            r.StudentSel = -1;
        });
    }
    // The frames of the page's parts headed by a title block of `kind`
    // (title block included), in page order.
    std::vector<const FrameModel*> Part(int kind, bool firstOnly = false) const
    {
        std::vector<const FrameModel*> out;
        // `in` carries over from frame to frame: a title block switches it on or off, and the
        // frames below follow until the next title block.
        bool in = false;
        bool done = false;
        for (const FrameModel* f : Models()) {
            if (f->className == "TReportsHdrFrm" || f->className == "TStReportsHdrFrm") {
                in = !done && f->fields.Kind == kind;
                // Set only after `in` was worked out, so the first matching part is still
                // collected to its end. At the next title block `done` forces `in` to false, even
                // if the kind matches again.
                if (in && firstOnly) done = true;
            }
            if (in) out.push_back(f);
        }
        return out;
    }
    static std::vector<const FrameModel*> Of(const std::vector<const FrameModel*>& frames, const std::string& cls)
    {
        std::vector<const FrameModel*> out;
        for (const FrameModel* f : frames)
            if (f->className == cls) out.push_back(f);
        return out;
    }
    BuiltPdf Export(int kind, const std::vector<const FrameModel*>& frames) const
    {
        PdfExportContext context;
        context.env.exam = data.reportExam;
        // The options are read afresh from the adjustments at each export, so a change made
        // between two exports would count.
        context.env.options = ReadReportOptions(adjustments);
        return BuildReportPdf(*ReportPdfExporter(kind), frames, context);
    }
};

TEST_F(BundlePdf, PartsAreJoinedByLinksThatReachTheirAnchors)
{
    const BuiltPdf built = Export(12, Models());
    const pdf::PdfDocument& doc = *built.document;
    // Portrait prints the first row once, so the first part starts the first
    // page; landscape keeps the repeated rows, empty, and starts below them.
    const bool landscape = built.state.landscape;
    // The score columns decide the orientation: six still print in portrait, seven turn the page.
    EXPECT_EQ(landscape, ScoreColumnCount(data.reportExam) > 6);
    EXPECT_EQ(doc.hasHeader, landscape);
    EXPECT_EQ(doc.hasFooter, landscape);
    EXPECT_EQ(doc.page().widthMm, landscape ? 297 : 210);
    // Counts the frames that start a part: both sorts of title block, and the unsectioned TShow
    // frames whose tree has entries. An empty tree starts nothing.
    int opened = 0;
    for (const FrameModel* f : Models()) {
        const bool tree = f->className.starts_with("TShow") && f->className.find("Sectioned") == std::string::npos;
        if (f->className == "TReportsHdrFrm" || f->className == "TStReportsHdrFrm" || (tree && !f->tree.empty()))
            ++opened;
    }
    // In portrait the first part starts no section of its own, so ten parts give nine sections,
    // while landscape gives ten.
    EXPECT_EQ(static_cast<int>(doc.sections().size()), landscape ? opened : opened - 1);

    const pdf::LayoutResult laid = pdf::LayOut(doc);
    ASSERT_TRUE(laid) << laid.error;
    const pdf::LaidOutDocument& out = *laid.document;
    EXPECT_GE(out.pageCount(), opened);
    auto anchor = [&](const std::string& name) { return out.DestinationOf(name).has_value(); };
    EXPECT_TRUE(anchor(Utf8(GetText("NoForm", "ReportItems", 12))));
    EXPECT_TRUE(anchor(Utf8(GetText("NoForm", "ReportItems", 4))));
    // A target may be linked from several places, so the links are counted and the checks ask for
    // at least one.
    std::multiset<std::string> links;
    for (const pdf::LinkArea& l : out.links()) links.insert(l.target);
    // Every student with a card reaches it from the list, and back.
    std::set<int> carded;
    for (const FrameModel* f : Models())
        if (f->className == "TStReportsHdrFrm") carded.insert(f->fields.TitleId);
    const auto rows = Of(Part(11), "TScoresFrame");
    ASSERT_FALSE(rows.empty());
    int reached = 0;
    for (const FrameModel* row : rows) {
        const int id = row->fields.StudentId;
        // A student without a card has nothing to link to, so the row is passed over.
        if (carded.count(id) == 0) continue;
        ++reached;
        // Asserted rather than expected, because the destination is dereferenced further down.
        ASSERT_TRUE(anchor(ReportCardAnchor(id))) << id;
        EXPECT_TRUE(anchor(StudentRowAnchor(id))) << id;
        EXPECT_GT(links.count(ReportCardAnchor(id)), 0u) << id;
        EXPECT_GT(links.count(StudentRowAnchor(id)), 0u) << id;
        // The card lands below the score list.
        EXPECT_GT(out.DestinationOf(ReportCardAnchor(id))->page, out.DestinationOf(StudentRowAnchor(id))->page);
    }
    // The loop starts from the list's rows, so a card whose student is not listed would slip
    // through; comparing the totals catches it.
    EXPECT_EQ(reached, static_cast<int>(carded.size()));
    // Each class's analysis is reached from its name in the list.
    const auto classes = Of(Part(11), "TScoresAvrgFrame");
    int classRows = 0;
    for (const FrameModel* a : classes) {
        // Only rows with ItemType 0 stand for classes here; the other averages have no analysis to
        // reach.
        if (a->fields.ItemType != 0) continue;
        ++classRows;
        // The link name is derived from the printed class name, so the list and the analysis must
        // use the same caption to meet.
        const std::string link = ClassAnalysisLink(a->item("ItemNameTxt")->caption);
        EXPECT_TRUE(anchor(link)) << link;
        EXPECT_GT(links.count(link), 0u) << link;
    }
    EXPECT_GT(classRows, 0);
    // Question 1's analysis column and its difficulty row point at each other.
    EXPECT_TRUE(anchor(ItemColumnAnchor(1)));
    EXPECT_TRUE(anchor(DifficultyRowAnchor(1)));
    EXPECT_GT(links.count(ItemColumnAnchor(1)), 0u);
    EXPECT_GT(links.count(DifficultyRowAnchor(1)), 0u);
    // The difficulty list must come on an earlier page than the item analysis, so these two links
    // run forwards and backwards.
    EXPECT_LT(out.DestinationOf(DifficultyRowAnchor(1))->page, out.DestinationOf(ItemColumnAnchor(1))->page);
}

TEST_F(BundlePdf, PdfButtonWritesTheWholeReportAsOneFile)
{
    // Unlike Export, the button goes through to a file on disk, whose text is read back below.
    reports->PDFButtonClick();
    const auto files = Written();
    ASSERT_EQ(files.size(), 1u) << status.toStdString();
    EXPECT_TRUE(files[0].filename().string().starts_with("NoForm_ReportItems_18_"));
    const std::string text = test::PdfText(files[0]);
    const auto rows = Of(Part(11), "TScoresFrame");
    ASSERT_FALSE(rows.empty());
    // The last student is looked for, which shows that the list was written to its end; the
    // average score below comes from another part of the same file.
    EXPECT_NE(text.find(Caption(*rows.back(), "StudentNameText")), std::string::npos);
    EXPECT_NE(text.find(Caption(*Of(Part(6), "TExamStatsFrame")[0], "AverageScore")), std::string::npos);
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(BundlePdf, ClassItemAnalysisCopiesAnswersAndKeyLetters)
{
    // Only the first part of this kind is taken, since the page repeats it and the table count
    // below must match one part.
    const auto part = Part(2, true);
    ASSERT_FALSE(part.empty());
    const BuiltPdf built = Export(2, part);
    const auto blocks = Of(part, "TClassTextFrame");
    const auto tables = test::Tables(built.document->sections()[0]);
    const FrameModel* first = nullptr;
    for (const FrameModel* f : part)
        if (f->className == "TClassItemsFrame2") {
            first = f;
            break;
        }
    ASSERT_NE(first, nullptr);
    // The title block, then per block a caption and a question table a
    // column band; the bands of each block hold its questions.
    std::size_t next = 1;
    std::vector<test::BandedBlock> banded;
    for (const FrameModel* b : blocks) {
        // The question count includes both ends: questions 1 to 40 give 40 - 1 + 1 = 40.
        banded.push_back(test::ItemBlock(tables, next, 2, b->fields.LastQuestion - b->fields.FirstQuestion + 1));
        next = banded.back().next;
    }
    // No table may be left over, which would mean a band belonging to no block.
    EXPECT_EQ(next, tables.size());
    const test::BandedBlock& block = banded[0];
    // Each band repeats the caption and the student names, so that it can be read without the band
    // before it. Row 0 is the header, and the shading starts with grey at row 1.
    for (std::size_t b = 0; b < block.questions.size(); ++b) {
        const pdf::RenderTable& caption = *block.captions[b];
        EXPECT_EQ(test::Text(caption, 0, 0), "No");
        EXPECT_EQ(test::Text(caption, 2, 0), Caption(*blocks[0], "SectNameText"));
        const pdf::RenderTable& questions = *block.questions[b];
        EXPECT_TRUE(questions.hasHeader);
        EXPECT_EQ(test::Text(questions, 1, 1), Caption(*first, "StudentNameText"));
        EXPECT_EQ(questions.rows()[1].bgColor, kShadeGrey);
        ASSERT_GT(questions.rows().size(), 2u);
        EXPECT_EQ(questions.rows()[2].bgColor, kShadeWhite);
    }
    const Exam* exam = data.reportExam;
    // The first key is the fallback. A booklet number of 1 or more picks the key with that Set,
    // while a student without one, or with one that no key has, stays with the first.
    const AnswerKey* key = exam->answerKeys.head;
    for (const AnswerKey* k = key; k != nullptr; k = k->next)
        if (first->fields.BookletSet >= 1 && k->Set == first->fields.BookletSet) key = k;
    // The answers are one string over several blocks, indexed from zero. With QuestionBase 40 and
    // FirstQuestion 1 the position is 40, the forty-first letter.
    const int position = first->fields.QuestionBase + first->fields.FirstQuestion - 1;
    const std::string number = std::to_string(first->fields.FirstQuestion);
    const std::string header = block.text(2, 0, 0);
    EXPECT_TRUE(header.starts_with(number + " ")) << header;
    // The header reads number, space, letter: for "12 C" the number has two characters, so the
    // letter starts at offset 3.
    EXPECT_EQ(header.substr(number.size() + 1), Utf8(key->Answers.view().substr(position, 1)));
    EXPECT_TRUE(block.cell(2, 0, 0)->linkTarget.empty()); // links are the bundle's
    const GridModel& grid = *first->grid("ScoresGrid");
    for (int c = 0; c < grid.colCount(); ++c) {
        const pdf::RenderCell* cell = block.cell(2, c, 1);
        ASSERT_NE(cell, nullptr) << c;
        EXPECT_EQ(block.text(2, c, 1), Utf8(grid.text(c, 0)));
        // The grid may have no cell stored at this place, or one without a background; both must
        // print white.
        const FrameCell* source = grid.find(c, 0);
        const FrameColor back = source != nullptr && source->hasBackground ? source->background : colours::kWhite;
        EXPECT_EQ(cell->bgColor, pdf::FromRgb({back.r, back.g, back.b}));
        EXPECT_EQ(cell->borderTop, 1);
        // A blank answer is an empty cell.
        if (const auto runs = test::Runs(*cell); !runs.empty()) {
            EXPECT_EQ(runs[0]->font.size, kReadablePoints);
        }
    }
    // The text font is back at its size after the rows.
    EXPECT_EQ(built.state.fonts.PdfTextFont.size, 6);
}

TEST_F(BundlePdf, QuestionDifficultyRowsCarryCountsFontsAndGauges)
{
    const auto part = Part(10, true);
    const auto rows = Of(part, "TQuestionDifficultyFrame");
    ASSERT_FALSE(rows.empty());
    const BuiltPdf built = Export(10, part);
    const auto tables = test::Tables(built.document->sections()[0]);
    // The title block and one table; this list is not split into bands.
    ASSERT_EQ(tables.size(), 2u);
    const pdf::RenderTable& t = *tables[1];
    ASSERT_EQ(t.rows().size(), rows.size() + 1);
    EXPECT_EQ(t.rows()[0].bgColor, kShadeCaption);
    EXPECT_EQ(t.rows()[1].bgColor, kShadeGrey);
    const FrameModel& header = *Of(part, "TQuestionDifficultyHeaderFrame")[0];
    const FrameItem& order = *header.item("OrderDiff");
    // The heading shows the chosen sort order in brackets, taken from the entry selected in the
    // header's list.
    EXPECT_EQ(test::Text(t, 0, 0), Caption(header, "OuestionsText") + "(" +
                                       Utf8(order.items[static_cast<std::size_t>(order.itemIndex)]) + ")");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const FrameModel& f = *rows[i];
        EXPECT_EQ(test::Text(t, 0, r), Caption(f, "QNumText"));
        EXPECT_EQ(test::Text(t, 8, r), Caption(f, "QDiffTxt"));
        // Columns 2 to 6 hold the counts: c = 0 is NA in column 2 and c = 4 is NE in column 6.
        for (int c = 0; c < 5; ++c) {
            const std::string name = std::string("N") + static_cast<char>('A' + c);
            const pdf::TextRun* run = test::FirstRun(t, c + 2, r);
            // A count that is hidden or blank on the page may have no run at all, so it is skipped
            // before the run is used.
            if (!ItemVisible(f, name) || Caption(f, name).empty()) continue;
            ASSERT_NE(run, nullptr);
            EXPECT_EQ(run->text, Caption(f, name));
            EXPECT_EQ(run->font.bold, f.item(name)->font.bold); // the key's count stays bold
        }
        // The gauge is a placed image and not text, so it is found among the cell's items. Its
        // pixel size must equal the model's, which shows it was not resampled.
        const auto& items = t.rows()[static_cast<std::size_t>(r)].cells[7].items();
        ASSERT_EQ(items.size(), 1u);
        const auto& image = std::get<std::shared_ptr<const pdf::RenderImage>>(items[0].item);
        EXPECT_EQ(image->pixelWidth(), f.gauges[0].w);
        EXPECT_EQ(image->pixelHeight(), f.gauges[0].h);
    }
    // The bundle starts white and links each row to its analysis column.
    BuiltPdf bundle = Export(12, Models());
    bool found = false;
    for (const auto& section : bundle.document->sections()) {
        for (const auto& layout : test::Tables(section)) {
            for (std::size_t r = 1; r < layout->rows().size(); ++r) {
                // In the bundle the tables sit inside a layout table, in the first cell of the
                // rows after row 0, so the search goes one level deeper than in a single export.
                for (const auto& inner : test::Tables(layout->rows()[r].cells[0])) {
                    // Nine columns tell the difficulty table from the others; `found` limits the
                    // checks to the first such table.
                    if (inner->widths().size() != 9 || found) continue;
                    found = true;
                    EXPECT_EQ(inner->rows()[1].bgColor, kShadeWhite);
                    // The row's frame carries the question number in request.Session, and both the
                    // anchor and the link are made from it.
                    const int n = rows[0]->request.Session;
                    EXPECT_EQ(inner->rows()[1].cells[0].linkName, DifficultyRowAnchor(n));
                    EXPECT_EQ(test::FirstRun(*inner, 0, 1)->link, ItemColumnAnchor(n));
                }
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(BundlePdf, ExamStatisticsKeepTheFiguresAndTheChart)
{
    const auto part = Part(6, true);
    const auto stats = Of(part, "TExamStatsFrame");
    ASSERT_EQ(stats.size(), 1u);
    const BuiltPdf built = Export(6, part);
    const auto tables = test::Tables(built.document->sections()[0]);
    ASSERT_EQ(tables.size(), 2u);
    const pdf::RenderTable& outer = *tables[1];
    EXPECT_EQ(test::Text(outer, 1, 0), Caption(*stats[0], "StaticText1"));
    const auto& placed = outer.rows()[1].cells[0].items();
    // The figures are a table placed inside the cell at an offset, so they are reached through the
    // cell's items.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].y, Mm(4.5));
    const auto& figures = *std::get<std::shared_ptr<pdf::RenderTable>>(placed[0].item);
    // The names stand in the order of the printed rows, so a swapped row fails even if both
    // figures are present.
    const char* values[] = {"ValueLabel", "NumScan", "AverageScore", "StdDev", "MinScore", "MaxScore"};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(test::Text(figures, 1, r), Caption(*stats[0], values[r]));
    EXPECT_EQ(figures.border, 0);
    const auto& chart = outer.rows()[1].cells[1].items();
    ASSERT_EQ(chart.size(), 1u);
    const auto& image = std::get<std::shared_ptr<const pdf::RenderImage>>(chart[0].item);
    // The chart's 284 x 175 pixels, 95 mm wide, at 300 ppi or more on paper.
    EXPECT_EQ(image->width(), Mm(95));
    // Widths are in points, 72 to the inch: 95 mm is about 269 points, so 300 ppi needs some 1,120
    // pixels across.
    EXPECT_GE(image->pixelWidth() * 72.0 / image->width(), 300);
    // Multiplying crosswise compares the proportions in whole numbers: 1136 by 700 passes, as 1136
    // * 175 and 700 * 284 are both 198,800.
    EXPECT_EQ(image->pixelWidth() * 175, image->pixelHeight() * 284);
}

TEST_F(BundlePdf, ReportCardsTakeAPageEachUnderTheirStudentsHeader)
{
    // The cards are picked by frame class from the whole page, because one card is made of a title
    // block, its results and any trees that follow.
    std::vector<const FrameModel*> cards;
    for (const FrameModel* f : Models()) {
        const bool card = f->className == "TStReportsHdrFrm" || f->className.starts_with("TShowResultsSectioned") ||
                          f->className == "TShowTopicResultsFrm" || f->className == "TShowSubsectResultsFrm";
        if (card) cards.push_back(f);
    }
    const auto headers = Of(cards, "TStReportsHdrFrm");
    ASSERT_GE(headers.size(), 2u);
    int trees = 0;
    for (const FrameModel* f : cards) {
        const bool tree = f->className == "TShowTopicResultsFrm" || f->className == "TShowSubsectResultsFrm";
        // A tree without entries adds no section and must not be counted.
        if (tree && !f->tree.empty()) ++trees;
    }
    const BuiltPdf built = Export(3, cards);
    const pdf::PdfDocument& doc = *built.document;
    // Each card opens a section and so does each tree with entries: two cards with one such tree
    // each give four.
    ASSERT_EQ(doc.sections().size(), headers.size() + static_cast<std::size_t>(trees));
    // The first card's title heads every page.
    EXPECT_EQ(test::Text(doc.header()), Caption(*headers[0], "Header") + Caption(*headers[0], "ScoreTypeText"));
    const auto first = test::Tables(doc.sections()[0]);
    ASSERT_EQ(first.size(), 1u);
    const pdf::RenderTable& card = *first[0];
    EXPECT_TRUE(card.hasHeader);
    const auto head = test::Nested(card, 0, 0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(test::Text(*head, 1, 2), Caption(*headers[0], "StudentName"));
    // Exported alone, the card has no score list to return to, so the name must not carry a link.
    EXPECT_TRUE(test::FirstRun(*head, 1, 2)->link.empty());
    // Spacer, answer key, spacer, item breakdown, spacer, ...
    ASSERT_GE(card.rows().size(), 5u);
    const auto key = test::Nested(card, 0, 2);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->widths(), (std::vector<double>{static_cast<double>(Mm(34)), static_cast<double>(Mm(156))}));
    const FrameModel* result = Of(cards, "TShowResultsSectionedFrm")[0];
    const GridModel& answers = *result->grid("StResultGrid");
    EXPECT_EQ(test::Text(*key, 0, 1), Utf8(answers.text(0, 1)));
    const auto strip = test::Nested(*key, 1, 1);
    ASSERT_NE(strip, nullptr);
    // The strip starts one row further down than the grid: its row 1 shows the grid's row 2.
    EXPECT_EQ(test::Text(*strip, 1, 1), Utf8(answers.text(1, 2)));
    const auto breakdown = test::Nested(card, 0, 4);
    ASSERT_NE(breakdown, nullptr);
    // The breakdown has two columns besides the shown sections, so four sections make six. The
    // first section stands in column 1, after a leading column.
    const std::size_t v = result->fields.ShownSections.size();
    EXPECT_EQ(breakdown->widths().size(), v + 2);
    EXPECT_EQ(test::Text(*breakdown, 1, 0), Utf8(result->fields.ShownSections[0]));
    // In the bundle the card is an anchor and its name leads back.
    const BuiltPdf bundle = Export(12, Models());
    bool found = false;
    const int id = headers[0]->fields.TitleId;
    for (const auto& section : bundle.document->sections()) {
        for (const auto& t : test::Tables(section)) {
            // The row check comes first, since an empty table has no cell to read. The anchor name
            // then singles out this student's card.
            if (t->rows().empty() || t->rows()[0].cells[0].linkName != ReportCardAnchor(id)) continue;
            found = true;
            // In the bundle the card's head is in row 1, where the single export has it in row 0.
            const auto table = test::Nested(*t, 0, 1);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(test::FirstRun(*table, 1, 2)->link, StudentRowAnchor(id));
        }
    }
    // Without this the link check would pass unnoticed if no card carried the anchor.
    EXPECT_TRUE(found);
}

} // namespace
} // namespace zembrik
