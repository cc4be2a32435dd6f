// Printing to a PDF file: every column of the page on screen reaches the
// paper, as text, for the score lists and the report card.

#include "app/support/card_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "reports/report_printing_run.h"
#include "reports/score_list_kinds.h"

#include "report_model/report_cards.h"
#include "report_model/report_frames.h"
#include "report_model/report_options.h"
#include "report_model/result_trees.h"
#include "report_model/score_list_pages.h"
#include "report_model/ygs_lists.h"

#include "model/language_file.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

struct PrintedPages : CardData {
    test::QtApp app;
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;

    void SetUp() override
    {
        CardData::SetUp();
        // The shipped texts: the page as a school prints it.
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml"));
        spine.history = &history;
        spine.pending = &pending;
    }
    void TearDown() override
    {
        ClearReportHistory(history);
        CardData::TearDown();
    }
};

TEST_F(PrintedPages, EveryColumnOfTheListsAndTheCardIsOnThePaper)
{
    const ReportInputs in = inputs(twice);
    const ScoreListInputs scores = ScoreInputsOf(in, twice, twice->instances.head, false);
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    struct Case {
        int kind;
        const char* widest; // the frame class whose last column is looked for
    };
    for (const Case c :
         {Case{4, "TScoresHeaderFrame"}, Case{11, "TScoresHeaderFrame"}, Case{3, "TShowResultsSectionedFrm"}}) {
        SCOPED_TRACE(c.kind);
        ReportRequest request{};
        request.Kind = static_cast<std::int8_t>(c.kind);
        request.ScoreType = 0;
        std::vector<PageFrame> frames;
        if (c.kind == 4) {
            request.ClassSel = st->CID;
            frames = BuildClassScoresPage(scores, request, 0);
        } else if (c.kind == 11) {
            request.SchoolSel = st->ScID;
            frames = BuildSchoolScoresPage(scores, request, 0);
        } else {
            request.StudentSel = st->SID;
            frames = BuildStudentCardReport(in, twice, twice->instances.head, false, request, 0).frames;
        }
        ReportPage page;
        PlaceReportFrames(&page, std::move(frames), spine, 0);
        const FrameModel* widest = nullptr;
        for (const FrameModel* f : page.models())
            if (f->className == c.widest) widest = f;
        ASSERT_NE(widest, nullptr);
        const std::u16string last = RightmostCaption(*widest);
        ASSERT_FALSE(last.empty());

        const PrintedPdf pdf = PrintToPdf(page, c.kind);
        ASSERT_EQ(pdf.message, 0);
        ASSERT_GT(pdf.pages, 0);
        std::string seen;
        for (const PdfWord& w : pdf.words)
            if (w.page == 1) seen += w.text + " ";
        EXPECT_TRUE(pdf.shows(last)) << Utf16ToUtf8(last) << " among: " << seen;
        EXPECT_LE(pdf.rightmost(), pdf.pageWidth);
    }
}

