/*
 * Lays a read's answers, which cover just the sections first..last, into the question order of the
 * whole exam. Both functions walk the section list with one position in the read and another in
 * the sheet. MergeCameraRead updates a stored sheet in place and keeps what it doesn't write,
 * while SpreadCameraRead builds a new string with '_' in the remaining places.
 */
#include "reading/camera_sheet_merge.h"

#include "scoring/scanner_sheet.h"

#include <algorithm>

namespace zembrik {
namespace {

// Taken from the field's own type, so the bounds below follow its capacity.
constexpr std::size_t kSheetRoom = decltype(Scan::Answers)::capacity;

char16_t ReadAt(const CameraRead& read, std::size_t at) { return at < read.answers.size() ? read.answers[at] : u'_'; }

} // namespace

bool MergeCameraRead(const Exam* exam, Scan* stored, const CameraRead& read, int first, int last,
                     const ReadSections& chosen)
{
    const bool convert = read.booklet != 0 && read.booklet != stored->Set;
    std::u16string text = stored->Answers.str();
    // `pos` counts characters of the read and moves through sections in range, while `offset`
    // counts questions of the whole exam. With sections of 10, 20 and 10 questions, range 2..3 and
    // only section 3 chosen, pos is 20 and offset 30 when section 3 is written.
    std::size_t pos = 0;
    int offset = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (s->SectionID >= first && s->SectionID <= last) {
            const bool writes = ReadWritesSection(exam, first, last, chosen, s->SectionID);
            for (int k = 0; writes && k < s->NumQS; ++k) {
                int target = k;
                // The question goes in as an exam-wide index, but the result is used relative to
                // the section, as `offset` is added again below.
                if (convert) target = MapQuestionToBooklet(exam, s->SectionID, offset + k, read.booklet, stored->Set);
                // A negative place wraps past kSheetRoom and is skipped.
                const int place = offset + target;
                const std::size_t at = static_cast<std::size_t>(place);
                if (at < kSheetRoom) {
                    if (text.size() <= at) text.resize(at + 1, u'_');
                    text[at] = ReadAt(read, pos);
                }
                ++pos;
            }
            // A section in range but not chosen still has its answers in the read, so they are
            // stepped over.
            if (!writes) pos += static_cast<std::size_t>(std::max(0, s->NumQS));
        }
        offset += s->NumQS;
    }
    // Compared before the assignments below, which would make the sheet equal to the read.
    const bool changed = text != stored->Answers.view() || read.bdate != stored->BDate.view() ||
                         read.ecode != stored->ECode.view() || (!convert && stored->Set != read.booklet);
    stored->Answers.assign(text);
    stored->BDate.assign(read.bdate);
    stored->ECode.assign(read.ecode);
    if (!convert) stored->Set = read.booklet;
    return changed;
}

std::u16string SpreadCameraRead(const Exam* exam, const CameraRead& read, int first, int last,
                                const ReadSections& chosen)
{
    std::u16string out;
    std::size_t pos = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        const bool inside = s->SectionID >= first && s->SectionID <= last;
        const bool writes = ReadWritesSection(exam, first, last, chosen, s->SectionID);
        for (int k = 0; k < s->NumQS; ++k) {
            // Consumes a character for sections in range even if they aren't written, which keeps
            // later sections aligned.
            const char16_t answer = inside ? ReadAt(read, pos++) : u'_';
            out.push_back(writes ? answer : u'_');
        }
    }
    if (out.size() > kSheetRoom) out.resize(kSheetRoom);
    return out;
}

bool AllBlank(std::u16string_view answers)
{
    return std::all_of(answers.begin(), answers.end(), [](char16_t c) { return c == u'_'; });
}

} // namespace zembrik
