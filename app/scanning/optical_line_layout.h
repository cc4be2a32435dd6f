#pragma once
// Where a catalogue line of the optical-reader files carries each section's
// answers. From column 20 stand the fields of the sheet: the national
// kinds' grid, else six fields of 20. A section with more questions than
// its field reads on into the fields after it that no section of the line
// claims. What the fields cannot carry (the rest of a longer section, a
// section without a field) follows the two name columns, section after
// section: every field stays where a stand-alone reader puts it, and the
// line's length tells whether it carries that tail.

#include "model/exam_records.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

inline constexpr std::size_t kOpticalFieldsStart = 20;
// First and last name, 14 characters each, after the fields.
inline constexpr std::size_t kOpticalNameColumns = 28;

struct OpticalSectionPlace {
    const Section* section = nullptr;
    // The section's first question in the sheet's answers.
    int offset = 0;
    // Its questions the line has room for (none past the sheet's end).
    int count = 0;
    // The first `inField` of them stand in its field from column `start`,
    // the rest in the tail from `tailAt` on.
    std::size_t start = 0;
    int inField = 0;
    std::size_t tailAt = 0;
};

struct CatalogueLineLayout {
    // The line's sections in exam order.
    std::vector<OpticalSectionPlace> sections;
    // The column after the last field: the names begin here.
    std::size_t fieldsEnd = kOpticalFieldsStart;
    std::size_t tailLength = 0;
    // The length (line end left out) of a line that carries the tail.
    std::size_t carryingLength() const { return fieldsEnd + kOpticalNameColumns + tailLength; }
};

// The layout of a line that carries the sections first ... last (SectionID).
// `fieldWidth` 0: the kind's fields; else fields all of that width (the
// reader into a selected exam: 20, or 40 on long lines).
CatalogueLineLayout CatalogueLineLayoutOf(const Exam* exam, int first, int last, int fieldWidth = 0);

// The answers `content` (a line without its line end) gives for the
// layout's sections, each section's `count` one after the other. A question
// the line does not carry is u'\0' (the tail is read only from a line of
// the carrying length); a blank, or a field position past the line's end,
// is u' '.
std::u16string CarriedAnswers(const CatalogueLineLayout& layout, std::u16string_view content);

} // namespace zembrik
