#pragma once
// The usage statistics: how fast sheets are read, with some adjustments and
// facts about the machine, sent to the web service and kept as
// log/StatsData.xml so that the next run sends them again.
//
// The CPU and OS elements carry the names of the Windows records the
// service knows. On Linux they are filled so: dwActiveProcessorMask is the
// process's CPU affinity mask (its low 32 bits), dwNumberOfProcessors the
// processors /proc/cpuinfo lists, dwProcessorType 8664 on x86-64 and 586 on
// x86 (0 elsewhere), wProcessorLevel the "cpu family" and wProcessorRevision
// "model" << 8 | "stepping" of /proc/cpuinfo; dwMajorVersion,
// dwMinorVersion and dwBuildNumber the three numbers of the kernel release,
// dwPlatformId 2, and szCSDVersion the PRETTY_NAME of /etc/os-release.

#include "model/settings_records.h"
#include "model/store_status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace zembrik {

struct CounterGroup {
    double AverageThreadServiceTime = 0;
    double TotalThreadServiceTime = 0;
    int ThreadCreateCount = 0;
    int LastThreadTime = 0;
    double AverageReadTime = 0;
    double TotalReadTime = 0;
    int ReadCount = 0;
};

// A reading thread started at `now` (ms): the time since the last start
// joins the average; the first start only marks the time.
void CountThreadStart(CounterGroup& counters, long long now);

// Kept by the reading control on the UI thread.
struct ReadingCounters {
    CounterGroup camera;
    CounterGroup scanner;
    // Reset with the others, never written.
    int LastCameraReadTime = 0;
};

struct SystemFacts {
    int dwActiveProcessorMask = 0;
    int dwNumberOfProcessors = 0;
    int dwProcessorType = 0;
    std::uint16_t wProcessorLevel = 0;
    std::uint16_t wProcessorRevision = 0;
    int dwMajorVersion = 0;
    int dwMinorVersion = 0;
    int dwBuildNumber = 0;
    int dwPlatformId = 0;
    std::u16string szCSDVersion;
};

// From the texts of /proc/cpuinfo and /etc/os-release, the machine name of
// uname, the kernel release and the affinity mask.
SystemFacts SystemFactsFrom(std::string_view cpuinfo, std::string_view osRelease, std::string_view machine,
                            std::string_view kernelRelease, std::uint64_t affinityMask);
// This machine's, read once when the main window is made.
SystemFacts ReadSystemFacts();

// Everything the text holds, taken at one moment on the UI thread.
struct StatsSnapshot {
    int UserID = 0;
    // 1, 2 or 3: the successive-reads option selected.
    int ReadOnce = 2;
    std::u16string ZembrikVersion;
    AdjustmentInfo adjustments{};
    ReadingCounters counters;
    SystemFacts system;
};

std::string BuildStatsDataXml(const StatsSnapshot& snapshot);

struct PreparedStats {
    std::string text;
    StoreResult result = StoreResult::success();
};

// UI thread: builds the text from the snapshot, saves it as StatsData.xml in
// the log folder and, once saved, resets `live`.
PreparedStats PrepareStatsData(const StatsSnapshot& snapshot, ReadingCounters& live,
                               const std::filesystem::path& logFolder);

// Sets the counters of the ThreadStats and ScannerThreadStats elements, only
// when the whole file was read; an average that is no number reads as 0, a
// count that is no integer fails the read.
StoreResult ReadThreadStats(ReadingCounters& counters, const std::filesystem::path& path);

// At most one upload at a time. The snapshot, the file and the reset happen
// on the UI thread before the worker starts; the worker only enciphers and
// posts. Until the web client connects a post, a start starts nothing and
// the counters stay.
class StatsUploader {
public:
    // Worker thread: sends the cipher text; any failure is dropped.
    using Post = std::function<void(const std::string& cipherText)>;
    using Encipher = std::function<std::string(const std::string& text)>;
    // Runs a task on the UI thread (queued).
    using RunOnUiThread = std::function<void(std::function<void()>)>;

    StatsUploader(RunOnUiThread runOnUiThread, Encipher encipher = {});
    ~StatsUploader();
    StatsUploader(const StatsUploader&) = delete;
    StatsUploader& operator=(const StatsUploader&) = delete;

    // Connect before the first start; the worker reads it.
    void setPost(Post post) { post_ = std::move(post); }
    bool running() const { return *running_; }

    // UI thread; always 1.
    int StartSendStatsThread(const StatsSnapshot& snapshot, ReadingCounters& counters,
                             const std::filesystem::path& logFolder);

private:
    RunOnUiThread runOnUiThread_;
    Encipher encipher_;
    Post post_;
    // Shared with the end handler, which may run after the uploader is gone.
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
    std::thread worker_;
};

} // namespace zembrik
