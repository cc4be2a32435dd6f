// Reports built while the other exams' instances are still stale (freshly
// generated data, only the shown instance evaluated, as the Reports tab
// leaves it) show the same as reports built after evaluating everything.

#include "app/support/report_fixture.h"

#include "report_model/exam_summary.h"
#include "report_model/full_reports.h"
#include "report_model/report_cards.h"

#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zembrik {

namespace {

// Everything a reader or the painter takes from a page, as text.
std::string PageText(const StackedPage& page)
{
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\n"; };
    auto u8 = [](const std::u16string& s) { return Utf16ToUtf8(s); };
    auto colour = [](FrameColor c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    for (const PageFrame& pf : page.frames) {
        const FrameModel& f = pf.frame;
        // Object names are left out: some carry a running number of the session.
        line(f.className + " " + std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.w) + " " +
             std::to_string(f.h) + " kind " + std::to_string(f.fields.Kind) + " id " +
             std::to_string(f.fields.TitleId) + " student " + std::to_string(f.fields.StudentId) + " exam " +
             std::to_string(f.fields.ShownExam) + " item " + std::to_string(f.fields.ItemId));
        for (const FrameItem& i : f.items)
            line(" item " + i.name + " " + u8(i.caption) + " " + std::to_string(i.visible) + " " + std::to_string(i.x) +
                 " " + std::to_string(i.y) + " " + std::to_string(i.w) + " " + std::to_string(i.h) + " " +
                 colour(i.color) + " " + std::to_string(i.itemIndex));
        for (const GridModel& g : f.grids) {
            line(" grid " + g.name + " " + std::to_string(g.visible) + " " + std::to_string(g.colCount()) + "x" +
                 std::to_string(g.rowCount()) + " " + std::to_string(g.y) + " " + std::to_string(g.h));
            for (std::size_t r = 0; r < g.cells.size(); ++r)
                for (std::size_t c = 0; c < g.cells[r].size(); ++c) {
                    const FrameCell& cell = g.cells[r][c];
                    if (cell.text.empty() && !cell.hasColor && !cell.hasBackground) continue;
                    line("  " + std::to_string(r) + ":" + std::to_string(c) + " " + u8(cell.text) + " " +
                         (cell.hasColor ? colour(cell.color) : "-") + " " +
                         (cell.hasBackground ? colour(cell.background) : "-"));
                }
        }
        for (const ChartModel& c : f.charts) {
            line(" chart " + c.name + " " + std::to_string(c.visible) + " " + std::to_string(c.y));
            for (const ChartSeries& s : c.series) {
                line("  series " + s.name + " " + u8(s.title) + " " + std::to_string(s.active));
                for (const ChartPoint& p : s.points)
                    line("   " + std::to_string(p.x) + " " + std::to_string(p.value) + " " + u8(p.label));
            }
        }
        for (const GaugeModel& g : f.gauges) line(" gauge " + g.name + " " + std::to_string(g.progress));
        for (const TreeNodeModel& n : f.tree) line(" node " + std::to_string(n.level) + " " + u8(n.text));
    }
    return out;
}

// The first line where two page texts differ, with the line before it;
// empty when they are the same (a whole-page diff is too long to read).
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0, previous = 0;
    while (at < a.size() && at < b.size()) {
        const std::size_t endA = a.find('\n', at), endB = b.find('\n', at);
        if (a.compare(at, endA - at, b, at, endB - at) != 0)
            return a.substr(previous, at - previous) + "< " + a.substr(at, endA - at) + "\n> " +
                   b.substr(at, endB - at);
        previous = at;
        at = endA + 1;
    }
    return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// The chart points of every card on the page.
std::size_t ChartPoints(const StackedPage& page)
{
    std::size_t n = 0;
    for (const PageFrame& pf : page.frames)
        for (const ChartModel& c : pf.frame.charts)
            for (const ChartSeries& s : c.series) n += s.points.size();
    return n;
}

struct Pages {
    std::string fullReport, ygsCards, summaries;
    std::size_t fullReportPoints = 0, ygsPoints = 0;
    int staleBefore = 0; // instances not evaluated when the build began
};

ReportInputs InputsOf(Exam* exam, const ScoringContext& context)
{
    ReportInputs in;
    in.lists = &Lists();
    in.selections.context.currentExam = exam;
    in.selections.exam = exam;
    in.selections.instance = exam->instances.head;
    in.population.lists = &Lists();
    in.population.exam = exam;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    in.schoolSelectIds = in.population.schoolIds;
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
    in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
    in.scoring = &context;
    AdjustmentInfo shipped;
    SetDefaultAdjustments(shipped);
    in.options = ReadReportOptions(shipped);
    return in;
}

// Generates the report cards' data, evaluates the shown instances (or every
// instance) and builds a school full report, every YGS card and every exam
// summary.
Pages Build(bool evaluateAll, const CoefficientTables& tables)
{
    FreeReportData();
    datagen::Options options;
    options.preset = datagen::Preset::ReportCards;
    options.seed = 24;
    datagen::Generate(Lists(), options);
    ScoringContext context;
    context.lists = &Lists();
    context.clock = [] { return std::int64_t{1'800'000'000}; };
    context.tables = &tables;
    Exam* report = nullptr;
    Exam* ygs = nullptr;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        if (e->Info.utf8() == datagen::kReportExamInfo) report = e;
        if (e->Info.utf8() == datagen::kCardYgsExamInfo) ygs = e;
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) {
            const bool shown = (e == report || e == ygs) && i == e->instances.head;
            if (evaluateAll || shown) EvaluateExamInstance(e, i, 0, context);
        }
    }
    Pages pages;
    if (report == nullptr || ygs == nullptr) return pages;
    for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
            pages.staleBefore += i->EvaluatedRevision == 0;

    ReportInputs in = InputsOf(report, context);
    ReportRequest r{};
    r.Kind = 12;
    r.ExamID = report->EID;
    r.InstanceID = report->instances.head->InstanceID;
    r.SchoolSel = Lists().Schools.head->ScID;
    r.ClassSel = -1;
    r.StudentSel = -1;
    const StackedPage full = BuildSchoolFullReport(in, report, report->instances.head, false, r);
    pages.fullReport = PageText(full);
    pages.fullReportPoints = ChartPoints(full);

    ReportInputs cards = InputsOf(ygs, context);
    for (const Scan* s = ygs->instances.head->scans.head; s != nullptr; s = s->next)
        cards.listedIds.push_back({s->SID, 0, 0});
    ReportRequest c{};
    c.Kind = 3;
    c.StudentSel = 0;
    const StackedPage ygsPage = BuildStudentCardReport(cards, ygs, ygs->instances.head, false, c, 0);
    pages.ygsCards = PageText(ygsPage);
    pages.ygsPoints = ChartPoints(ygsPage);

    ReportInputs summary = InputsOf(report, context);
    for (const Student* s = Lists().Students.head; s != nullptr; s = s->next)
        summary.listedIds.push_back({s->SID, 0, 0});
    ReportRequest k{};
    k.Kind = 7;
    k.StudentSel = 0;
    pages.summaries = PageText(BuildStudentExamSummaryReport(summary, k));
    return pages;
}

TEST(StaleResults, ReportsShowTheSameAsAfterEvaluatingEverything)
{
    InstallMarkerTexts();
    CoefficientTables tables;
    ASSERT_TRUE(
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables).failures.empty());
    const Pages stale = Build(false, tables);
    const Pages evaluated = Build(true, tables);
    FreeReportData();
    ClearTextTables();
    // The first build did start from stale instances: the generic exam's and
    // the report exam's second sitting.
    EXPECT_GE(stale.staleBefore, 2);
    EXPECT_EQ(evaluated.staleBefore, 0);
    // The charts carry the other exams' results, so a missed evaluation shows.
    EXPECT_GT(evaluated.fullReportPoints, 0u);
    EXPECT_GT(evaluated.ygsPoints, 0u);
    EXPECT_FALSE(evaluated.summaries.empty());
    EXPECT_EQ(stale.fullReportPoints, evaluated.fullReportPoints);
    EXPECT_EQ(stale.ygsPoints, evaluated.ygsPoints);
    EXPECT_EQ(FirstDifference(stale.fullReport, evaluated.fullReport), "");
    EXPECT_EQ(FirstDifference(stale.ygsCards, evaluated.ygsCards), "");
    EXPECT_EQ(FirstDifference(stale.summaries, evaluated.summaries), "");
}

} // namespace

} // namespace zembrik
