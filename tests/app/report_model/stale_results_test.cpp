// Reports built while the other exams' instances are still stale (freshly
// generated data, only the shown instance evaluated, as the Reports tab
// leaves it) show the same as reports built after evaluating everything.

#include "app/support/report_fixture.h"

#include "report_model/exam_summary.h"
#include "report_model/full_reports.h"
#include "report_model/report_cards.h"

#include "imports/roster_table.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/own_school_merge.h"
#include "model/record_copies.h"
#include "model/settings_records.h"
#include "model/store_secrets.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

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

// The School Full Report of the exam's first sitting in the first school.
ReportRequest FirstSchoolFullReport(const Exam* exam)
{
    ReportRequest r{};
    r.Kind = 12;
    r.ExamID = exam->EID;
    r.InstanceID = exam->instances.head->InstanceID;
    r.SchoolSel = Lists().Schools.head->ScID;
    r.ClassSel = -1;
    r.StudentSel = -1;
    return r;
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
    ReportRequest r = FirstSchoolFullReport(report);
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

// Every pupil's whole-exam score and ranks in every sitting, evaluated now.
using Figures = std::map<std::tuple<int, int, int>, std::string>;

Figures EvaluateAll(const ScoringContext& context)
{
    Figures out;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) {
            EvaluateExamInstance(e, i, 0, context);
            for (const Eval* r = i->evals.head; r != nullptr; r = r->next) {
                const EvalSect& whole = *r->sections.head;
                out[{e->EID, i->InstanceID, r->SID}] =
                    std::to_string(whole.Score[0]) + " " + std::to_string(whole.ClassOrder) + "-" +
                    std::to_string(whole.SchoolOrder) + "-" + std::to_string(whole.GeneralOrder);
            }
        }
    return out;
}

