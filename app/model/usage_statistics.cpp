/*
 * Gathers reading times and system facts, saves them as XML in the log folder and uploads them
 * enciphered. StartSendStatsThread builds and saves the text on the calling thread through
 * PrepareStatsData, which resets the live counters once the file is written. A worker then
 * enciphers and posts the text, and hands a closure to the UI thread that clears the running flag,
 * so one upload runs at a time. CountThreadStart feeds a counter group, and ReadThreadStats loads
 * both groups back from a saved file.
 */
#include "model/usage_statistics.h"

#include "model/atomic_file.h"
#include "model/cipher_text.h"
#include "model/number_text.h"
#include "model/store_xml.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iterator>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

// A carriage return is cut only at the end, where a line with a Windows ending leaves it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Calls `each(key, value)` for every "key: value" or "key=value" line.
template <class F>
void EachLine(std::string_view text, char separator, F each)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The line is split at its first separator, so later ones stay in the value. Lines without
        // a separator are skipped, and a last line without a newline is still read.
        std::size_t at = line.find(separator);
        if (at != std::string_view::npos) each(Trim(line.substr(0, at)), Trim(line.substr(at + 1)));
    }
}

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of 0. A file that cannot be opened gives an empty text.
std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Fixed(XmlLineWriter& out, std::string_view name, double v) { out.plain(name, 2, FormatFixed(v, 2)); }

// Both groups have the same fields and differ only in their element names. ReadGroup looks for the
// same names, so a renamed element must change in both places.
void WriteGroup(XmlLineWriter& out, const CounterGroup& g, bool scanner)
{
    Fixed(out, scanner ? "AverageScannerThreadServiceTime" : "AverageThreadServiceTime", g.AverageThreadServiceTime);
    Fixed(out, scanner ? "TotalScannerThreadServiceTime" : "TotalThreadServiceTime", g.TotalThreadServiceTime);
    out.integer(scanner ? "ScannerThreadCreateCount" : "ThreadCreateCount", 2, g.ThreadCreateCount);
    out.integer(scanner ? "LastScannerThreadTime" : "LastThreadTime", 2, g.LastThreadTime);
    Fixed(out, scanner ? "AverageScannerReadTime" : "AverageReadTime", g.AverageReadTime);
    Fixed(out, scanner ? "TotalScannerReadTime" : "TotalReadTime", g.TotalReadTime);
    out.integer(scanner ? "ScannerReadCount" : "ReadCount", 2, g.ReadCount);
}

double Lenient(const XMLElement* e)
{
    double v = 0;
    // A value that does not parse counts as 0.0 and raises no error.
    return ParseDoubleStrict(StoreValue(e), v) ? v : 0.0;
}

// Fields whose element is absent keep the value they had in `g`, and unknown elements are skipped.
void ReadGroup(const XMLElement* group, CounterGroup& g, bool scanner)
{
    for (const XMLElement* c = group->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view n = c->Name();
        if (n == (scanner ? "AverageScannerThreadServiceTime" : "AverageThreadServiceTime"))
            g.AverageThreadServiceTime = Lenient(c);
        else if (n == (scanner ? "TotalScannerThreadServiceTime" : "TotalThreadServiceTime"))
            g.TotalThreadServiceTime = Lenient(c);
        else if (n == (scanner ? "ScannerThreadCreateCount" : "ThreadCreateCount"))
            g.ThreadCreateCount = StoreInt(c);
        else if (n == (scanner ? "LastScannerThreadTime" : "LastThreadTime"))
            g.LastThreadTime = StoreInt(c);
        else if (n == (scanner ? "AverageScannerReadTime" : "AverageReadTime"))
            g.AverageReadTime = Lenient(c);
        else if (n == (scanner ? "TotalScannerReadTime" : "TotalReadTime"))
            g.TotalReadTime = Lenient(c);
        else if (n == (scanner ? "ScannerReadCount" : "ReadCount"))
            g.ReadCount = StoreInt(c);
    }
}

} // namespace

