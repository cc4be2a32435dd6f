// The item analysis of kind 1, the question detail, the student exam
// summary, the report catalogue and the selection list through the PDF
// exporters, read back from the document.

#include "app/support/pdf_probe.h"
#include "app/support/pdf_tab_fixture.h"

#include "exports/pdf_screen/item_pair_tables.h"
#include "exports/pdf_screen/pdf_exports.h"

#include "reports/report_page.h"

#include "report_model/report_frames.h"

#include "model/list_registry.h"
#include "model/utf.h"
#include "report_model/frame_rules.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Builds real report pages through the fixture, runs them through the exporter for their kind and
// compares the resulting PDF document with the frames it was made from. Build fills the page, Of
// picks its frames by class name in page order, and Export turns the page into sections and
// tables. Expected texts are mostly taken from the frames' captions and not written out here. A
// test that builds a page again has to fetch its frames again. The last test goes on to files and
// exports without frames.
struct ListPdf : test::PdfTab {
    BuiltPdf Export(int kind) const
    {
        PdfExportContext context;
        context.env.exam = data.reportExam;
        return BuildReportPdf(*ReportPdfExporter(kind), Models(), context);
    }
    std::vector<const FrameModel*> Of(const std::string& cls) const
    {
        std::vector<const FrameModel*> out;
        for (const FrameModel* f : Models())
            if (f->className == cls) out.push_back(f);
        return out;
    }
    // The request names the first class and its own school, with -1 for no single student. The
    // session stays 0 unless a test needs another, as the question detail does with 1.
    void BuildForClass(int kind, int session = 0)
    {
        const Class* cls = Lists().Classes.head;
        Build([&](ReportRequest& r) {
            r.Kind = kind;
            r.ExamID = data.reportExam->EID;
            r.InstanceID = data.instance->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
            r.SchoolSel = cls->ScID;
            r.ClassSel = cls->CID;
            r.StudentSel = -1;
            r.Session = session;
        });
    }
};

TEST_F(ListPdf, ItemAnalysisPairsQuestionsSixOnTheFirstPageAndEightLater)
{
    BuildForClass(1);
    const auto items = Of("TItemsFrame");
    // More than 14 items leave at least nine after the first six, so the second section is full
    // with its eight and the check for four tables holds.
    ASSERT_GT(items.size(), 14u);
    ASSERT_EQ(Of("TReportsHdrFrm").size(), 1u);
    const BuiltPdf built = Export(1);
    const auto& sections = built.document->sections();
    const std::size_t later = items.size() - 6;
    // The + 7 rounds the division up: 15 items leave 9, (9 + 7) / 8 is 2, and with the first page
    // that makes 3 sections.
    ASSERT_EQ(sections.size(), 1 + (later + 7) / 8);
    // The title block, then three pair tables on the first page; four later.
    EXPECT_EQ(test::Tables(sections[0]).size(), 1u + 3u);
    EXPECT_EQ(test::Tables(sections[1]).size(), 4u);
    const auto first = test::Tables(sections[0])[1];
    // Table 0 is the title block. In the first pair table items 0 and 1 stand side by side, as
    // columns 0 and 1 of row 0.
    EXPECT_EQ(test::Text(*first, 0, 0), Caption(*items[0], "QNumText"));
    EXPECT_EQ(test::Text(*first, 1, 0), Caption(*items[1], "QNumText"));
    const auto picture = test::Nested(*first, 0, 1);
    ASSERT_NE(picture, nullptr);
    const auto& placed = picture->rows()[0].cells[1].items();
    ASSERT_EQ(placed.size(), 1u);
    const auto& image = std::get<std::shared_ptr<const pdf::RenderImage>>(placed[0].item);
    EXPECT_EQ(image->pixelWidth(), 256);
    EXPECT_EQ(image->pixelHeight(), 89);
    EXPECT_EQ(image->width(), Mm(74));
    const auto choices = test::Nested(*first, 0, 2);
    ASSERT_NE(choices, nullptr);
    // Column 0 holds the row labels, 1 to 5 the choices A to E, and 6 the empty answers.
    EXPECT_EQ(choices->widths().size(), 7u);
    EXPECT_EQ(test::Text(*choices, 1, 0), Caption(*items[0], "TA"));
    EXPECT_EQ(test::Text(*choices, 6, 1), Caption(*items[0], "SEmpty"));
    EXPECT_EQ(test::Text(*choices, 0, 2), Caption(*items[0], "StaticText2"));
    // Letters keep the colour the screen gives them (the key's in lime).
    for (int c = 0; c < 5; ++c) {
        const std::string letter = std::string("T") + static_cast<char>('A' + c);
        const FrameItem* item = items[0]->item(letter);
        if (item == nullptr || !item->visible) continue;
        const pdf::TextRun* run = test::FirstRun(*choices, c + 1, 0);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->font.color, ToRgb(item->color));
        EXPECT_EQ(run->font.size, 5);
    }
    // A hidden choice column stays empty and the empty-answer column stays last.
    FrameModel trueFalse = *items[0];
    // trueFalse is a copy, so hiding its choices leaves the page's own frame as it was.
    for (const char* name : {"TC", "TD", "TE"}) trueFalse.item(name)->visible = false;
    pdf::PdfDocument doc;
    PdfExportState s;
    s.document = &doc;
    s.section = 0;
    s.fonts = pdf::CreatePdfFonts();
    AddItemPairColumn(trueFalse, s);
    const auto table = test::Nested(*s.listTable, 0, 2);
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(test::Text(*table, c, 0), "") << c;
    EXPECT_EQ(test::Text(*table, 6, 0), Caption(trueFalse, "TEmpty"));
}

