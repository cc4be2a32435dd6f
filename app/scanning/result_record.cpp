/*
 * Derives the paired paths of a result record from its start time and creates the result file.
 * Both paths of a pair come from one helper with the same time and serial, so they differ only in
 * their heads.
 */
#include "scanning/result_record.h"

#include "common/atomic_file.h"
#include "common/result_record_name.h"

#include <string>

namespace zembrik {
namespace {

constexpr std::string_view kCorrectionHead = "TaramaSonucu_d\xC3\xBCzeltilmeli";

std::filesystem::path Named(const std::filesystem::path& folder, std::string_view head, const std::tm& t,
                            int serial = 1)
{
    const std::string file = ResultRecordFileName(head, t, serial);
    // The bytes are UTF-8 (the correction head holds a "ü"); a plain string would be decoded in
    // the platform's own encoding.
    return folder / std::filesystem::path(std::u8string(file.begin(), file.end()));
}

} // namespace

ResultRecordPaths ResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started)
{
    return {Named(scanFolder, kResultRecordHead, started), Named(scanFolder, kCorrectionHead, started)};
}

ResultRecordPaths NewResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started)
{
    for (int serial = 1;; ++serial) {
        ResultRecordPaths paths{Named(scanFolder, kResultRecordHead, started, serial),
                                Named(scanFolder, kCorrectionHead, started, serial)};
        std::error_code ec, correctionError;
        // One taken name moves both on, so a pair shares its serial. A check that fails counts as
        // free, which ends the loop.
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
