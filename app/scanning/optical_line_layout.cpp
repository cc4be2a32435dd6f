/*
 * Works out which columns of a catalogue line hold each section's answers, and reads the answers
 * back by that plan. CatalogueLineLayoutOf gives the sections their fields from left to right,
 * then collects what does not fit into a tail. CarriedAnswers walks the same places, so writer and
 * reader agree as long as both use one layout.
 */
#include "scanning/optical_line_layout.h"

#include "model/exam_links.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>

namespace zembrik {
namespace {

// The national kinds' grid holds up to six fields.
constexpr int kGridFields = 6;

// Columns of the fields of one width: six of 20, or the four of 40 of the
// long lines the reader into a selected exam reads that way.
std::size_t UniformFieldsWidth(int width) { return static_cast<std::size_t>(width) * (width > 20 ? 4 : kGridFields); }

} // namespace

CatalogueLineLayout CatalogueLineLayoutOf(const Exam* exam, int first, int last, int fieldWidth)
{
    CatalogueLineLayout layout;
    const bool grid = fieldWidth <= 0 && IsNationalEvaluation(exam->Evaluation);
    const int uniform = fieldWidth > 0 ? fieldWidth : 20;
    std::size_t fieldsWidth = 0;
    if (grid) {
        for (int k = 1; k <= kGridFields; ++k)
            fieldsWidth += static_cast<std::size_t>(ScannerFieldWidth(exam->Evaluation, k));
    } else {
        fieldsWidth = UniformFieldsWidth(uniform);
    }
    layout.fieldsEnd = kOpticalFieldsStart + fieldsWidth;

    std::size_t at = kOpticalFieldsStart;
    int offset = 0;
    // The step runs on `continue` too, so sections outside the range still move the offset on.
    for (const Section* s = exam->sections.head; s != nullptr; offset += std::max(0, s->NumQS), s = s->next) {
        if (s->SectionID < first || s->SectionID > last) continue;
        OpticalSectionPlace place;
        place.section = s;
        place.offset = offset;
        // A section that starts past kMaxKeyQuestions would get a negative count; the clamp makes
        // it 0.
        place.count = std::clamp(std::min(s->NumQS, kMaxKeyQuestions - offset), 0, kMaxKeyQuestions);
        const int width = grid ? ScannerFieldWidth(exam->Evaluation, s->SectionID) : uniform;
        place.start = at;
        // Once the fields are used up there is no room. With six fields of 20, a seventh section
        // starts at 140, the end, and goes wholly to the tail.
        const std::size_t room = layout.fieldsEnd > at ? layout.fieldsEnd - at : 0;
        place.inField = static_cast<int>(
            std::min<std::size_t>({static_cast<std::size_t>(place.count), static_cast<std::size_t>(width), room}));
        at = std::min(layout.fieldsEnd, at + static_cast<std::size_t>(width));
        layout.sections.push_back(place);
    }
    // Fields of one width: the last section reads on into the fields after
    // it, which no section of the line claims.
    if (!grid && !layout.sections.empty()) {
        // Sections of 10 and 30 questions start at 20 and 40. The second first gets 20 places,
        // then all 30, as 100 columns remain up to 140.
        OpticalSectionPlace& lastPlace = layout.sections.back();
        const std::size_t room = layout.fieldsEnd > lastPlace.start ? layout.fieldsEnd - lastPlace.start : 0;
        lastPlace.inField = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(lastPlace.count), room));
    }
    for (OpticalSectionPlace& place : layout.sections) {
        place.tailAt = layout.tailLength;
        layout.tailLength += static_cast<std::size_t>(place.count - place.inField);
    }
    return layout;
}

std::u16string CarriedAnswers(const CatalogueLineLayout& layout, std::u16string_view content)
{
    // A null character in the line is read as a blank, because null in the result means "not
    // carried".
    const auto at = [&](std::size_t i) { return i < content.size() && content[i] != u'\0' ? content[i] : u' '; };
    // Only the exact length proves a tail; otherwise the columns there might be something else.
    const bool tail = layout.tailLength > 0 && content.size() == layout.carryingLength();
    const std::size_t tailStart = layout.fieldsEnd + kOpticalNameColumns;
    std::u16string answers;
    for (const OpticalSectionPlace& place : layout.sections) {
        for (int p = 0; p < place.inField; ++p) answers += at(place.start + static_cast<std::size_t>(p));
        for (int p = place.inField; p < place.count; ++p)
            answers += tail ? at(tailStart + place.tailAt + static_cast<std::size_t>(p - place.inField)) : u'\0';
    }
    return answers;
}

} // namespace zembrik