// A class list of many course columns: at a readable size, in column bands
// on following pages, each led by the pupils' numbers and names, and every
// column's caption on paper with what tells it from its neighbours.
TEST_F(PrintedPages, WideClassListPrintsEveryColumnReadablyInBandsWithTheKey)
{
    const ReportInputs in = inputs(twice);
    const ScoreListInputs scores = ScoreInputsOf(in, twice, twice->instances.head, false);
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    ReportRequest request{};
    request.Kind = 4;
    request.ClassSel = st->CID;
    ReportPage page;
    PlaceReportFrames(&page, BuildClassScoresPage(scores, request, 0), spine, 0);
    std::vector<std::u16string> captions, names;
    for (const FrameModel* f : page.models()) {
        if (f->className == "TScoresHeaderFrame" && captions.empty())
            for (int c = 0; c < f->grids.front().colCount(); ++c)
                if (!f->grids.front().text(c, 0).empty()) captions.emplace_back(f->grids.front().text(c, 0));
        if (f->className == "TScoresFrame") names.push_back(f->item("StudentNameText")->caption);
    }
    ASSERT_GE(captions.size(), 12U);
    ASSERT_FALSE(names.empty());

    const PrintedPdf pdf = PrintToPdf(page, 4);
    ASSERT_EQ(pdf.message, 0);
    EXPECT_LE(pdf.rightmost(), pdf.pageWidth);
    const auto words = [](const std::u16string& text) {
        std::istringstream in(Utf16ToUtf8(text));
        std::vector<std::string> out;
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    };
    // Each caption: its last word, the one that tells "Matematik 1(19)" from
    // "Matematik 2(20)", stands whole after the start of its first word.
    std::set<int> listPages;
    for (const std::u16string& caption : captions) {
        const std::vector<std::string> w = words(caption);
        ASSERT_FALSE(w.empty());
        const std::string lead = w.front().substr(0, 3);
        bool found = false;
        for (std::size_t i = 0; i < pdf.words.size() && !found; ++i) {
            if (pdf.words[i].text != w.back()) continue;
            const std::size_t from = i >= w.size() ? i - w.size() + 1 : 0;
            for (std::size_t j = from; j <= i && !found; ++j)
                if (pdf.words[j].page == pdf.words[i].page && pdf.words[j].text.rfind(lead, 0) == 0) {
                    found = true;
                    listPages.insert(pdf.words[i].page);
                }
        }
        EXPECT_TRUE(found) << Utf16ToUtf8(caption);
    }
    // The list needs more than one band, and every band page names the pupils.
    EXPECT_GE(listPages.size(), 2U);
    // Everything on them is 7 pt or more: pdftotext boxes a DejaVu Sans word
    // by the font's ascent and descent, 1.164 times its type.
    for (const PdfWord& w : pdf.words) {
        if (listPages.count(w.page) > 0) {
            EXPECT_GE(w.height / 1.164, 6.95) << w.text << " on page " << w.page;
        }
    }
    for (const int p : listPages)
        for (const std::u16string& name : names) {
            const std::string first = words(name).front();
            EXPECT_TRUE(std::any_of(pdf.words.begin(), pdf.words.end(),
                                    [&](const PdfWord& w) { return w.page == p && w.text == first; }))
                << first << " on page " << p;
        }
}

// A list that runs onto further pages, and onto the pages of its later
// column bands: every page of pupils' rows is headed by the list's column
// captions, the name column's and the band's own.
TEST_F(PrintedPages, LongListsRepeatTheirColumnHeadingsOnEveryPage)
{
    const ReportInputs in = inputs(twice);
    const ScoreListInputs scores = ScoreInputsOf(in, twice, twice->instances.head, false);
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    for (const int kind : {11, 14}) {
        SCOPED_TRACE(kind);
        ReportRequest request{};
        request.Kind = static_cast<std::int8_t>(kind);
        request.SchoolSel = kind == 11 ? st->ScID : 0;
        ReportPage page;
        PlaceReportFrames(&page,
                          kind == 11 ? BuildSchoolScoresPage(scores, request, 0)
                                     : BuildInstitutionScoresPage(scores, request, 0),
                          spine, 0);
        std::u16string nameCaption;
        std::set<std::string> columnCaptions, pupils;
        for (const FrameModel* f : page.models()) {
            if (f->className == "TScoresHeaderFrame" && nameCaption.empty()) {
                nameCaption = f->item("StudentNameText")->caption;
                const GridModel& g = f->grids.front();
                std::vector<std::u16string> captions;
                captions.reserve(static_cast<std::size_t>(g.colCount()) + f->items.size());
                for (int c = 0; c < g.colCount(); ++c) captions.emplace_back(g.text(c, 0));
                // A band of the key columns alone is headed by theirs.
                for (const FrameItem& item : f->items)
                    if (item.visible && item.name != "StudentNameText") captions.push_back(item.caption);
                for (const std::u16string& caption : captions) {
                    std::istringstream words(Utf16ToUtf8(caption));
                    for (std::string w; words >> w;) columnCaptions.insert(w);
                }
            }
            if (f->className == "TScoresFrame") pupils.insert(Utf16ToUtf8(f->item("StudentNameText")->caption));
        }
        ASSERT_FALSE(nameCaption.empty());
        ASSERT_FALSE(columnCaptions.empty());
        ASSERT_GT(pupils.size(), 10U);

        // On A5 the lists run onto more pages than they have column bands.
        const PrintedPdf pdf = PrintToPdf(page, kind, 0, QPageSize::A5);
        ASSERT_EQ(pdf.message, 0);
        // Pages holding pupils' rows: the list is longer than one page.
        std::set<int> rowPages;
        for (const PdfWord& w : pdf.words)
            for (const std::string& name : pupils)
                if (name.starts_with(w.text + " ") || name == w.text) rowPages.insert(w.page);
        ASSERT_GT(rowPages.size(), 2U);
        const std::string nameWord = Utf16ToUtf8(nameCaption).substr(0, Utf16ToUtf8(nameCaption).find(' '));
        for (const int p : rowPages) {
            const auto on = [&](const auto& match) {
                return std::any_of(pdf.words.begin(), pdf.words.end(),
                                   [&](const PdfWord& w) { return w.page == p && match(w.text); });
            };
            EXPECT_TRUE(on([&](const std::string& t) { return t == nameWord; })) << nameWord << " on page " << p;
            EXPECT_TRUE(on([&](const std::string& t) { return columnCaptions.count(t) > 0; }))
                << "a column caption on page " << p << " of " << pdf.pages;
        }
    }
}

