// Topics.xml at login: 20 trees of 2,000 nodes each read into fresh trees
// that replace the live ones (goal: under 100 ms), and their save at close.
// Each load takes about 60 MB of fresh records; the heap is prepared as the
// program prepares it (huge pages, memory kept), since on a virtual machine
// 4 KiB page faults otherwise cost several times the reading. Run with
// ZEMBRIK_PLAIN_HEAP=1 to see the load on the default heap.

#include "model/list_registry.h"
#include "model/store_xml.h"
#include "model/topic_store.h"

#include "bench/program_heap.h"

#include "datagen/topic_trees.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace zembrik;

constexpr int kTrees = 20;
constexpr int kNodes = 2000;

std::filesystem::path WriteTrees(ListRegistry& r)
{
    for (int t = 0; t < kTrees; ++t)
        AppendTopicTree(r,
                        datagen::RandomTopicTree(2026 + static_cast<unsigned>(t), t + 2, kTopicLevels, kNodes, false));
    auto path =
        std::filesystem::temp_directory_path() / ("zembrik_topics_bench_" + std::to_string(::getpid()) + ".xml");
    if (!SaveTopicsXml(r, path)) std::abort();
    return path;
}

void BM_LoadTopicsXml(benchmark::State& state)
{
    ListRegistry source;
    const auto path = WriteTrees(source);
    ListRegistry r;
    for (auto _ : state) {
        if (!LoadTopicsXml(r, path, {}).result) state.SkipWithError("not read");
        benchmark::DoNotOptimize(r.TopicTrees.head);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadTopicsXml)->Unit(benchmark::kMillisecond);

// The parts of a load: the XML document alone, and the trees built from it.
void BM_ParseTopicsDocument(benchmark::State& state)
{
    ListRegistry source;
    const auto path = WriteTrees(source);
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        LoadStoreDocument(doc, path);
        benchmark::DoNotOptimize(doc.RootElement());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ParseTopicsDocument)->Unit(benchmark::kMillisecond);

void BM_SaveTopicsXml(benchmark::State& state)
{
    ListRegistry r;
    const auto path = WriteTrees(r);
    for (auto _ : state)
        if (!SaveTopicsXml(r, path)) state.SkipWithError("not written");
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveTopicsXml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    zembrik::bench::PrepareProgramHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
