#include "scanning/result_record.h"

#include "common/atomic_file.h"

#include <cstdio>
#include <string>

namespace zembrik {
namespace {

std::filesystem::path Named(const std::filesystem::path& folder, const char* name, const std::tm& t, int serial = 1)
{
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    std::string file = std::string(name) + stamp;
    if (serial > 1) {
        file += '_';
        file.append(std::to_string(serial));
    }
    file += ".txt";
    return folder / std::filesystem::path(std::u8string(file.begin(), file.end()));
}

} // namespace

ResultRecordPaths ResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started)
{
    return {Named(scanFolder, "TaramaSonucu", started), Named(scanFolder, "TaramaSonucu_d\xC3\xBCzeltilmeli", started)};
}

ResultRecordPaths NewResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started)
{
    for (int serial = 1;; ++serial) {
        ResultRecordPaths paths{Named(scanFolder, "TaramaSonucu", started, serial),
                                Named(scanFolder, "TaramaSonucu_d\xC3\xBCzeltilmeli", started, serial)};
        std::error_code ec, correctionError;
        if (!std::filesystem::exists(paths.result, ec) && !std::filesystem::exists(paths.correction, correctionError))
            return paths;
    }
}

bool CreateResultRecord(const ResultRecordPaths& paths)
{
    std::error_code ec;
    if (std::filesystem::exists(paths.result, ec)) return true;
    return WriteWholeFile(paths.result, std::string_view{}).ok;
}

} // namespace zembrik