// Prints the cards of `in`'s listed pupils: every heading of the card and
// the trees' names beside their figures reach the paper, and every page
// carries more than a tree's heading.
void ExpectCardsPrintWithTreeNamesAndNoEmptyPage(const ReportInputs& in, Exam* exam, ExamInstance* instance,
                                                 ReportSpine& spine)
{
    ReportRequest request{};
    request.Kind = 3;
    request.StudentSel = 0;
    ReportPage page;
    PlaceReportFrames(&page, BuildStudentCardReport(in, exam, instance, false, request, 0).frames, spine, 0);
    std::vector<std::u16string> names, cardHeadings;
    std::set<std::string> headingWords;
    int cards = 0;
    for (const FrameModel* f : page.models()) {
        cards += f->className == "TStReportsHdrFrm";
        if (f->className == "TShowResultsSectionedFrm")
            for (const FrameItem& item : f->items)
                if (item.visible && !item.caption.empty()) cardHeadings.push_back(item.caption);
        if (!IsResultTreeClass(f->className)) continue;
        const std::vector<bool> visible = VisibleTreeNodes(*f);
        for (std::size_t i = 0; i < f->tree.size(); ++i)
            if (visible[i]) names.push_back(f->tree[i].text);
        for (const FrameItem& item : f->items) {
            std::istringstream words(Utf16ToUtf8(item.caption));
            for (std::string w; words >> w;) headingWords.insert(w);
        }
    }
    ASSERT_GT(cards, 1);
    ASSERT_FALSE(names.empty()) << "the cards have no result tree";

    const PrintedPdf pdf = PrintToPdf(page, 3);
    ASSERT_EQ(pdf.message, 0);
    for (const std::u16string& name : names) EXPECT_TRUE(pdf.shows(name)) << Utf16ToUtf8(name);
    // The card whole, down to its rankings below the answers.
    ASSERT_GE(cardHeadings.size(), 3U);
    for (const std::u16string& heading : cardHeadings) EXPECT_TRUE(pdf.shows(heading)) << Utf16ToUtf8(heading);
    // A heading word, whole or cut short with an ellipsis.
    const auto heading = [&headingWords](std::string w) {
        for (const std::string cut : {"\u2026", "..."})
            if (w.size() > cut.size() && w.ends_with(cut)) w.resize(w.size() - cut.size());
        return std::any_of(headingWords.begin(), headingWords.end(),
                           [&w](const std::string& h) { return h.starts_with(w); });
    };
    std::vector<int> wordsOnPage(static_cast<std::size_t>(pdf.pages) + 1);
    for (const PdfWord& w : pdf.words)
        if (w.page >= 1 && w.page <= pdf.pages && !heading(w.text)) ++wordsOnPage[static_cast<std::size_t>(w.page)];
    for (int p = 1; p <= pdf.pages; ++p)
        EXPECT_GT(wordsOnPage[static_cast<std::size_t>(p)], 0) << "page " << p << " of " << pdf.pages;
}

// Report cards with their result trees.
TEST_F(PrintedPages, CardTreesCarryTheirNamesAndNoPageIsEmpty)
{
    ReportInputs in = inputs(twice);
    for (int k = 0; k < 6; ++k)
        if (const Student* st = sitter(twice, k)) in.listedIds.push_back({st->SID});
    ExpectCardsPrintWithTreeNamesAndNoEmptyPage(in, twice, twice->instances.head, spine);
}

