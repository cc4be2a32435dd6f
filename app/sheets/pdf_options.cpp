/*
 * Applies the dialog's rules to plain values, with no widget involved. The Tick methods clear the
 * rest of their radio group, the presets build on them, and ReadPdfOptions() turns the final ticks
 * into run options.
 */
#include "sheets/pdf_options.h"

#include "model/exam_records.h"

namespace zembrik {

void PdfOptState::TickSinglePP()
{
    SinglePP = true;
    DoublePP = false;
}

void PdfOptState::TickDoublePP()
{
    DoublePP = true;
    SinglePP = false;
}

// A k outside 1 to 6 leaves the whole group unticked.
void PdfOptState::TickSession(int k)
{
    sessions.fill(false);
    NotSessioned = false;
    if (k >= 1 && k <= 6) sessions[static_cast<std::size_t>(k - 1)] = true;
}

void PdfOptState::TickNotSessioned()
{
    sessions.fill(false);
    NotSessioned = true;
}

void ApplyPdfPresets(PdfOptState& s, int code, const Exam* exam)
{
    s.CopyCountEnabled = false;
    if (exam) {
        int sections = 0;
        for (const Section* section = exam->sections.head; section; section = section->next) ++sections;
        // An exam without a session record counts as layout code 0.
        const int ssnCnt = exam->sessions.head ? exam->sessions.head->SsnCnt : 0;
        const std::bitset<6> on = EnabledSessionButtons(sections, ssnCnt);
        // Starts at 1 because the first session is enabled below, whatever the exam holds.
        for (std::size_t k = 1; k < 6; ++k) s.sessionsEnabled[k] = on.test(k);
    }
    s.sessionsEnabled[0] = true;
    s.HighResCheck = true;
    s.HighResCheckEnabled = false;
    if (IsSchoolModel(code)) {
        s.TickSinglePP();
        s.DoublePPEnabled = false;
        s.TickSession(1);
        s.NotSessionedEnabled = false;
    } else {
        s.DoublePPEnabled = true;
        s.NotSessionedEnabled = true;
    }
}

PdfFormOptions ReadPdfOptions(const PdfOptState& s)
{
    PdfFormOptions options;
    options.doublePP = s.DoublePP;
    options.notSessioned = s.NotSessioned;
    options.econo = s.EconoMode;
    // Should several sessions be ticked, the highest wins; NotSessioned then overrides them all
    // with 0.
    for (int k = 1; k <= 6; ++k)
        if (s.sessions[static_cast<std::size_t>(k - 1)]) options.session = k;
    if (options.notSessioned) options.session = 0;
    return options;
}

} // namespace zembrik
