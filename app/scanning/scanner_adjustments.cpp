/*
 * Keeps three places in step when a reading adjustment changes: the program's values, the scanner
 * engine's values and the settings file. A bar move changes one field in the first two and enables
 * saving; a save writes the file and hands over the full set. Engine calls may be held back, so
 * they carry copies of what they need.
 */
#include "scanning/scanner_adjustments.h"

#include <zembrik/zembrik_web_engine.h>

namespace zembrik {
namespace {

// "(%d)".
std::string Bracketed(int value)
{
    std::string text(1, '(');
    text += std::to_string(value);
    text += ')';
    return text;
}

} // namespace

ScannerAdjustments::ScannerAdjustments(ScannerAdjustmentHost host) : host_(std::move(host))
{
    if (!host_.getEngine) host_.getEngine = [] { return getAdjustmentInfo(); };
    if (!host_.setEngine) host_.setEngine = [](const AdjustmentInfo& a) { setAdjustmentInfo(a); };
}

void ScannerAdjustments::Engine(std::function<void()> call)
{
    if (host_.withEngine)
        host_.withEngine(std::move(call));
    else
        call();
}

void ScannerAdjustments::Change(int position, std::int32_t AdjustmentInfo::*field)
{
    AdjustmentInfo& values = *host_.values;
    // An unchanged position neither enables saving nor reaches the engine.
    if (values.*field == position) return;
    saveEnabled = true;
    values.*field = position;
    // The engine's own values: fields only it changed survive the move.
    Engine([this, position, field] {
        AdjustmentInfo taken = host_.getEngine();
        taken.*field = position;
        host_.setEngine(taken);
    });
}

void ScannerAdjustments::MinimumScannerDeltaChange(int position)
{
    brightnessLabel = Bracketed(position);
    Change(position, &AdjustmentInfo::ScannerBrightRulerPos);
}

void ScannerAdjustments::ScannerKValBarChange(int position) { Change(position, &AdjustmentInfo::ScannerKValue); }

bool ScannerAdjustments::SaveScannerAdjustBtnClick()
{
    // Without a save callback the save counts as written.
    const bool written = !host_.save || host_.save(*host_.values);
    if (written) saveEnabled = false;
    const AdjustmentInfo copy = *host_.values;
    // The engine gets the values even when the file could not be written.
    Engine([this, copy] { host_.setEngine(copy); });
    return written;
}

bool ScannerAdjustments::ResetAdjScannerBtnClick()
{
    // Fields not listed here keep their values. The label is set directly, since no bar handler
    // runs.
    AdjustmentInfo& v = *host_.values;
    v.ScannerBrightRulerPos = 50;
    v.ScannerBrightRulerPosBase = 23;
    v.ScannerDupDifference = 50;
    v.ScannerKValue = 50;
    v.scannerFileK = 85;
    v.OpenEndedKVal = 20;
    brightnessLabel = Bracketed(v.ScannerBrightRulerPos);
    const bool written = SaveScannerAdjustBtnClick();
    const AdjustmentInfo copy = v;
    Engine([this, copy] { host_.setEngine(copy); });
    return written;
}

} // namespace zembrik