// A card taller than the rest of its page goes on on the next: what the
// first page leaves out is not on it, out of sight below its edge (a search
// of the file would find it twice), for the ordinary and four-test cards.
TEST_F(PrintedPages, NoWordStandsOutsideItsPage)
{
    for (Exam* exam : {generic, ygs, twice}) {
        SCOPED_TRACE(exam->Info.utf8());
        ReportInputs in = inputs(exam);
        for (int k = 0; k < 3; ++k)
            if (const Student* st = sitter(exam, k)) in.listedIds.push_back({st->SID});
        ASSERT_FALSE(in.listedIds.empty());
        ReportRequest request{};
        request.Kind = 3;
        ReportPage page;
        PlaceReportFrames(&page, BuildStudentCardReport(in, exam, exam->instances.head, false, request, 0).frames,
                          spine, 0);
        const PrintedPdf pdf = PrintToPdf(page, 3, exam->Evaluation);
        ASSERT_EQ(pdf.message, 0);
        ASSERT_GT(pdf.pages, 1);
        ASSERT_GT(pdf.pageHeight, 0);
        for (const PdfWord& w : pdf.words) {
            EXPECT_GE(w.yMin, 0) << w.text << " on page " << w.page;
            EXPECT_LE(w.yMax, pdf.pageHeight) << w.text << " on page " << w.page;
        }
    }
}

// The demo folder's mixed exam: an answer key as wide as the card, fill-in
// answers marked in small type, and no topic tree (its frame stays empty),
// in both shipped languages.
struct DemoCardPrints : ::testing::TestWithParam<const char*> {
    test::QtApp app;
    ReportData data;
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;

    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" /
                                     (std::string("Language_") + GetParam() + ".xml")));
        data = GenerateReportData(datagen::Preset::Demo);
        spine.history = &history;
        spine.pending = &pending;
    }
    void TearDown() override
    {
        ClearReportHistory(history);
        FreeReportData();
        ClearTextTables();
    }
};

TEST_P(DemoCardPrints, NoPageWithoutContent)
{
    Exam* exam = Lists().Exams.head;
    ASSERT_NE(exam, nullptr);
    ASSERT_EQ(exam->Info.utf8(), "Karma Deneme");
    ExamInstance* instance = exam->instances.head;
    ReportInputs in;
    in.lists = &Lists();
    in.selections.context.currentExam = exam;
    in.selections.exam = exam;
    in.selections.instance = instance;
    in.population.lists = &Lists();
    in.population.exam = exam;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    in.schoolSelectIds = in.population.schoolIds;
    in.scoring = &data.context;
    AdjustmentInfo shipped;
    SetDefaultAdjustments(shipped);
    in.options = ReadReportOptions(shipped);
    for (const Scan* s = instance->scans.head; s != nullptr && in.listedIds.size() < 6; s = s->next)
        if (FindEval(instance, s->SID) != nullptr) in.listedIds.push_back({s->SID});
    ASSERT_EQ(in.listedIds.size(), 6U);
    ExpectCardsPrintWithTreeNamesAndNoEmptyPage(in, exam, instance, spine);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoCardPrints, ::testing::Values("tr", "en"));