ScoringContext FixedClock()
{
    ScoringContext context;
    context.lists = &Lists();
    context.clock = [] { return std::int64_t{1'800'000'000}; };
    return context;
}

StoreResult SaveAndLoad(const std::filesystem::path& file)
{
    const StatusSink quiet = [](const StatusMessage&) {};
    if (StoreResult saved = SaveDatabaseXml(Lists(), file, DefaultStoreSecrets(), quiet); !saved.ok) return saved;
    FreeDatabase(Lists());
    return ReadDatabaseXml(Lists(), file, DefaultStoreSecrets(), quiet);
}

// A sheet of a booklet the exam has no key for is scored by no key in the
// session, after a save and a load alike, whether or not the key order in
// the file lets the loader see the keys first.
TEST(SavedFigures, SheetsOfABookletWithoutAKeyGiveTheSameFiguresAfterASaveAndALoad)
{
    test::TempWorkDir dir;
    FreeReportData();
    datagen::Options options;
    options.preset = datagen::Preset::Answers;
    options.seed = 59;
    datagen::Generate(Lists(), options);
    const ScoringContext context = FixedClock();
    const Exam* keyless = nullptr;
    for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Info.utf8() == datagen::kAnswerExamInfo) keyless = e;
    ASSERT_NE(keyless, nullptr);
    int sheetsWithoutKey = 0;
    for (const Scan* s = keyless->instances.head->scans.head; s != nullptr; s = s->next)
        sheetsWithoutKey += s->Set > keyless->answerKeys.count;
    ASSERT_GT(sheetsWithoutKey, 0);
    const Figures session = EvaluateAll(context);
    ASSERT_TRUE(SaveAndLoad(dir.path() / "ZembrikData.xml").ok);
    const Figures loaded = EvaluateAll(context);
    FreeReportData();
    EXPECT_EQ(session.size(), loaded.size());
    EXPECT_EQ(session, loaded);
}

// How a pupil comes to be in another class.
enum class Move { PupilEditor, RosterImport, ServiceReload };

// Copies of the own classes and students into the other registry's own
// lists, the pupil `sid` in class `cid`.
void StageRoster(ListRegistry& staged, int sid, int cid, bool downloaded)
{
    for (const School* s = Lists().MySchools.head; s != nullptr && downloaded; s = s->next) {
        School* copy = NewSchool();
        copy->ScID = s->ScID;
        copy->Type = s->Type;
        copy->Name = s->Name;
        AppendDownloadedSchool(staged, copy);
    }
    for (const Class* c = Lists().MyClasses.head; c != nullptr; c = c->next) {
        Class* copy = NewClass();
        CopyClass(copy, c);
        if (downloaded)
            AppendDownloadedClass(staged, copy);
        else
            LinkAtTail(staged.MyClasses, copy);
    }
    for (const Student* s = Lists().MyStudents.head; s != nullptr; s = s->next) {
        Student* copy = NewStudent();
        CopyStudentValues(copy, s);
        if (copy->SID == sid) copy->CID = cid;
        if (downloaded)
            AppendDownloadedStudent(staged, copy);
        else
            LinkAtTail(staged.MyStudents, copy);
    }
}

void MovePupil(Move how, Student* pupil, int cid, const std::filesystem::path& dbDir)
{
    switch (how) {
    case Move::PupilEditor: {
        // The editor edits a copy and applies it to the listed pupil.
        std::unique_ptr<Student, void (*)(Student*)> edited(NewStudent(), FreeStudent);
        CopyStudentValues(edited.get(), pupil);
        edited->CID = cid;
        CopyStudentValues(pupil, edited.get());
        break;
    }
    case Move::RosterImport: {
        RosterImport read;
        read.studentTable = true;
        read.staged = std::make_unique<ListRegistry>();
        read.staged->followsUseMySchoolInfo = false;
        StageRoster(*read.staged, pupil->SID, cid, false);
        ReplaceMySchoolRoster(Lists(), read);
        break;
    }
    case Move::ServiceReload: {
        StageRoster(Lists(), pupil->SID, cid, true);
        DownloadMergeContext context;
        context.dbDir = dbDir;
        context.status = [](const StatusMessage&) {};
        ASSERT_EQ(ReplaceMySchoolLists(Lists(), context).result, 1);
        break;
    }
    }
}

// The Student Exam Summary of one pupil.
std::string SummaryOf(int sid, const ScoringContext& context)
{
    Exam* any = Lists().Exams.head;
    ReportInputs in = InputsOf(any, context);
    in.listedIds.push_back({sid, 0, 0});
    ReportRequest k{};
    k.Kind = 7;
    k.StudentSel = 0;
    return PageText(BuildStudentExamSummaryReport(in, k));
}

// A pupil moved to another class of his school after his results were
// shown: his summary then shows what a new process that evaluates the saved
// data from scratch shows, whichever way the move came.
TEST(StaleResults, APupilMovedToAnotherClassIsRankedInIt)
{
    InstallMarkerTexts();
    const std::int8_t useOwn = Adjustments.UseMySchoolInfo;
    for (Move how : {Move::PupilEditor, Move::RosterImport, Move::ServiceReload}) {
        SCOPED_TRACE(static_cast<int>(how));
        test::TempWorkDir dir;
        FreeReportData();
        Adjustments.UseMySchoolInfo = 1;
        AliasMySchoolLists(Lists());
        datagen::Options options;
        options.preset = datagen::Preset::Answers;
        options.seed = 59;
        datagen::Generate(Lists(), options);
        const ScoringContext context = FixedClock();
        EvaluateAll(context);

        Student* pupil = FindStudent(Lists(), 1002);
        ASSERT_NE(pupil, nullptr);
        const Class* from = FindClass(Lists(), pupil->CID);
        ASSERT_NE(from, nullptr);
        const Class* to = nullptr;
        for (const Class* c = Lists().MyClasses.head; c != nullptr && to == nullptr; c = c->next)
            if (c != from && c->ScID == from->ScID && c->GradeID == from->GradeID) to = c;
        ASSERT_NE(to, nullptr);
        const std::string before = SummaryOf(pupil->SID, context);
        MovePupil(how, pupil, to->CID, dir.path());
        pupil = FindStudent(Lists(), 1002);
        ASSERT_NE(pupil, nullptr);
        const std::string session = SummaryOf(pupil->SID, context);

        ASSERT_TRUE(SaveAndLoad(dir.path() / "moved.xml").ok);
        EvaluateAll(context);
        const std::string fresh = SummaryOf(1002, context);
        EXPECT_NE(before, fresh) << "the move changes his ranks";
        EXPECT_EQ(FirstDifference(session, fresh), "");
    }
    FreeReportData();
    Adjustments.UseMySchoolInfo = useOwn;
    AliasMySchoolLists(Lists());
    ClearTextTables();
}

// Opening a pupil's summary evaluates every sitting he sat, own exams too:
// the database then saves as it did before. The demo's own exam D3 has a
// cancelled question that keeps its topic link.
TEST(StaleResults, OpeningASummaryLeavesTheSavedDatabaseAsItWas)
{
    InstallMarkerTexts();
    FreeReportData();
    const auto shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "ZembrikData.xml";
    const StatusSink quiet = [](const StatusMessage&) {};
    ASSERT_TRUE(ReadDatabaseXml(Lists(), shipped, DefaultStoreSecrets(), quiet).ok);
    const std::string before = BuildDatabaseXml(Lists(), DefaultStoreSecrets(), quiet);
    const ScoringContext context = FixedClock();
    const std::string summary = SummaryOf(1063, context);
    EXPECT_NE(summary.find("D3"), std::string::npos) << "the pupil sat the own exam D3";
    EXPECT_EQ(FirstDifference(before, BuildDatabaseXml(Lists(), DefaultStoreSecrets(), quiet)), "");
    FreeReportData();
    ClearTextTables();
}

// Whatever a session scores and shows, the database saves as the load left
// it: the demo's own exams have booklets in other orders, and generated
// data links topics, subsections and weights in booklet A only, as a file
// written by an older program may do for own exams too.
TEST(StaleResults, ScoringAndFullReportsLeaveTheSavedDatabaseAsLoaded)
{
    struct Source {
        const char* name;
        std::optional<datagen::Preset> preset; // the demo's shipped file without one
        bool ownBookletsBare = false;          // the own exams' later booklets stored without links
    };
    const Source sources[] = {{"demo", std::nullopt},
                              {"demo, own booklets bare", std::nullopt, true},
                              {"reports", datagen::Preset::Reports},
                              {"bench-small", datagen::Preset::BenchSmall}};
    InstallMarkerTexts();
    const StatusSink quiet = [](const StatusMessage&) {};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        test::TempWorkDir dir;
        FreeReportData();
        std::filesystem::path file = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "ZembrikData.xml";
        if (source.preset) {
            file = dir.path() / "ZembrikData.xml";
            ASSERT_EQ(datagen::WriteDatabase(file, {*source.preset, 31}), "");
        }
        if (source.ownBookletsBare) {
            ASSERT_TRUE(ReadDatabaseXml(Lists(), file, DefaultStoreSecrets(), quiet).ok);
            for (Exam* e = Lists().MyExams.head; e != nullptr; e = e->next)
                for (AnswerKey* k = e->answerKeys.head; k != nullptr; k = k->next) {
                    if (k == e->answerKeys.head) continue;
                    k->TEs = k->SEs = k->QWs = 0;
                    std::fill(std::begin(k->Topics), std::end(k->Topics), 0);
                    std::fill(std::begin(k->Subsects), std::end(k->Subsects), 0);
                }
            file = dir.path() / "ZembrikData.xml";
            ASSERT_TRUE(SaveDatabaseXml(Lists(), file, DefaultStoreSecrets(), quiet).ok);
            FreeReportData();
        }
        ASSERT_TRUE(ReadDatabaseXml(Lists(), file, DefaultStoreSecrets(), quiet).ok);
        const std::string before = BuildDatabaseXml(Lists(), DefaultStoreSecrets(), quiet);
        const ScoringContext context = FixedClock();
        int reports = 0;
        auto show = [&](RecordList<Exam>& exams, bool own) {
            for (Exam* e = exams.head; e != nullptr; e = e->next) {
                for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
                    EvaluateExamInstance(e, i, own ? 1 : 0, context);
                if (e->instances.head == nullptr || e->instances.head->scans.head == nullptr) continue;
                ReportInputs in = InputsOf(e, context);
                ReportRequest r = FirstSchoolFullReport(e);
                BuildSchoolFullReport(in, e, e->instances.head, own, r);
                ++reports;
            }
        };
        show(Lists().Exams, false);
        show(Lists().MyExams, true);
        EXPECT_GT(reports, 0);
        EXPECT_EQ(FirstDifference(before, BuildDatabaseXml(Lists(), DefaultStoreSecrets(), quiet)), "");
    }
    FreeReportData();
    ClearTextTables();
}

} // namespace

} // namespace zembrik
