// The full-report bundles a catalogue PDF link asks for: the file is
// written, passes qpdf, holds its sections' texts, and its links reach
// their anchors; Cancel leaves no file.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/bundle_drivers.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "platform/export_worker.h"

#include "platform/pdf_layout.h"
#include "platform/pdf_writer.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/record_list.h"
#include "model/utf.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace zembrik {
namespace {

using test::RequestPdfTab;

std::string Shell(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

// Every link target the document's cells and runs carry.
void CollectLinks(const pdf::RenderCell& cell, std::set<std::string>& links)
{
    if (!cell.linkTarget.empty()) links.insert(cell.linkTarget);
    for (const auto& block : cell.blocks()) {
        if (const auto* text = std::get_if<pdf::TextBlock>(&block)) {
            for (const pdf::TextRun& run : text->runs)
                if (!run.link.empty()) links.insert(run.link);
        } else {
            CollectLinks(*std::get<std::unique_ptr<pdf::RenderCell>>(block), links);
        }
    }
    for (const pdf::PlacedItem& placed : cell.items())
        if (const auto* table = std::get_if<std::shared_ptr<pdf::RenderTable>>(&placed.item))
            for (const pdf::RenderRow& row : (*table)->rows())
                for (const pdf::RenderCell& c : row.cells) CollectLinks(c, links);
}

// The class selector lists the school's classes, as the window does.
RequestPdfContext WithClassesOf(RequestPdfContext c, int schoolSel)
{
    for (const Class* k = Lists().Classes.head; k != nullptr; k = k->next)
        if (k->ScID == schoolSel) c.classSelectIds.push_back(k->CID);
    c.classSelectEntries = static_cast<int>(c.classSelectIds.size());
    return c;
}

// The bundle of `kind` (12 a school's, 15 the institution's) on an exam.
BuiltBundle BuildBundle(RequestPdfContext c, Exam* exam, ExamInstance* instance, int kind, int schoolSel)
{
    c = WithClassesOf(std::move(c), schoolSel);
    ReportRequest r{};
    r.Kind = static_cast<std::int8_t>(kind);
    r.ExamID = exam->EID;
    r.InstanceID = instance->InstanceID;
    r.PdfFlag = 1;
    r.SchoolSel = schoolSel;
    return kind == 12 ? BuildSchoolBundle(c, exam, instance, false, r) : BuildCoordBundle(c, exam, instance, false, r);
}

// The links of a laid-out bundle that reach no destination, one a line.
std::string LostLinks(const BuiltBundle& built, std::set<std::string>& links)
{
    for (const pdf::RenderCell& s : built.document->sections()) CollectLinks(s, links);
    const pdf::LayoutResult laid = pdf::LayOut(*built.document);
    if (!laid) return "not laid out: " + laid.error;
    std::string lost;
    for (const std::string& l : links)
        if (!laid.document->DestinationOf(l)) lost += l + "\n";
    return lost;
}

struct BundleDrivers : RequestPdfTab {
    ReportRequest Request(int kind) const
    {
        ReportRequest r{};
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = data.reportExam->EID;
        r.InstanceID = data.instance->InstanceID;
        r.PdfFlag = 1;
        return r;
    }
    RequestPdfContext ContextFor(int schoolSel) const { return WithClassesOf(Context(), schoolSel); }
    BuiltBundle Built(int kind, int schoolSel)
    {
        return BuildBundle(Context(), data.reportExam, data.instance, kind, schoolSel);
    }
};

TEST_F(BundleDrivers, CatalogueLinkWritesOneBundleThatQpdfAcceptsWithEverySection)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    struct Case {
        int kind, titleEntry, scoreTitleEntry;
    };
    for (const Case c : {Case{12, 18, 12}, Case{15, 28, 24}}) {
        SCOPED_TRACE(c.kind);
        for (const auto& f : Written()) std::filesystem::remove(f);
        opener.opened.clear();
        // The institution's reports are the coordinators'.
        userType = c.kind == 15 ? 8 : 3;
        BuildPdf(c.kind, [&](ReportRequest& r) { r.SchoolSel = c.kind == 12 ? school->ScID : 0; });
        const auto files = Written();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(
            files[0].filename().string().starts_with("NoForm_ReportItems_" + std::to_string(c.titleEntry) + "_"))
            << files[0];
        EXPECT_EQ(opener.opened.size(), 1u);
        // Nothing goes on the report page.
        EXPECT_TRUE(Models().empty());
        int status = 0;
        const std::string check = Shell("qpdf --check '" + files[0].string() + "'", status);
        EXPECT_EQ(status, 0) << check;
        const std::string text = test::PdfText(files[0]);
        for (int entry : {c.scoreTitleEntry, 4, 16, 8})
            EXPECT_NE(text.find(Utf8(Marker("NoForm", "ReportItems", entry))), std::string::npos) << entry;
        // The cards are those of the listed students.
        EXPECT_FALSE(reports->spine.listedIds.empty());
        const Student* first = FindStudent(Lists(), reports->spine.listedIds.front().id);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(text.find(std::to_string(first->ZembrikID)), std::string::npos);
    }
}

TEST_F(BundleDrivers, LinksReachTheirAnchorsBothWays)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    struct Case {
        int kind, schoolSel;
    };
    for (const Case c : {Case{12, school->ScID}, Case{15, 0}}) {
        SCOPED_TRACE(c.kind);
        const BuiltBundle built = Built(c.kind, c.schoolSel);
        std::set<std::string> links;
        EXPECT_EQ(LostLinks(built, links), "");
        // Each card and its list row point at each other; a question's
        // difficulty row and its answer column too.
        ASSERT_FALSE(built.listedIds.empty());
        for (int id : built.listedIds) {
            EXPECT_EQ(links.count(ReportCardAnchor(id)), 1u) << id;
            EXPECT_EQ(links.count(StudentRowAnchor(id)), 1u) << id;
        }
        EXPECT_EQ(links.count("qDiff_1"), 1u);
        EXPECT_EQ(links.count("cItems_1"), 1u);
        // The institution's list leads from each school to its answer lists.
        if (c.kind == 15) {
            int schools = 0;
            for (const std::string& l : links)
                if (l.starts_with(Utf8(Marker("NoForm", "ReportItems", 26)))) ++schools;
            EXPECT_GT(schools, 0);
        }
    }
}