// What printing reads of a frame: where its content ends, its reading type,
// where its rows may be split, and nothing of a result tree without rows.
TEST(PrintFrames, MeasureWhatTheFrameShows)
{
    test::QtApp app;
    FrameModel wide;
    wide.className = "TShowResultsSectionedFrm";
    wide.w = 1009;
    wide.h = 200;
    GridModel g;
    g.name = "StResultGrid";
    g.x = 0;
    g.y = 10;
    g.resize(25, 4, 40, 20);
    g.font = FrameFont(13, true);
    for (int c = 0; c < 3; ++c) g.cell(c, 1).text = u"A";
    // A fill-in answer marked in small type.
    g.cell(1, 2).text = u"75";
    g.cell(1, 2).hasFont = true;
    g.cell(1, 2).font = FrameFont(PointsToPixels(6), true);
    g.cell(1, 2).font.mark = true;
    wide.grids.push_back(g);
    // A bare line under the grid as wide as the frame, and a heading.
    const auto label = [&wide](const char* name, int y, int w, int h, std::u16string caption) {
        FrameItem item;
        item.name = name;
        item.type = ControlType::Label;
        item.y = y;
        item.w = w;
        item.h = h;
        item.caption = std::move(caption);
        wide.add(item);
    };
    label("Bevel1", 100, 1000, 2, u"");
    label("Label2", 120, 90, 16, u"Question Breakdown");
    // The table that heading stands over.
    GridModel breakdown;
    breakdown.name = "ItemBreakDownGrid";
    breakdown.y = 138;
    breakdown.resize(5, 3, 60, 20);
    breakdown.cell(0, 0).text = u"Right";
    wide.grids.push_back(breakdown);

    FrameModel bare;
    bare.className = "TShowTopicResultsFrm";
    bare.y = 200;
    bare.w = 867;
    bare.h = 835;
    bare.grids.push_back(GridModel{});

    // A tree whose grid has its captions in row 0, 30 down.
    FrameModel tree;
    tree.className = "TShowTopicResultsFrm";
    tree.y = 1035;
    tree.w = 867;
    tree.h = 100;
    GridModel results;
    results.name = "TopicResultsGrid";
    results.y = 30;
    results.resize(4, 3, 60, 20);
    results.cell(1, 0).text = u"%";
    results.cell(1, 1).text = u"50";
    tree.grids.push_back(results);
    TreeNodeModel numbers;
    numbers.text = u"Sayılar";
    tree.tree.push_back(numbers);

    // A figure set as small is reading type all the same.
    FrameModel figures = wide;
    figures.grids.front().cell(2, 2).text = u"3-1-0";
    figures.grids.front().cell(2, 2).hasFont = true;
    figures.grids.front().cell(2, 2).font = FrameFont(7);

    ReportPage page;
    page.addFrame(wide);
    page.addFrame(bare);
    page.addFrame(tree);
    page.addFrame(figures);
    const std::vector<PrintFrame> frames = PrintFramesOf(page);
    ASSERT_EQ(frames.size(), 4U);
    EXPECT_EQ(frames[3].textPixels, 7);
    // The tree's headings reach down to its first row of figures.
    EXPECT_EQ(frames[2].headRows, 50);
    EXPECT_EQ(frames[0].headRows, 0);
    // The written columns end at 120: the empty ones and the line carry no band.
    ASSERT_FALSE(frames[0].cuts.empty());
    EXPECT_EQ(frames[0].cuts.back(), 120);
    // 13 px is the type to keep readable; the card's 6 pt mark sets no floor.
    EXPECT_EQ(frames[0].textPixels, 13);
    // Between the grids' rows, and around the line and the heading; of
    // those, the ones that keep each table whole with its heading.
    EXPECT_EQ(frames[0].rowCuts, (std::vector<int>{10, 30, 50, 70, 90, 100, 102, 120, 136, 138, 158, 178, 198}));
    EXPECT_EQ(frames[0].partCuts, (std::vector<int>{10, 90, 100, 102, 120, 198}));
    EXPECT_EQ(frames[0].height, 200);
    EXPECT_EQ(frames[1].height, 0);
}

// A four-test national exam's score lists are frames of their own: they
// print too, with every student's name on the paper.
TEST_F(PrintedPages, FourTestScoreListsPrint)
{
    ASSERT_EQ(ygs->Evaluation, 2);
    const ReportInputs in = inputs(ygs);
    const ScoreListInputs scores = ScoreInputsOf(in, ygs, ygs->instances.head, false);
    const Student* st = sitter(ygs);
    ASSERT_NE(st, nullptr);
    for (const int kind : {4, 11}) {
        SCOPED_TRACE(kind);
        ReportRequest request{};
        request.Kind = static_cast<std::int8_t>(kind);
        request.ClassSel = kind == 4 ? st->CID : 0;
        request.SchoolSel = kind == 11 ? st->ScID : 0;
        ReportPage page;
        PlaceReportFrames(
            &page,
            BuildYgsScoresPage(scores, request, kind == 11 ? FindSchool(Lists(), st->ScID) : nullptr, nullptr, 0),
            spine, 0);
        ASSERT_FALSE(page.frames().empty());
        const PrintedPdf pdf = PrintToPdf(page, kind, ygs->Evaluation);
        ASSERT_EQ(pdf.message, 0);
        EXPECT_GT(pdf.pages, 0);
        EXPECT_TRUE(pdf.shows(st->Name.str())) << Utf16ToUtf8(st->Name.str());
    }
}