// Works only on the texts passed in, so the result does not depend on the machine it runs on;
// ReadSystemFacts collects the real ones.
SystemFacts SystemFactsFrom(std::string_view cpuinfo, std::string_view osRelease, std::string_view machine,
                            std::string_view kernelRelease, std::uint64_t affinityMask)
{
    SystemFacts f;
    // Only the lowest 32 processors fit. The bits are kept as they are, so a mask with all 32 set
    // is stored as -1.
    f.dwActiveProcessorMask = static_cast<int>(static_cast<std::uint32_t>(affinityMask & 0xFFFFFFFFu));
    int family = -1, model = -1, stepping = -1;
    // The text repeats its block for each processor: every "processor" line is counted, while
    // family, model and stepping come from the first block that has them. Keys must match whole,
    // so "model name" is not taken for "model".
    EachLine(cpuinfo, ':', [&](std::string_view key, std::string_view value) {
        if (key == "processor")
            ++f.dwNumberOfProcessors;
        else if (key == "cpu family" && family < 0)
            family = ParseIntLenient(value);
        else if (key == "model" && model < 0)
            model = ParseIntLenient(value);
        else if (key == "stepping" && stepping < 0)
            stepping = ParseIntLenient(value);
    });
    if (family >= 0) f.wProcessorLevel = static_cast<std::uint16_t>(family);
    // The model goes in the high byte and the stepping in the low one: model 158 and stepping 10
    // give 158 * 256 + 10 = 40458.
    if (model >= 0 && stepping >= 0)
        f.wProcessorRevision = static_cast<std::uint16_t>((model << 8) | (stepping & 0xFF));
    // Names such as i386 and i686 all map to 586; any other machine keeps the field's default.
    if (machine == "x86_64")
        f.dwProcessorType = 8664;
    else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86")
        f.dwProcessorType = 586;
    // Reads up to three numbers joined by dots and stops at the first other character:
    // "6.8.0-45-generic" gives 6, 8 and 0. With "5.15" the build number keeps its default.
    int* parts[] = {&f.dwMajorVersion, &f.dwMinorVersion, &f.dwBuildNumber};
    std::string_view rest = kernelRelease;
    for (int* part : parts) {
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 0) break;
        *part = ParseIntLenient(rest.substr(0, digits));
        rest.remove_prefix(digits);
        if (rest.empty() || rest.front() != '.') break;
        rest.remove_prefix(1);
    }
    f.dwPlatformId = 2;
    EachLine(osRelease, '=', [&](std::string_view key, std::string_view value) {
        if (key != "PRETTY_NAME") return;
        // Quotes are removed only as a matching pair, so a value that is a single quote character
        // stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        f.szCSDVersion = Utf8ToUtf16(value);
    });
    return f;
}

SystemFacts ReadSystemFacts()
{
    utsname names{};
    std::string machine, release;
    // If uname fails, both texts stay empty and the fields derived from them keep their defaults.
    if (uname(&names) == 0) {
        machine = names.machine;
        release = names.release;
    }
    std::uint64_t mask = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    // The mask has 64 bits, so the loop stops there to keep the shift in range. If the call fails,
    // the mask stays 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set)) mask |= std::uint64_t{1} << i;
    SystemFacts f = SystemFactsFrom(ReadText("/proc/cpuinfo"), ReadText("/etc/os-release"), machine, release, mask);
    // Covers a cpuinfo that could not be read or has no "processor" lines.
    if (f.dwNumberOfProcessors == 0) f.dwNumberOfProcessors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return f;
}

// Takes all values from the snapshot and none from the live counters, so resetting those later
// cannot change the text.
std::string BuildStatsDataXml(const StatsSnapshot& s)
{
    const AdjustmentInfo& a = s.adjustments;
    XmlLineWriter out;
    out.declaration();
    out.open("StatsData", 0);
    out.open("User", 1);
    out.integer("UserID", 2, s.UserID);
    out.integer("ReadOnce", 2, s.ReadOnce);
    out.text("ZembrikVersion", 2, s.ZembrikVersion);
    out.integer("BrightPos", 2, a.BrightRulerPos);
    out.integer("BrightPosBase", 2, a.BrightRulerPosBase);
    out.integer("ScannerBrightPos", 2, a.ScannerBrightRulerPos);
    out.integer("ScannerKValue", 2, a.ScannerKValue);
    out.integer("OpenEndedKVal", 2, a.OpenEndedKVal);
    out.integer("DupDifference", 2, a.DupDifference);
    out.integer("MinThMultPos", 2, a.MinThMultPos);
    out.integer("AllowMaxStudentSent", 2, a.AllowMaxStudentSent);
    out.close("User", 1);
    out.open("ThreadStats", 1);
    WriteGroup(out, s.counters.camera, false);
    out.close("ThreadStats", 1);
    out.open("ScannerThreadStats", 1);
    WriteGroup(out, s.counters.scanner, true);
    out.close("ScannerThreadStats", 1);
    const SystemFacts& f = s.system;
    out.open("CPU", 1);
    out.integer("dwActiveProcessorMask", 2, f.dwActiveProcessorMask);
    out.integer("dwNumberOfProcessors", 2, f.dwNumberOfProcessors);
    out.integer("dwProcessorType", 2, f.dwProcessorType);
    out.integer("wProcessorLevel", 2, f.wProcessorLevel);
    out.integer("wProcessorRevision", 2, f.wProcessorRevision);
    out.close("CPU", 1);
    out.open("OS", 1);
    out.integer("dwMajorVersion", 2, f.dwMajorVersion);
    out.integer("dwMinorVersion", 2, f.dwMinorVersion);
    out.integer("dwBuildNumber", 2, f.dwBuildNumber);
    out.integer("dwPlatformId", 2, f.dwPlatformId);
    out.text("szCSDVersion", 2, f.szCSDVersion);
    out.close("OS", 1);
    out.close("StatsData", 0);
    return out.take();
}