// The sitting as read sheets leave it before anything scored them.
void ForgetStatistics(ExamInstance* instance)
{
    FreeAll(instance->evals, FreeEval);
    FreeAll(instance->evalGenerals, FreeEvalGeneral);
    FreeAll(instance->evalSchools, FreeEvalSchool);
    FreeAll(instance->evalClasses, FreeEvalClass);
    instance->EvaluatedRevision = 0;
}

// A bundle of a sitting nothing has scored yet scores it first, as the
// Reports tab does, and holds the cards and lists; without the means to
// score it, it says why and writes no file rather than empty lists.
TEST_F(BundleDrivers, AnUnscoredSittingIsScoredFirstOrNothingIsWritten)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const auto make = [&](int kind, const ScoringContext* scoring) {
        std::filesystem::remove_all(log);
        std::filesystem::create_directories(log);
        userType = kind == 15 ? 8 : 3;
        RequestPdfContext c = ContextFor(school->ScID);
        c.scoring = scoring;
        ReportRequest r = Request(kind);
        r.SchoolSel = kind == 12 ? school->ScID : 0;
        const RequestPdfOutcome out = kind == 12 ? MakeSchoolBundlePDF(c, data.reportExam, data.instance, false, r)
                                                 : MakeCoordBundlePDF(c, data.reportExam, data.instance, false, r);
        const int pages = kind == 12 ? CountSchoolBundlePages(c, data.reportExam, data.instance, false, r)
                                     : CountCoordBundlePages(c, data.reportExam, data.instance, false, r);
        return std::pair{out, pages};
    };
    // The bundles of the scored sitting, as the window writes them.
    std::map<int, std::string> scoredText;
    for (const int kind : {12, 15}) {
        const RequestPdfOutcome out = make(kind, &data.context).first;
        ASSERT_TRUE(out.written) << out.error;
        scoredText[kind] = test::PdfText(out.path);
    }
    for (const int kind : {12, 15}) {
        SCOPED_TRACE(kind);
        ForgetStatistics(data.instance);
        const RequestPdfOutcome scored = make(kind, &data.context).first;
        ASSERT_TRUE(scored.written) << scored.error;
        EXPECT_TRUE(StatisticsCurrent(data.reportExam, *data.instance));
        EXPECT_EQ(test::PdfText(scored.path), scoredText[kind]);

        ForgetStatistics(data.instance);
        const std::size_t boxes = dialogs.shown().size();
        const std::size_t opened = opener.opened.size();
        const auto [refused, pages] = make(kind, nullptr);
        EXPECT_FALSE(refused.written);
        EXPECT_TRUE(refused.failed);
        EXPECT_TRUE(Written().empty());
        EXPECT_EQ(opener.opened.size(), opened);
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        EXPECT_EQ(dialogs.shown().back().text, toQString(Marker("NoForm", "ExportRefusals", 1)));
        // The builders refuse alike: no page count before a long bundle.
        EXPECT_EQ(pages, 0);
    }
}

