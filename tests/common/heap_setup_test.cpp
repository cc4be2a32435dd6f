#include "common/heap_setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The VmFlags of the mapping that holds `address`, as /proc/self/smaps gives them.
std::string FlagsAt(std::uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line + ' ';
    }
    return {};
}

std::uintptr_t HeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

TEST(HeapSetup, TheHeapTopTakesHugePagesOnlyWhileAStoreLoads)
{
    if (!zembrik::HeapSetUpApplies()) GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    std::uintptr_t probe = 0;
    {
        const zembrik::LargeStoreLoad load;
        // Well inside the free room the set-up leaves at the top.
        probe = HeapEnd() - (std::uintptr_t{64} << 20);
        EXPECT_NE(FlagsAt(probe).find(" hg "), std::string::npos) << FlagsAt(probe);
    }
    // A report built after the load faults in ordinary pages there.
    const std::string after = FlagsAt(probe);
    EXPECT_EQ(after.find(" hg "), std::string::npos) << after;
    EXPECT_NE(after.find(" nh "), std::string::npos) << after;
}

// A page of a large roll frees gigabytes at once; given back to the system,
// the next build faults every page of it in again. The blocks are only
// address space: malloc touches a header page of each.
TEST(HeapSetup, MoreThanTwoGibibytesFreedAtOnceStayWithTheProcess)
{
    if (!zembrik::HeapSetUpApplies()) GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
    zembrik::PrepareHeapForLargeStores();
    // Under the 32 MiB above which blocks are mapped apart from the heap.
    constexpr std::size_t kBlock = std::size_t{30} << 20;
    constexpr std::size_t kBlocks = 80; // 2.3 GiB
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) break;
        blocks.push_back(block);
    }
    if (blocks.size() < kBlocks) {
        for (void* b : blocks) std::free(b);
        GTEST_SKIP() << "this machine lends no 2.3 GiB of address space";
    }
    const std::uintptr_t grown = HeapEnd();
    // From the top down, so that each freed block joins the heap's free top.
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) std::free(*b);
    EXPECT_EQ(HeapEnd(), grown);
}

// The set-up changes the allocator of the whole process and advises the
// main heap's top: only the main thread, the window's, may run it.
TEST(HeapSetupDeathTest, AStoreLoadOffTheMainThreadStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(zembrik::OnMainThread());
    bool worker = true;
    std::thread([&worker] { worker = zembrik::OnMainThread(); }).join();
    EXPECT_FALSE(worker);
    EXPECT_DEATH(std::thread([] { const zembrik::LargeStoreLoad load; }).join(), "only on the main thread");
    EXPECT_DEATH(std::thread([] { zembrik::PrepareHeapForLargeStores(); }).join(), "only on the main thread");
}

} // namespace
