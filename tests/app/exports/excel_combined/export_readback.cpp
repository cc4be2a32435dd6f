/*
 * Sets up and reads out for the combined-export tests: a host whose clock, status line, opener and
 * message boxes the test controls, and language tables whose texts say where they come from. The
 * markers go in before the frames are built or exported, so that a caption found in a workbook can
 * be traced back to its form and object. The exports then run on the host the harness hands out
 * and write below its private folder, from which the destructor can copy samples when asked.
 */
#include "export_readback.h"

#include "app/support/report_fixture.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/qt_text.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace zembrik::combined_excel {

CombinedExcelHost ExportHarness::host()
{
    // The host keeps pointers to the harness's opener and dialogs, and its status callback holds
    // the harness itself, so the harness must outlive it and stay where it is. The exam is read at
    // this call: set it first.
    CombinedExcelHost h;
    ExportEnv& env = h.env;
    env.reportFolder = dir.path() / "log";
    env.localTime = [] {
        // Zeroed because strptime need not set fields the format does not name, such as tm_isdst.
        std::tm t{};
        strptime("2026-03-04 05:06:07", "%Y-%m-%d %H:%M:%S", &t);
        return t;
    };
    env.showStatus = [this](const QString& t) { statuses.push_back(t.toStdU16String()); };
    env.exam = exam;
    env.opener = &opener;
    env.dialogs = &dialogs;
    return h;
}

ExportHarness::~ExportHarness()
{
    // The body runs before the members are destroyed, so the private folder is still there to copy
    // from.
    const char* keep = std::getenv("ZEMBRIK_EXPORT_SAMPLES");
    const std::filesystem::path log = dir.path() / "log";
    std::error_code ec;
    // A test that wrote no report has no such folder; with the error code the check then answers
    // false instead of throwing.
    if (keep == nullptr || !std::filesystem::is_directory(log, ec)) return;
    for (const auto& e : std::filesystem::directory_iterator(log, ec))
        std::filesystem::copy_file(e.path(), std::filesystem::path(keep) / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
}

namespace {

// The four-test list's score type, test and whole-exam captions, as static
// texts take them.
std::string YgsCaptionForms()
{
    // Makes 2 forms of 11 objects each. The first caption reads "TYGSFooterFrame.YGS_1_Text.0",
    // the mark NamedBy in the column test looks for.
    std::string xml;
    for (const std::string form : {"TYGSFooterFrame", "TYGSHeaderFrame"}) {
        xml += "<Form><Encoding>utf-8</Encoding><Name>" + form + "</Name><Caption/>";
        std::vector<std::string> objects;
        for (int k = 1; k <= 6; ++k) objects.push_back("YGS_" + std::to_string(k) + "_Text");
        for (int s = 0; s <= 4; ++s) objects.push_back("Sect_" + std::to_string(s) + "_Text");
        for (const std::string& o : objects)
            xml.append("<Object><Name>")
                .append(o)
                .append("</Name><Type>TStaticText</Type><Caption>")
                .append(form)
                .append(".")
                .append(o)
                .append(".0</Caption></Object>");
        xml += "</Form>";
    }
    return xml;
}

} // namespace

void InstallExportMarkers()
{
    // For a look by eye in a real language (the marker checks then fail).
    if (const char* language = std::getenv("ZEMBRIK_EXPORT_LANGUAGE")) {
        // The variable holds a file path; these tables replace the markers altogether.
        std::ifstream in(language, std::ios::binary);
        InstallTextTables(TextsFromXml(std::string(std::istreambuf_iterator<char>(in), {})));
        return;
    }
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 45},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "MessageHdr", 2},
                                               {"NoForm", "BoxTitles", 2},
                                               {"NoForm", "ExportFailureReasons", 6},
                                               {"NoForm", "ErrorConditions", 4},
                                               {"NoForm", "SittingScoreTexts", 1},
                                               {"SelectItemReport", "ListColumn", 30},
                                               {"ShowResultsSectionedFrm", "ListColumn", 43},
                                               {"ShowResultsSectionedCombinedFrm", "ListColumn", 26},
                                               {"ShowResultsSectionedCombinedTYTAYTFrm", "ListColumn", 15},
                                               {"TCombinedExamSummaryHeaderFrame", "ListColumn", 3},
                                               {"ShowTopicResultsFrm", "ListColumn", 10},
                                               {"ShowSubsectResultsFrm", "ListColumn", 10}},
                                              '.');
    std::string withCaptions = xml;
    // The forms must lie inside the root element, hence just before its closing tag. Without that
    // tag rfind gives npos and insert throws.
    withCaptions.insert(withCaptions.rfind("</Language>"), YgsCaptionForms());
    InstallTextTables(TextsFromXml(withCaptions));
}

std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames)
{
    // The pointers lead into the caller's vector, so it must live on and not grow while they are
    // used.
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

std::vector<const FrameModel*> Pointers(const std::vector<PageFrame>& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    // Keeps page order, which the exports and the read-back both walk by.
    for (const PageFrame& f : frames) out.push_back(&f.frame);
    return out;
}

} // namespace zembrik::combined_excel