using test::YgsRequestTab;
using YgsBundleDrivers = YgsRequestTab;

// The four-test format's bundles: every link lands on the section it names
// (the overall row, each school, class and pupil), and the institution's
// school rows lead to the school's own item section.
TEST_F(YgsBundleDrivers, EveryLinkOfTheFourTestBundlesLands)
{
    std::vector<int> schools;
    for (const Student* st = Lists().Students.head; st != nullptr; st = st->next)
        if (std::find(schools.begin(), schools.end(), st->ScID) == schools.end()) schools.push_back(st->ScID);
    ASSERT_FALSE(schools.empty());
    struct Case {
        int kind, schoolSel;
    };
    std::vector<Case> cases{{15, 0}};
    for (const int id : schools) cases.push_back({12, id});
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " school " << c.schoolSel);
        userType = c.kind == 15 ? 8 : 3;
        const BuiltBundle built = BuildBundle(Context(), exam, instance, c.kind, c.schoolSel);
        if (built.listedIds.empty()) continue;
        std::set<std::string> links;
        EXPECT_EQ(LostLinks(built, links), "");
        for (const int id : built.listedIds) EXPECT_EQ(links.count(StudentRowAnchor(id)), 1u) << id;
        if (c.kind != 15) continue;
        int schoolItems = 0;
        for (const std::string& l : links)
            if (l.starts_with(Utf8(Marker("NoForm", "ReportItems", 26)))) ++schoolItems;
        EXPECT_GT(schoolItems, 0);
    }
}

int LinkAnnotations(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (std::size_t at = bytes.find("/Subtype /Link"); at != std::string::npos;
         at = bytes.find("/Subtype /Link", at + 1))
        ++n;
    return n;
}

// Written while it is built, a bundle holds one section at a time, and its
// file has the pages, texts and links of the bundle written whole.
TEST_F(BundleDrivers, AStreamedBundleIsTheOneWrittenWhole)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    for (const int kind : {12, 15}) {
        SCOPED_TRACE(kind);
        const BuiltBundle whole = Built(kind, kind == 12 ? school->ScID : 0);
        const std::filesystem::path held = log / "held.pdf", streamed = log / "streamed.pdf";
        const pdf::PdfResult written = pdf::WritePdf(*whole.document, held);
        ASSERT_TRUE(written) << written.error;

        RequestPdfContext c = ContextFor(kind == 12 ? school->ScID : 0);
        ReportRequest r = Request(kind);
        r.SchoolSel = kind == 12 ? school->ScID : 0;
        pdf::PdfFileStream stream(streamed);
        BuiltBundle built = kind == 12 ? BuildSchoolBundle(c, data.reportExam, data.instance, false, r, &stream)
                                       : BuildCoordBundle(c, data.reportExam, data.instance, false, r, &stream);
        EXPECT_LE(built.document->sections().size(), 1u);
        EXPECT_GT(whole.document->sections().size(), 3u);
        const pdf::PdfResult finished = stream.Finish(*built.document);
        ASSERT_TRUE(finished) << finished.error;

        EXPECT_EQ(test::PdfPages(streamed), test::PdfPages(held));
        const std::string text = test::PdfText(held);
        EXPECT_EQ(test::PdfText(streamed), text);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), test::PdfPages(held));
        // Every link of the whole bundle reaches its anchor (above); the
        // streamed file carries the same links.
        EXPECT_GT(LinkAnnotations(held), 2 * static_cast<int>(whole.listedIds.size()));
        EXPECT_EQ(LinkAnnotations(streamed), LinkAnnotations(held));
        std::filesystem::remove(held);
        std::filesystem::remove(streamed);
    }
}

