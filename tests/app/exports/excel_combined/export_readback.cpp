#include "export_readback.h"

#include "app/support/report_fixture.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/qt_text.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace zembrik::combined_excel {

CombinedExcelHost ExportHarness::host()
{
    CombinedExcelHost h;
    h.outputFolder = dir.path() / "log";
    h.localTime.tm_year = 2026 - 1900;
    h.localTime.tm_mon = 2;
    h.localTime.tm_mday = 4;
    h.localTime.tm_hour = 5;
    h.localTime.tm_min = 6;
    h.localTime.tm_sec = 7;
    h.showStatus = [this](const std::u16string& t) { statuses.push_back(t); };
    h.sectionName = sectionName;
    h.examSections = examSections;
    h.opener = &opener;
    h.dialogs = &dialogs;
    return h;
}

ExportHarness::~ExportHarness()
{
    const char* keep = std::getenv("ZEMBRIK_EXPORT_SAMPLES");
    const std::filesystem::path log = dir.path() / "log";
    std::error_code ec;
    if (keep == nullptr || !std::filesystem::is_directory(log, ec)) return;
    for (const auto& e : std::filesystem::directory_iterator(log, ec))
        std::filesystem::copy_file(e.path(), std::filesystem::path(keep) / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
}

Readback::Readback(const std::filesystem::path& path)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    EXPECT_TRUE(opened.error.empty()) << opened.error;
    reader_ = std::move(opened.reader);
}

std::u16string Readback::text(int sheet, int row, int col)
{
    const ReadCell c = cell(sheet, row, col);
    EXPECT_NE(c.kind, ReadCell::Kind::Number) << "(" << row << ", " << col << ") holds a number";
    return c.text;
}

double Readback::number(int sheet, int row, int col)
{
    const ReadCell c = cell(sheet, row, col);
    return c.kind == ReadCell::Kind::Number ? c.number : std::numeric_limits<double>::quiet_NaN();
}

void InstallExportMarkers()
{
    // For a look by eye in a real language (the marker checks then fail).
    if (const char* language = std::getenv("ZEMBRIK_EXPORT_LANGUAGE")) {
        std::ifstream in(language, std::ios::binary);
        InstallTextTables(TextsFromXml(std::string(std::istreambuf_iterator<char>(in), {})));
        return;
    }
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 44},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "MessageHdr", 2},
                                               {"NoForm", "ErrorConditions", 4},
                                               {"SelectItemReport", "ListColumn", 30},
                                               {"ShowResultsSectionedFrm", "ListColumn", 43},
                                               {"ShowResultsSectionedCombinedFrm", "ListColumn", 26},
                                               {"ShowResultsSectionedCombinedTYTAYTFrm", "ListColumn", 15},
                                               {"TCombinedExamSummaryHeaderFrame", "ListColumn", 3},
                                               {"ShowTopicResultsFrm", "ListColumn", 10},
                                               {"ShowSubsectResultsFrm", "ListColumn", 10}},
                                              '.');
    InstallTextTables(TextsFromXml(xml));
}

std::u16string ExportMarker(const char* form, const char* object, int n)
{
    return Utf8ToUtf16(std::string(form) + "." + object + "." + std::to_string(n));
}

std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

std::vector<const FrameModel*> Pointers(const std::vector<PageFrame>& frames)
{
    std::vector<const FrameModel*> out;
    for (const PageFrame& f : frames) out.push_back(&f.frame);
    return out;
}

bool MergedAs(const Worksheet& sheet, int r1, int c1, int r2, int c2)
{
    for (const CellArea& a : sheet.merges())
        if (a == CellArea{r1, c1, r2, c2}) return true;
    return false;
}

} // namespace zembrik::combined_excel
