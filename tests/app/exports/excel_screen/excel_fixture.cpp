/*
 * Prepares what the Excel export tests stand on: marker texts, generated as language XML, parsed
 * and installed as the current tables, and a temporary folder for each holder that lasts as long
 * as the holder does.
 */
#include "excel_fixture.h"

#include "app/support/report_fixture.h"

#include "model/language_file.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace zembrik::test {

std::shared_ptr<TextTableSet> InstallExcelMarkerTexts()
{
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 45},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "MessageHdr", 4},
                                               {"NoForm", "BoxTitles", 2},
                                               {"NoForm", "SittingScoreTexts", 1},
                                               {"ShowResultsSectionedFrm", "ListColumn", 43},
                                               {"ShowSubsectResultsFrm", "ListColumn", 12},
                                               {"ShowTopicResultsFrm", "ListColumn", 12}},
                                              '.');
    std::shared_ptr<TextTableSet> set = TextsFromXml(xml);
    InstallTextTables(set);
    return set;
}

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> serial{0};
    // The process id keeps test programs running side by side apart, and the serial keeps folders
    // within one process apart. A folder left behind under a reused id is emptied by the removal
    // that follows.
    path = std::filesystem::temp_directory_path() /
           ("zembrik_excel_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace zembrik::test