TEST_F(ListPdf, QuestionDetailPutsEachQuestionInItsTable)
{
    BuildForClass(5, 1);
    const auto lines = Of("TTextItemFrm");
    ASSERT_GE(lines.size(), 2u);
    const BuiltPdf built = Export(5);
    const auto tables = test::Tables(built.document->sections()[0]);
    ASSERT_GE(tables.size(), 2u);
    const pdf::RenderTable& detail = *tables[1];
    EXPECT_EQ(test::Text(detail, 0, 0), Caption(*lines[0], "FrameText"));
    EXPECT_EQ(test::FirstRun(detail, 0, 0)->font.size, 10);
    EXPECT_EQ(test::Text(detail, 0, 1), "");
    int row = 2;
    for (std::size_t i = 1; i < lines.size(); ++i, ++row) {
        // The comparison covers the lines of one table and stops at the next line in 12 point.
        if (lines[i]->item("FrameText")->font.pixelSize == PointsToPixels(12)) break;
        EXPECT_EQ(test::Text(detail, 0, row), Caption(*lines[i], "FrameText"));
        const pdf::TextRun* run = test::FirstRun(detail, 0, row);
        // A blank line leaves a cell without a run, so there is no font to check.
        if (run == nullptr) continue;
        EXPECT_EQ(run->font.bold, lines[i]->fields.IsLink == 0);
        EXPECT_EQ(run->font.size, lines[i]->fields.IsLink != 0 ? 6 : 8);
    }
}

TEST_F(ListPdf, ExamSummaryGivesEachStudentATitleAndAnExamTable)
{
    const Student* student = nullptr;
    // FindStudent can come back null for a sheet, so the loop goes on until a sheet leads to a
    // known student.
    for (const Scan* sheet = data.instance->scans.head; sheet != nullptr && student == nullptr; sheet = sheet->next)
        student = FindStudent(Lists(), sheet->SID);
    ASSERT_NE(student, nullptr);
    for (int type : {3, 8}) {
        // The type is set before Build and export; type 8 gets a tenth column where type 3 has
        // nine.
        userType = type;
        Build([&](ReportRequest& r) {
            r.Kind = 7;
            r.StudentSel = student->SID;
            r.ExamID = 0;
            r.InstanceID = 0;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
        });
        const auto exams = Of("TStudentExamSummaryFrame");
        ASSERT_FALSE(exams.empty());
        const BuiltPdf built = Export(7);
        ASSERT_EQ(built.document->sections().size(), 1u);
        EXPECT_EQ(test::Text(built.document->header()), Caption(*Of("TStExamSummaryHdrFrm")[0], "Header"));
        const auto tables = test::Tables(built.document->sections()[0]);
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_EQ(test::Text(*tables[0], 1, 1), Utf8(StudentDisplayName(*student)));
        const pdf::RenderTable& list = *tables[1];
        EXPECT_EQ(list.widths().size(), type == 8 ? 10u : 9u);
        ASSERT_EQ(list.rows().size(), exams.size() + 1);
        EXPECT_EQ(list.rows()[0].bgColor, kShadeCaption);
        EXPECT_EQ(list.rows()[1].bgColor, kShadeGrey);
        EXPECT_EQ(test::Text(list, 0, 1), Caption(*exams[0], "ExamNameText"));
        EXPECT_EQ(test::Text(list, 6, 1), Caption(*exams[0], "Score"));
        EXPECT_TRUE(test::FirstRun(list, 6, 1)->font.bold);
    }
}

