// The reload's data path on one core: the walks of a schools reply of
// 10,000 students and of an exam details reply of 200 exams (four booklets,
// 120 questions with orders, topics and weights, 50 sheets each), then their
// merge into a database that already holds them (goal: 200 ms, the file
// written apart). The login's merge and the save are reported.

#include "datagen/datagen.h"
#include "datagen/service_replies.h"
#include "model/database_save.h"
#include "model/download_merges.h"
#include "web/exam_reply.h"
#include "web/roster_reply.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace zembrik;

// Both replies as XML text, each written from a registry of its own. The registries go when the
// constructor ends; only the strings stay.
struct Replies {
    std::string schools, details;
    Replies()
    {
        ListRegistry roster;
        roster.followsUseMySchoolInfo = false;
        datagen::Options o;
        o.preset = datagen::Preset::Bench;
        o.seed = 7;
        datagen::Generate(roster, o);
        schools = datagen::SchoolsReply(roster);
        ListRegistry exams;
        exams.followsUseMySchoolInfo = false;
        o.preset = datagen::Preset::ListBench;
        datagen::Generate(exams, o);
        datagen::ExamsReplyOptions d;
        d.details = true;
        d.copies = 200;
        d.firstEid = 1;
        d.maxSheets = 50;
        details = datagen::ExamsReply(exams, d);
    }
};

const Replies& Data()
{
    // Built on the first call, which pays for the generation. Later calls return the same object,
    // so their references stay valid until the program ends.
    static const Replies replies;
    return replies;
}

// The element belongs to doc, so doc must outlive every use of the result. tinyxml2 copies the
// text as it parses and drops the tree doc held before.
const tinyxml2::XMLElement& Root(tinyxml2::XMLDocument& doc, const std::string& xml)
{
    doc.Parse(xml.data(), xml.size());
    return *doc.RootElement();
}

// Walks both replies and stages what they hold.
void Stage(ListRegistry& lists)
{
    // One document per reply, because a second Parse on the same document would free the first
    // tree. Both last until the staging is done.
    tinyxml2::XMLDocument a, b;
    SchoolsWalk schools;
    WalkSchoolsReply(Root(a, Data().schools), SchoolsReader::Reload, schools);
    StageSchoolsWalk(lists, schools);
    ExamsWalk exams;
    WalkExamsReply(Root(b, Data().details), ExamsReader::Details, exams);
    ApplyExamsWalk(lists, exams);
}

void BM_WalkSchools(benchmark::State& state)
{
    Data(); // generated outside the timing
    for (auto _ : state) {
        // Document and walk are made anew each round, so the time covers parsing, walking and
        // freeing both.
        tinyxml2::XMLDocument doc;
        SchoolsWalk walk;
        WalkSchoolsReply(Root(doc, Data().schools), SchoolsReader::Reload, walk);
        benchmark::DoNotOptimize(walk.students.count);
    }
    state.counters["bytes"] = static_cast<double>(Data().schools.size());
}
BENCHMARK(BM_WalkSchools)->Unit(benchmark::kMillisecond);

void BM_WalkExamDetails(benchmark::State& state)
{
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        ExamsWalk walk;
        WalkExamsReply(Root(doc, Data().details), ExamsReader::Details, walk);
        benchmark::DoNotOptimize(walk.effects.size());
    }
    state.counters["bytes"] = static_cast<double>(Data().details.size());
}
BENCHMARK(BM_WalkExamDetails)->Unit(benchmark::kMillisecond);

// The goal: everything already there, merged again.
void BM_MergeIntoExistingDatabase(benchmark::State& state)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    DownloadMergeContext context;
    // This first fill is untimed: it puts the records in place, so that the loop's first merge
    // already finds them.
    Stage(lists);
    MergeStagedRecords(lists, context, true);
    for (auto _ : state) {
        state.PauseTiming();
        // The timer stands still while both replies are parsed, walked and staged again, so only
        // the merge is timed.
        Stage(lists);
        state.ResumeTiming();
        MergeStagedRecords(lists, context, true);
    }
    // Read after the last round. The same replies are merged each time, so counts that grow with
    // the number of rounds mean that records were added twice.
    state.counters["exams"] = lists.Exams.count;
    state.counters["students"] = lists.Students.count;
}
BENCHMARK(BM_MergeIntoExistingDatabase)->Unit(benchmark::kMillisecond);

// No merge precedes the loop, unlike in the benchmark above: the first of the five rounds meets
// lists with nothing but the staged records, the other four also what earlier rounds left. The
// reported time averages over both cases.
void BM_LoginMergeWithFiles(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "zembrik_merge_bench";
    std::filesystem::create_directories(folder);
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    DownloadMergeContext context;
    context.dbDir = folder;
    User user{};
    user.UserID = 1;
    user.Password = u"$hash-of-bench";
    for (auto _ : state) {
        state.PauseTiming();
        Stage(lists);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MergeDownloadedExams(lists, user, context).result);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoginMergeWithFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveMergedDatabase(benchmark::State& state)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Stage(lists);
    MergeStagedRecords(lists, {}, true);
    const auto file = std::filesystem::temp_directory_path() / "zembrik_merge_bench.xml";
    // The lists are merged once, before the loop, so the time is that of saving alone.
    for (auto _ : state) benchmark::DoNotOptimize(SaveDatabaseXml(lists, file, DefaultStoreSecrets(), {}).ok);
    std::filesystem::remove(file);
}
BENCHMARK(BM_SaveMergedDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
