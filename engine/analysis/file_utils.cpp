#include "file_utils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace zembrik::engine {

int fileSize(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const auto end = in.tellg();
    return end < 0 ? -1 : static_cast<int>(end);
}

std::string splitPath(const std::string& path, std::string& name, std::string& extension)
{
    if (!fs::exists(path)) return {};
    const fs::path p(path);
    name = p.stem().string();
    extension = p.extension().string();
    return p.parent_path().string();
}

bool createFolder(const std::string& path) { return fs::create_directory(path); }

void moveFile(const std::string& from, const std::string& to)
{
    if (!fs::exists(from)) return;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("moveFile", from, to, ec);
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    fs::remove_all(from);
}

void removeAll(const std::string& path)
{
    if (fs::exists(path)) fs::remove_all(path);
}

bool pathExists(const std::string& path) { return fs::exists(path); }

bool pathExistsUtf8(const std::string& path)
{
    // Paths are UTF-8 on this platform already.
    return fs::exists(fs::path(path));
}

void copyFileIfExists(const std::string& from, const std::string& to)
{
    if (!fs::exists(from)) return;
    fs::copy_file(from, to, fs::copy_options::update_existing);
}

double meanOfList(const std::list<double>& values)
{
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

std::string& timeStampMillis(std::string& out)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[20];
    const size_t n = std::strftime(buffer, sizeof buffer, "%T", &local);
    std::snprintf(buffer + n, sizeof buffer - n, ".%03d", static_cast<int>(millis));
    out = buffer;
    return out;
}

bool pointInPolygon(int n, const double (*points)[2], double x, double y)
{
    int crossings = 0;
    for (int j = 1; j <= n; ++j) {
        const double x0 = points[j - 1][0], y0 = points[j - 1][1];
        const double x1 = points[j % n][0], y1 = points[j % n][1];
        if (y0 == y1) continue;
        if (!(std::min(y0, y1) < y && y <= std::max(y0, y1))) continue;
        if (x > std::max(x0, x1)) continue;
        if (x0 == x1 || x <= (y - y0) * (x1 - x0) / (y1 - y0) + x0) ++crossings;
    }
    return crossings % 2 == 1;
}

} // namespace zembrik::engine
