/*
 * Loads integer settings from two XML files into one ADJUSTMENT_INFO record that starts from the
 * shared defaults. readFiles runs readFile once per file, and each run matches element names
 * against that file's own key table, so a setting placed in the other file is ignored. Values are
 * gathered in copies and stored together at the end of a run. scannerK_ is derived from
 * ScannerKValue and is recomputed wherever this code may change that field; copyInfo and setInfo
 * pass the whole record out and in.
 */
#include "analysis/adjustment_settings.h"

#include "analysis/xml_values.h"

#include "common/adjustment_defaults.h"

#include <tinyxml2.h>

#include <cstring>
#include <iterator>

namespace zembrik::engine {

namespace {

struct Key {
    const char* name;
    int ADJUSTMENT_INFO::*field;
};

// Names are compared exactly, case included, so each must be spelt as the element in the file.
const Key kScannerKeys[] = {
    {"ScannerBrightRulerPos", &ADJUSTMENT_INFO::ScannerBrightRulerPos},
    {"ScannerBrightRulerPosBase", &ADJUSTMENT_INFO::ScannerBrightRulerPosBase},
    {"ScannerDupDifference", &ADJUSTMENT_INFO::ScannerDupDifference},
    {"ScannerKValue", &ADJUSTMENT_INFO::ScannerKValue},
    {"OpenEndedKVal", &ADJUSTMENT_INFO::OpenEndedKVal},
    {"scannerFileK", &ADJUSTMENT_INFO::scannerFileK},
    {"formsEconoXDelta", &ADJUSTMENT_INFO::formsEconoXDelta},
    {"formsEconoYDelta", &ADJUSTMENT_INFO::formsEconoYDelta},
};

// subsectTreeShowLevelOthers is written there by the program but is not the
// engine's to read.
const Key kProgramKeys[] = {
    {"BrightRulerPos", &ADJUSTMENT_INFO::BrightRulerPos},
    {"BrightRulerPosBase", &ADJUSTMENT_INFO::BrightRulerPosBase},
    {"SuccReadCount", &ADJUSTMENT_INFO::SuccReadCount},
    {"DupDifference", &ADJUSTMENT_INFO::DupDifference},
    {"MinThMultPos", &ADJUSTMENT_INFO::MinThMultPos},
    {"AllowMaxStudentSent", &ADJUSTMENT_INFO::AllowMaxStudentSent},
    {"EmptyStdDevTh", &ADJUSTMENT_INFO::EmptyStdDevTh},
    {"MaxInitialPlotCount", &ADJUSTMENT_INFO::MaxInitialPlotCount},
    {"DebugMode", &ADJUSTMENT_INFO::DebugMode},
    {"AllowPercentageNets", &ADJUSTMENT_INFO::AllowPercentageNets},
    {"UseMySchoolInfo", &ADJUSTMENT_INFO::UseMySchoolInfo},
    {"topicTreeShowLevelStudents", &ADJUSTMENT_INFO::topicTreeShowLevelStudents},
    {"subsectTreeShowLevelStudents", &ADJUSTMENT_INFO::subsectTreeShowLevelStudents},
    {"topicTreeShowLevelOthers", &ADJUSTMENT_INFO::topicTreeShowLevelOthers},
    {"showSubsects", &ADJUSTMENT_INFO::showSubsects},
    {"showStudentOrders", &ADJUSTMENT_INFO::showStudentOrders},
    {"showClassSchoolSuccess", &ADJUSTMENT_INFO::showClassSchoolSuccess},
    {"showGraphics", &ADJUSTMENT_INFO::showGraphics},
    {"showSubjectAnalysis", &ADJUSTMENT_INFO::showSubjectAnalysis},
    {"orderCalcMethod", &ADJUSTMENT_INFO::orderCalcMethod},
};

// The result falls as the setting rises: the default 47 gives 1.34 - 0.47 = 0.87. Dividing by
// 100.0 keeps the fraction that an integer division would drop.
double scannerKOf(int scannerKValue) { return 1.34 - scannerKValue / 100.0; }

} // namespace

ADJUSTMENT_INFO defaultAdjustmentInfo() { return DefaultAdjustments<ADJUSTMENT_INFO>(); }

// Members are initialised in the order the class declares them, so info_ must be declared before
// scannerK_, which is computed from it.
AdjustmentSettings::AdjustmentSettings() : info_(defaultAdjustmentInfo()), scannerK_(scannerKOf(info_.ScannerKValue)) {}

FileResult AdjustmentSettings::readFiles(const std::string& folder)
{
    // Each file stands alone: a missing scanner file must not cost the
    // program's own settings.
    FileResult scanner = readFile(folder + "/ScannerAdjustments.xml", true);
    FileResult program = readFile(folder + "/Adjustments.xml", false);
    // When both files fail, the caller gets the scanner file's result; the program file's failure
    // is then found only through logResult.
    return scanner ? program : scanner;
}

FileResult AdjustmentSettings::readFile(const std::string& path, bool scanner)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError rc = doc.LoadFile(path.c_str());
    // No file is no fault: its settings keep their defaults, without a word.
    if (rc == tinyxml2::XML_ERROR_FILE_NOT_FOUND) return FileResult{true, path, 0, {}};
    if (rc != tinyxml2::XML_SUCCESS) {
        FileResult failed = xmlLoadFailure(path, doc);
        logResult(failed);
        return failed;
    }
    FileResult result{true, path, 0, {}};
    ADJUSTMENT_INFO next = info_;
    std::string imagesDir = imagesDir_;
    // Settings are looked for one level below each top-level element, whatever that element is
    // called. Unknown names are skipped, and when a setting is repeated the last valid number
    // wins.
    for (const tinyxml2::XMLElement* root = doc.FirstChildElement(); root; root = root->NextSiblingElement()) {
        for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* name = e->Name();
            if (scanner && std::strcmp(name, "ScannerImagesDir") == 0) {
                imagesDir = std::string(elementText(e));
                continue;
            }
            const Key* begin = scanner ? std::begin(kScannerKeys) : std::begin(kProgramKeys);
            const Key* end = scanner ? std::end(kScannerKeys) : std::end(kProgramKeys);
            for (const Key* k = begin; k != end; ++k) {
                if (std::strcmp(name, k->name) != 0) continue;
                if (const auto value = parseDecimalInt(elementText(e))) {
                    next.*(k->field) = *value;
                } else {
                    // The file is read; the value keeps what it held.
                    logResult(FileResult::failure(path, e->GetLineNum(), std::string("not a number: ") + name));
                }
                break;
            }
        }
    }
    info_ = next;
    imagesDir_ = imagesDir;
    // Only the scanner table holds ScannerKValue, so reading the program file cannot put scannerK_
    // out of step.
    if (scanner) scannerK_ = scannerKOf(info_.ScannerKValue);
    return result;
}

ADJUSTMENT_INFO* AdjustmentSettings::copyInfo(ADJUSTMENT_INFO* dst) const
{
    // A null dst is handed back as it came, with nothing copied.
    if (dst) *dst = info_;
    return dst;
}

void AdjustmentSettings::setInfo(const ADJUSTMENT_INFO* src)
{
    // A null src changes nothing; otherwise scannerK_ has to follow the ScannerKValue that came
    // with the new record.
    if (!src) return;
    info_ = *src;
    scannerK_ = scannerKOf(info_.ScannerKValue);
}

} // namespace zembrik::engine
