// Printing to a PDF file: every column of the page on screen reaches the
// paper, as text, for the score lists and the report card.

#include "app/support/card_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "reports/score_list_kinds.h"

#include "report_model/report_cards.h"
#include "report_model/result_trees.h"
#include "report_model/score_list_pages.h"
#include "report_model/ygs_lists.h"

#include "model/language_file.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// Report cards with their result trees: the trees' names reach the paper
// beside their figures, and no page is printed without text.
TEST_F(PrintedPages, CardTreesCarryTheirNamesAndNoPageIsEmpty)
{
    ReportInputs in = inputs(twice);
    for (int k = 0; k < 6; ++k)
        if (const Student* st = sitter(twice, k)) in.listedIds.push_back({st->SID});
    ReportRequest request{};
    request.Kind = 3;
    request.StudentSel = 0;
    ReportPage page;
    PlaceReportFrames(&page, BuildStudentCardReport(in, twice, twice->instances.head, false, request, 0).frames, spine,
                      0);
    std::vector<std::u16string> names;
    int cards = 0;
    for (const FrameModel* f : page.models()) {
        cards += f->className == "TStReportsHdrFrm";
        const std::vector<bool> visible = VisibleTreeNodes(*f);
        for (std::size_t i = 0; i < f->tree.size(); ++i)
            if (visible[i]) names.push_back(f->tree[i].text);
    }
    ASSERT_GT(cards, 1);
    ASSERT_FALSE(names.empty()) << "the cards have no result tree";

    const PrintedPdf pdf = PrintToPdf(page, 3);
    ASSERT_EQ(pdf.message, 0);
    for (const std::u16string& name : names) EXPECT_TRUE(pdf.shows(name)) << Utf16ToUtf8(name);
    std::vector<int> wordsOnPage(static_cast<std::size_t>(pdf.pages) + 1);
    for (const PdfWord& w : pdf.words)
        if (w.page >= 1 && w.page <= pdf.pages) ++wordsOnPage[static_cast<std::size_t>(w.page)];
    for (int p = 1; p <= pdf.pages; ++p) EXPECT_GT(wordsOnPage[static_cast<std::size_t>(p)], 0) << "page " << p;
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

} // namespace
} // namespace zembrik
