#include "common/heap_setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

} // namespace