TEST_F(ListPdf, CatalogueAndSelectListAreWrittenAsPlainLists)
{
    reports->HomeBtnClick();
    // The timer handler is called by hand, so the test does not wait for an event loop to bring
    // the page up.
    reports->ReportTimerTimer();
    const auto rows = Of("TRootReportFrame");
    ASSERT_FALSE(rows.empty());
    const BuiltPdf catalogue = Export(8);
    ASSERT_EQ(catalogue.document->sections().size(), 1u);
    const auto tables = test::Tables(catalogue.document->sections()[0]);
    ASSERT_EQ(tables.size(), 1u);
    const pdf::RenderTable& t = *tables[0];
    // Each report takes a name row and an explanation row below the heading: report i has rows 1 +
    // 2i and 2 + 2i.
    ASSERT_EQ(t.rows().size(), 1 + 2 * rows.size());
    EXPECT_EQ(test::Text(t, 0, 1), Caption(*rows[0], "ReportNameText"));
    EXPECT_TRUE(test::FirstRun(t, 0, 1)->font.bold);
    EXPECT_EQ(test::Text(t, 0, 2), Caption(*rows[0], "ReportExpText"));
    EXPECT_EQ(t.rows()[2].cells[0].indent, Mm(8));

    // A catalogue row opens its select page.
    ReportFrame* row = nullptr;
    for (ReportFrame* f : reports->ItemAnalysisReport->frames())
        if (f->model().objectName == "R_911") row = f;
    ASSERT_NE(row, nullptr);
    row->clickLink("ReportNameText");
    reports->ReportTimerTimer();
    const auto items = Of("TSelectItemFrame");
    ASSERT_FALSE(items.empty());
    const BuiltPdf list = Export(9);
    ASSERT_EQ(list.document->sections().size(), 1u);
    const auto runs = test::Runs(list.document->sections()[0]);
    // Each item gives two runs, and the second one carries its name.
    ASSERT_EQ(runs.size(), 2 * items.size());
    const FrameItem& name = *items[0]->item("ReportNameText");
    EXPECT_EQ(runs[1]->text, Utf8(name.caption));
    EXPECT_EQ(runs[1]->font.color, ToRgb(name.color));
    // At 96 dots an inch a pixel is 0.75 point, so 16 pixels become 12 points.
    EXPECT_DOUBLE_EQ(runs[1]->font.size, name.font.pixelSize * 0.75);
    EXPECT_EQ(runs[1]->font.italic, name.font.italic);
}

TEST_F(ListPdf, EveryExporterWritesAFileForAnEmptyPage)
{
    ReportsController& tab = *reports;
    tab.ItemAnalysisReport->clearPage();
    for (int kind : {1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 16}) {
        PdfExportContext context;
        context.env.reportFolder = log;
        int stamp = 0;
        context.env.localTime = [&] {
            std::tm t{};
            t.tm_year = 126;
            // Each call moves the clock on by one second. File names are stamped to the second, so
            // without this two kinds with the same title would share a path and the count of
            // eleven files could fail.
            t.tm_sec = stamp++;
            return t;
        };
        const PdfExportOutcome outcome = ExportReportPdf(*ReportPdfExporter(kind), {}, context);
        ASSERT_TRUE(outcome.written) << kind << " " << outcome.error;
        EXPECT_EQ(test::PdfPages(outcome.path), 1) << kind;
    }
    EXPECT_EQ(Written().size(), 11u);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
} // namespace zembrik