// Where each frame part lands on the paper, by page.
class BandRecorder : public PrintTarget {
public:
    struct Part {
        int page;
        std::size_t frame;
        PrintColumns columns;
        PrintRect dest;
    };
    int page = 1;
    std::vector<Part> parts;
    void newPage() override { ++page; }
    void drawFrame(std::size_t frame, int, int, const PrintRect& dest) override
    {
        parts.push_back({page, frame, {}, dest});
    }
    void drawFrameColumns(std::size_t frame, int, int, const PrintColumns& columns, const PrintRect& dest) override
    {
        parts.push_back({page, frame, columns, dest});
    }
};

// The paper x of the frame's screen x in a printed part; none when the part
// does not hold it.
std::optional<double> PaperX(const BandRecorder::Part& part, int frameWidth, double x)
{
    const PrintColumns& c = part.columns;
    if (c.to <= c.from) return part.dest.x + x * part.dest.w / frameWidth;
    const double scale = static_cast<double>(part.dest.w) / (c.keyRoom + c.to - c.from);
    if (x < c.keyWidth) return part.dest.x + x * scale;
    if (x >= c.from && x < c.to) return part.dest.x + (c.keyRoom + x - c.from) * scale;
    return std::nullopt;
}

// The page placed on the paper at 300 dpi, across when the Print button
// would offer that.
BandRecorder PlacedOnPaper(const ReportPage& page, const PrintRoutine& routine, QPageSize::PageSizeId paperSize)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(paperSize));
    const std::vector<PrintFrame> frames = PrintFramesOf(page);
    printer.setPageOrientation(WantsLandscape(printer, frames, routine) ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    const QRect paper = printer.pageLayout().paintRectPixels(300);
    BandRecorder r;
    PlaceReportPrint(routine, frames, 1, paper.height(), paper.width(), 1, r);
    return r;
}

// A wide list printed on A4 at 300 dpi as the Print button lays it out: on
// every page that prints a column of the pupils' figures, the caption that
// stands over that column on screen prints over it, and every page of rows
// is headed by the list's heading, and every band after the first is led
// by the rows' key up to their names.
void ExpectCaptionsOverTheirColumns(const ReportPage& page, const PrintRoutine& routine, const char* headingClass,
                                    const char* rowClass, const char* nameItem, QPageSize::PageSizeId paperSize)
{
    SCOPED_TRACE(headingClass);
    SCOPED_TRACE(paperSize);
    const BandRecorder r = PlacedOnPaper(page, routine, paperSize);
    const std::vector<const FrameModel*> models = page.models();
    std::size_t heading = models.size(), row = models.size();
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (models[i]->className == headingClass && heading == models.size()) heading = i;
        if (models[i]->className == rowClass && row == models.size() && i > heading) row = i;
    }
    ASSERT_LT(row, models.size());
    const FrameModel& head = *models[heading];
    const FrameModel& pupil = *models[row];
    ASSERT_EQ(head.x, pupil.x);
    const GridModel& grid = pupil.grids.front();
    // The captions standing over one column of the rows' grid on screen.
    struct Caption {
        std::string text;
        double centre;
    };
    std::vector<std::vector<Caption>> over(static_cast<std::size_t>(grid.colCount()));
    const auto columnOf = [&](double x) {
        int left = grid.x;
        for (int c = 0; c < grid.colCount(); ++c) {
            const int w = grid.colWidths[static_cast<std::size_t>(c)];
            if (x >= left && x < left + w) return c;
            left += w;
        }
        return -1;
    };
    const auto add = [&](double left, double width, std::u16string_view text) {
        const int c = columnOf(left + width / 2);
        // A heading over several columns stands over none of them alone.
        if (c < 0 || text.empty() || width > 1.5 * grid.colWidths[static_cast<std::size_t>(c)]) return;
        over[static_cast<std::size_t>(c)].push_back({Utf16ToUtf8(std::u16string(text)), left + width / 2});
    };
    for (const FrameItem& item : head.items)
        if (item.visible) add(item.x, item.w, item.caption);
    for (const GridModel& g : head.grids) {
        int left = g.x;
        for (int c = 0; c < g.colCount(); left += g.colWidths[static_cast<std::size_t>(c)], ++c)
            add(left, g.colWidths[static_cast<std::size_t>(c)], g.text(c, 0));
    }
    int checked = 0;
    std::set<int> bandPages;
    for (int p = 1; p <= r.page; ++p) {
        const auto partOf = [&](std::size_t frame) -> const BandRecorder::Part* {
            for (const BandRecorder::Part& part : r.parts)
                if (part.page == p && part.frame == frame) return &part;
            return nullptr;
        };
        const BandRecorder::Part* rows = partOf(row);
        if (rows == nullptr) continue;
        const BandRecorder::Part* caps = partOf(heading);
        ASSERT_NE(caps, nullptr) << "rows without their heading on page " << p;
        // Every band after the first is led by the rows' names.
        if (rows->columns.from > 0) {
            bandPages.insert(p);
            const FrameItem& name = *pupil.item(nameItem);
            EXPECT_GE(rows->columns.keyWidth, name.x + name.w) << "page " << p;
            EXPECT_EQ(caps->columns.keyWidth, rows->columns.keyWidth) << "page " << p;
        }
        int left = grid.x;
        for (int c = 0; c < grid.colCount(); left += grid.colWidths[static_cast<std::size_t>(c)], ++c) {
            const int w = grid.colWidths[static_cast<std::size_t>(c)];
            const std::optional<double> from = PaperX(*rows, pupil.w, left), to = PaperX(*rows, pupil.w, left + w - 1);
            if (!from || !to) continue;
            for (const Caption& caption : over[static_cast<std::size_t>(c)]) {
                ++checked;
                const std::optional<double> at = PaperX(*caps, head.w, caption.centre);
                ASSERT_TRUE(at.has_value()) << caption.text << " is not on page " << p << " over its column";
                EXPECT_GE(*at, *from) << caption.text << " on page " << p;
                EXPECT_LE(*at, *to) << caption.text << " on page " << p;
            }
        }
    }
    EXPECT_GE(bandPages.size(), 1U) << "the list prints in column bands";
    EXPECT_GT(checked, 10);
}