PreparedStats PrepareStatsData(const StatsSnapshot& snapshot, ReadingCounters& live,
                               const std::filesystem::path& logFolder)
{
    PreparedStats p;
    p.text = BuildStatsDataXml(snapshot);
    p.result = WriteFileAtomically(logFolder / "StatsData.xml", p.text);
    // The reset waits for the file: when the write fails, the counts stay and go into the next
    // attempt.
    if (p.result) live = ReadingCounters{};
    return p;
}

StoreResult ReadThreadStats(ReadingCounters& counters, const std::filesystem::path& path)
{
    // Works on a copy, so a document that fails halfway leaves the caller's counters untouched.
    // Starting from the current values lets missing elements keep theirs.
    ReadingCounters read = counters;
    try {
        tinyxml2::XMLDocument doc;
        LoadStoreDocument(doc, path);
        for (const XMLElement* c = doc.RootElement()->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            std::string_view n = c->Name();
            if (n == "ThreadStats")
                ReadGroup(c, read.camera, false);
            else if (n == "ScannerThreadStats")
                ReadGroup(c, read.scanner, true);
        }
    } catch (const std::exception& e) {
        return StoreResult::failure(e.what());
    }
    counters = read;
    return StoreResult::success();
}

StatsUploader::StatsUploader(RunOnUiThread runOnUiThread, Encipher encipher)
    : runOnUiThread_(std::move(runOnUiThread)), encipher_(std::move(encipher))
{
    // Without an encipher function from the caller, the text is converted to UTF-16 and goes
    // through EncryptText.
    if (!encipher_) encipher_ = [](const std::string& text) { return EncryptText(Utf8ToUtf16(text)); };
}

StatsUploader::~StatsUploader()
{
    // The worker uses members of this object, so it must end before they are destroyed. The
    // destructor therefore waits for a running post.
    if (worker_.joinable()) worker_.join();
}

int StatsUploader::StartSendStatsThread(const StatsSnapshot& snapshot, ReadingCounters& counters,
                                        const std::filesystem::path& logFolder)
{
    // While an upload runs, or when there is nothing to post with, the call does nothing and
    // leaves the counters alone. The return value is 1 on every path, so it does not tell whether
    // an upload began.
    if (*running_ || !post_) return 1;
    // A finished worker is still joinable until joined, and assigning a new thread over a joinable
    // one ends the program.
    if (worker_.joinable()) worker_.join();
    PreparedStats prepared = PrepareStatsData(snapshot, counters, logFolder);
    *running_ = true;
    // The counters were reset with the snapshot: readings made while the
    // post runs count in the next one.
    auto end = [running = running_] { *running = false; };
    worker_ = std::thread([this, end, text = std::move(prepared.text), ok = bool(prepared.result)] {
        // When the file could not be written nothing is sent, but the thread still runs so that
        // the flag is cleared in the same way.
        if (ok) {
            try {
                std::string cipherText = encipher_(text);
                if (!cipherText.empty()) post_(cipherText);
            } catch (...) {
                // An upload that fails is dropped; the counters are reset all the same.
            }
        }
        // Reached after a failure too; otherwise the flag would stay set and block every later
        // upload. `end` holds its own copy of the running_ pointer and does not go through this
        // object.
        runOnUiThread_(end);
    });
    return 1;
}

// Measures the time from one start to the next, so the first start only sets the mark. Starts at
// 100, 130 and 190 give a count of 2, a total of 90 and an average of 45.
void CountThreadStart(CounterGroup& c, long long now)
{
    if (c.LastThreadTime > 0) {
        ++c.ThreadCreateCount;
        c.TotalThreadServiceTime += static_cast<double>(now - c.LastThreadTime);
        c.AverageThreadServiceTime = c.TotalThreadServiceTime / c.ThreadCreateCount;
    }
    c.LastThreadTime = static_cast<int>(now);
}

} // namespace zembrik
