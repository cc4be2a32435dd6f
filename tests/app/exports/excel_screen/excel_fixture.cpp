#include "excel_fixture.h"

#include "app/support/report_fixture.h"

#include "model/language_file.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace zembrik::test {

std::u16string Mark(const char* form, const char* object, int n)
{
    return Utf8ToUtf16(std::string(form) + "." + object + "." + std::to_string(n));
}

std::shared_ptr<TextTableSet> InstallExcelMarkerTexts()
{
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 44},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "MessageHdr", 4},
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
    path = std::filesystem::temp_directory_path() /
           ("zembrik_excel_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::u16string TextAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* s = std::get_if<std::string>(&v)) return Utf8ToUtf16(*s);
    return {};
}

double NumberAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    ADD_FAILURE() << "no number at " << row << "," << col;
    return -1e300;
}

bool IsMerged(const Worksheet& sheet, int row1, int col1, int row2, int col2)
{
    const CellArea want{row1, col1, row2, col2};
    for (const CellArea& a : sheet.merges())
        if (a == want) return true;
    return false;
}

int SheetIndex(const Workbook& book, std::u16string_view name)
{
    for (std::size_t i = 0; i < book.sheetCount(); ++i)
        if (book.sheet(i).name() == name) return static_cast<int>(i);
    return -1;
}

} // namespace zembrik::test
