#pragma once
// The PDF options dialog's ticks and enabled states as plain values, the
// run's presets on them, and the options the run reads back.

#include "sheets/sheet_steps.h"

#include <array>

namespace zembrik {

struct PdfOptState {
    bool SinglePP = false, DoublePP = false, HighResCheck = false, NotSessioned = false, EconoMode = false;
    std::array<bool, 6> sessions{}; // FirstSession ... SixthSession
    bool CopyCountEnabled = true, DoublePPEnabled = true, HighResCheckEnabled = true, NotSessionedEnabled = true;
    std::array<bool, 6> sessionsEnabled{true, true, true, true, true, true};
    int copies = 1; // CopyCount, at least 1

    // Radio groups: page layout, and sessions with NotSessioned.
    void TickSinglePP();
    void TickDoublePP();
    void TickSession(int k); // 1 to 6
    void TickNotSessioned();
};

// What the run sets before the dialog shows, for `code` and the run's exam
// (own first; without one the session buttons keep their states).
void ApplyPdfPresets(PdfOptState& state, int code, const Exam* exam);
PdfFormOptions ReadPdfOptions(const PdfOptState& state);

} // namespace zembrik