// The four-test national exam's school list and a wide ordinary list, as
// printed: YGS-1 .. YGS-6, each test and each course caption over its own
// figures in every band.
TEST_F(PrintedPages, EveryCaptionPrintsOverItsFiguresInEveryBand)
{
    for (Exam* exam : {twice, ygs}) {
        SCOPED_TRACE(exam->Info.utf8());
        const Student* st = sitter(exam);
        ASSERT_NE(st, nullptr);
        const bool fourTests = exam->Evaluation == 2;
        ReportRequest request{};
        request.Kind = 11;
        request.SchoolSel = st->ScID;
        const ReportInputs in = inputs(exam);
        const ScoreListInputs scores = ScoreInputsOf(in, exam, exam->instances.head, false);
        ReportPage page;
        PlaceReportFrames(&page,
                          fourTests ? BuildYgsScoresPage(scores, request, FindSchool(Lists(), st->ScID), nullptr, 0)
                                    : BuildSchoolScoresPage(scores, request, 0),
                          spine, 0);
        const PrintRoutine& routine = *PrintRoutineOf(11, exam->Evaluation);
        for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::A3, QPageSize::Letter}) {
            if (fourTests) {
                ExpectCaptionsOverTheirColumns(page, routine, "TYGSHeaderFrame", "TYGSFrame", "StudentNameText", paper);
                // The averages, set without a grid, are led by their groups' names too.
                const BandRecorder r = PlacedOnPaper(page, routine, paper);
                const std::vector<const FrameModel*> models = page.models();
                int keyed = 0;
                for (const BandRecorder::Part& part : r.parts) {
                    const FrameModel& frame = *models[part.frame];
                    if (frame.className != "TYGSAvrgFrame" || part.columns.from == 0) continue;
                    const FrameItem& name = *frame.item("ItemNameTxt");
                    EXPECT_GE(part.columns.keyWidth, name.x + name.w) << "page " << part.page;
                    ++keyed;
                }
                EXPECT_GT(keyed, 0);
            } else {
                ExpectCaptionsOverTheirColumns(page, routine, "TScoresHeaderFrame", "TScoresFrame", "StudentNameText",
                                               paper);
                ExpectCaptionsOverTheirColumns(page, routine, "TScoresFooterFrame", "TScoresAvrgFrame", "ItemNameTxt",
                                               paper);
            }
        }
    }
}

} // namespace
} // namespace zembrik
