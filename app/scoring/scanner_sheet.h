#pragma once
// Merging one scanner read (the answers of one part of an exam) into a
// student's result sheet, and the session and booklet mappings that the
// reading and sheet-printing code share with it.

#include "model/exam_records.h"
#include "model/read_sections.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace zembrik {

// The session a part character names: ' ' and 'o' the whole exam (0), '1'
// to '6' that session, '?' -1 (no readable mark), anything else 0.
int SessionOfPartCharacter(char16_t part);

// Whether a read whose answers are all blank (' ' or '_') must leave the
// stored sheet as it is: a blank page read for a pupil who has answers is a
// stray sheet, not the pupil's work, and must not blank or remove them.
bool BlankReadKeepsSheet(const Scan* stored, std::u16string_view readAnswers);

// Characters a section's field takes in a read's answer text.
int ScannerFieldWidth(int evaluation, int sectionId);

// The fields of the part's sections (first ... last SectionID) in a read's
// text of `textSize` characters, in exam order: the width table's, except
// that on a sheet of 20-question fields the part's last section reads on
// into the unclaimed fields after it as far as the text goes.
struct PartField {
    const Section* section = nullptr;
    std::size_t start = 0;
    int width = 0;
};
std::vector<PartField> PartFields(const Exam* exam, int first, int last, std::size_t textSize);

// A section of a read's part with more questions than its field on the
// sheet holds: its questions after the first `read` stay blank.
struct ScannerFieldCut {
    const Section* section = nullptr;
    int read = 0;
};
std::vector<ScannerFieldCut> ScannerFieldCuts(const Exam* exam, char16_t part, int groupKey, std::size_t textSize);

// First and last SectionID of session `session` in the session group
// `groupKey`; (1, section count) when the group or session does not say.
void GetSessionSectionRange(const Exam* exam, int session, int groupKey, int& first, int& last);

// The position, within section `sectionId`, of the question that stands at
// whole-exam position `position` of booklet `setRead`, in booklet
// `setOfSheet`'s order. Without a match (or a key) the question stays where
// it was read.
int MapQuestionToBooklet(const Exam* exam, int sectionId, int position, int setRead, int setOfSheet);

// Whether a read of the sections first..last of `exam` writes section
// `sectionId` of the pupil's sheet: inside the part and among the sections
// chosen to be read.
bool ReadWritesSection(const Exam* exam, int first, int last, const ReadSections& chosen, int sectionId);

// Writes the part's answers into `sheet` at their whole-exam positions,
// settling its booklet from the letter ('A'-'D') or by detection; the other
// sections, and those not `chosen`, keep what they held. `keepBooklet` is
// set when the sheet existed before this read. Returns the sheet.
Scan* BuildSheetFromScannerRead(const Exam* exam, Scan* sheet, char16_t bookletLetter, char16_t part, int groupKey,
                                bool keepBooklet, std::u16string_view text, const ReadSections& chosen = {});

} // namespace zembrik
