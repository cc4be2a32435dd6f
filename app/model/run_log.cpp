#include "model/run_log.h"

#include "common/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace zembrik {

namespace {

std::FILE*& Stream()
{
    static std::FILE* stream = nullptr;
    return stream;
}

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string RunLogTimeStamp(std::time_t when)
{
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr) return std::string(24, '?');
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

bool OpenRunLog(const std::filesystem::path& folder)
{
    CloseRunLog();
    // Earlier runs' lines stay; each run starts under a header line of its own.
    // Never through a link planted at its name: the link goes, and the log
    // starts afresh in its place.
    const std::filesystem::path path = folder / kRunLogName;
    int fd = OpenForAppend(path);
    if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0) fd = OpenForAppend(path);
    if (fd < 0) return false;
    // At the end, so that the stream tells whether earlier runs wrote.
    (void)::lseek(fd, 0, SEEK_END);
    Stream() = ::fdopen(fd, "ab");
    if (Stream() == nullptr) {
        ::close(fd);
        return false;
    }
    if (std::ftell(Stream()) > 0) std::fputc('\n', Stream());
    WriteRunLog(kRunLogHeader);
    return true;
}

void WriteRunLog(std::string_view text)
{
    std::FILE* stream = Stream();
    if (stream == nullptr) return;
    std::string line = RunLogTimeStamp(std::time(nullptr));
    line += " : ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

void CloseRunLog()
{
    if (Stream() == nullptr) return;
    std::fclose(Stream());
    Stream() = nullptr;
}

bool RunLogIsOpen() { return Stream() != nullptr; }

} // namespace zembrik