// The dialog's one count runs over every section of a bundle, from its
// first step to the file's end: it never restarts (as it did at the cards)
// and ends at its total; Cancel at its first or last step leaves no file.
TEST_F(BundleDrivers, OneCountCoversEverySectionToItsTotal)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    for (const int kind : {12, 15}) {
        SCOPED_TRACE(kind);
        RequestPdfContext c = ContextFor(school->ScID);
        std::vector<std::function<void()>> finishes;
        c.finishes = &finishes;
        ReportRequest r = Request(kind);
        r.SchoolSel = kind == 12 ? school->ScID : 0;
        RequestPdfOutcome out;
        const auto make = [&] {
            ReportRequest request = r;
            out = kind == 12 ? MakeSchoolBundlePDF(c, data.reportExam, data.instance, false, request)
                             : MakeCoordBundlePDF(c, data.reportExam, data.instance, false, request);
        };
        ExportProgress whole;
        std::set<int> totals;
        int counted = 0;
        whole.onStep = [&](ExportProgress& p) {
            totals.insert(p.Total());
            counted = std::max(counted, p.Done());
        };
        RunExportWork(&window, QString(), whole, make);
        ASSERT_TRUE(out.written) << out.error;
        ASSERT_EQ(totals.size(), 1u);
        const int total = *totals.begin();
        // Sections and the file's end as well as the cards.
        EXPECT_GT(total, static_cast<int>(c.listedIds.size()) + 3);
        EXPECT_EQ(counted, total);
        EXPECT_EQ(whole.Done(), total);

        for (const int at : {1, total}) {
            std::filesystem::remove_all(log);
            std::filesystem::create_directories(log);
            finishes.clear();
            ExportProgress progress;
            progress.onStep = [at](ExportProgress& p) {
                if (p.Done() == at) p.Cancel();
            };
            EXPECT_THROW(RunExportWork(&window, QString(), progress, make), ExportCancelled) << at;
            EXPECT_EQ(progress.Done(), at);
            EXPECT_TRUE(Written().empty()) << at;
            EXPECT_TRUE(finishes.empty()) << at;
        }
    }
}

TEST_F(BundleDrivers, CancelMidWayLeavesNoFile)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    for (int kind : {12, 15}) {
        SCOPED_TRACE(kind);
        ExportProgress progress;
        int steps = 0;
        progress.onStep = [&steps](ExportProgress& p) {
            if (++steps == 40) p.Cancel();
        };
        RequestPdfContext c = ContextFor(school->ScID);
        std::vector<std::function<void()>> finishes;
        c.finishes = &finishes;
        ReportRequest r = Request(kind);
        r.SchoolSel = kind == 12 ? school->ScID : 0;
        EXPECT_THROW(RunExportWork(&window, QString(), progress,
                                   [&] {
                                       kind == 12 ? MakeSchoolBundlePDF(c, data.reportExam, data.instance, false, r)
                                                  : MakeCoordBundlePDF(c, data.reportExam, data.instance, false, r);
                                   }),
                     ExportCancelled);
        EXPECT_EQ(steps, 40);
        EXPECT_TRUE(finishes.empty());
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(opener.opened.empty());
    }
    // Cancelled through the worker the timer uses: no file, nothing opened,
    // and the next request builds.
    ExportProgress progress;
    progress.Cancel();
    EXPECT_THROW(RunExportWork(&window, QString(), progress, [] { ExportStep(); }), ExportCancelled);
}

} // namespace
} // namespace zembrik
