/*
 * Lays the answer text of one scanner read over a student's sheet. The part character becomes a
 * session, the session a range of SectionIDs, and that range a list of fields telling where each
 * section's answers stand in the text. The booklet then comes from the letter or from detection,
 * and answers read in another booklet's order than the sheet's are moved question by question.
 * Range and fields come first, since detection and writing both rest on them.
 */
#include "scoring/scanner_sheet.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"

#include <algorithm>
#include <cmath>

namespace zembrik {

namespace {

constexpr int kSheetPositions = static_cast<int>(decltype(Scan::Answers)::capacity);

// Walks the whole list, so the last of several keys with the same Set wins; null when the set has
// no key.
const AnswerKey* LastKeyOfSet(const Exam* exam, int set)
{
    const AnswerKey* found = nullptr;
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next)
        if (key->Set == set) found = key;
    return found;
}

// The field's character e, blank beyond the field or the text.
char16_t FieldCharacter(std::u16string_view text, std::size_t fieldStart, int width, int e)
{
    // Stops at the field's end even where the text goes on: with width 20, e = 20 would already be
    // the next section's first answer.
    if (e >= width) return u'_';
    const std::size_t at = fieldStart + static_cast<std::size_t>(e);
    if (at >= text.size() || text[at] == u' ' || text[at] == u'\0') return u'_';
    return text[at];
}

} // namespace

bool BlankReadKeepsSheet(const Scan* stored, std::u16string_view readAnswers)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'_'; };
    if (stored == nullptr || !std::all_of(readAnswers.begin(), readAnswers.end(), blank)) return false;
    const std::u16string_view held = stored->Answers.view();
    return !std::all_of(held.begin(), held.end(), blank);
}

int SessionOfPartCharacter(char16_t part)
{
    if (part >= u'1' && part <= u'6') return part - u'0';
    if (part == u'?') return -1;
    return 0;
}

namespace {

// The width table's row of a kind; -1 for the kinds whose sheets give
// every section a field of 20.
int WidthRow(int evaluation)
{
    // Kinds 2 to 7 take rows 0 to 5 and, as 8 has no row, kinds 9 to 11 take rows 6 to 8; the
    // table's row order must match.
    if (evaluation >= 2 && evaluation <= 7) return evaluation - 2;
    if (evaluation >= 9 && evaluation <= 11) return evaluation - 3;
    return -1;
}

} // namespace

int ScannerFieldWidth(int evaluation, int sectionId)
{
    static constexpr int kWidths[][6] = {
        {40, 40, 40, 40, 0, 0}, // 2
        {80, 40, 0, 0, 0, 0},   // 3
        {40, 40, 40, 0, 0, 0},  // 4
        {80, 40, 0, 0, 0, 0},   // 5
        {60, 20, 40, 0, 0, 0},  // 6
        {120, 0, 0, 0, 0, 0},   // 7
        {40, 40, 40, 40, 0, 0}, // 9
        {40, 40, 40, 40, 0, 0}, // 10
        {80, 0, 0, 0, 0, 0},    // 11
    };
    const int row = WidthRow(evaluation);
    if (row < 0) return 20;
    if (sectionId < 1 || sectionId > 6) return 0;
    return kWidths[row][sectionId - 1];
}

void GetSessionSectionRange(const Exam* exam, int session, int groupKey, int& first, int& last)
{
    const int S = exam->sections.count;
    first = 1;
    last = S;
    const SsnInfo* info = FindSession(exam, groupKey);
    if (info == nullptr) return;
    // An explicit list holds first and last SectionID in pairs: session 2 reads slots 2 and 3. A
    // session past the list keeps the whole exam, while 0 and -1 go on to the rule by SsnCnt.
    if (info->Sections[0] > 0 && session >= 1) {
        if (session <= kSessionSectionSlots / 2) {
            first = info->Sections[2 * session - 2];
            last = info->Sections[2 * session - 1];
        }
        return;
    }
    const int L = info->SsnCnt;
    const int d = L == 3 ? 2 : L == 1 ? 3 : L == 2 ? S : 1;
    // Halves round up: 5 sections with SsnCnt 3 give h = 3, so session 1 covers 1 to 3 and session
    // 2 covers 4 to 5. With SsnCnt 1, 6 sections give h = 2 and the pairs 1-2, 3-4 and 5-6.
    const int h = d > 0 ? static_cast<int>(std::lround(static_cast<double>(S) / d)) : 0;
    const int n = session == -1 ? 1 : session;
    if (L == 1) {
        if (n == 1) first = 1, last = 2;
        if (n == 2) first = h + 1, last = h + 2;
        if (n == 3) first = h + 3, last = h + 4;
    } else if (L == 2) {
        if (n >= 1 && n <= 6) first = n, last = n;
    } else if (L == 3) {
        if (n == 1) first = 1, last = h;
        if (n == 2) first = h + 1, last = S;
    }
}

int MapQuestionToBooklet(const Exam* exam, int sectionId, int position, int setRead, int setOfSheet)
{
    int start = 0;
    bool found = false;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (s->SectionID == sectionId) {
            found = true;
            break;
        }
        start += s->NumQS;
    }
    if (!found) start = 0;
    const AnswerKey* source = LastKeyOfSet(exam, setRead);
    const AnswerKey* target = LastKeyOfSet(exam, setOfSheet);
    if (source == nullptr || target == nullptr || !found || position < 0 || position >= kMaxKeyQuestions)
        return position - start;
    // Goes through the question both booklets share: the source key tells which one stands at the
    // read position, the target key where it stands in its own order. Taking off start makes the
    // exam position one within the section.
    return KeyPositionOf(*target, KeyOrderAt(*source, position)) - start;
}

std::vector<PartField> PartFields(const Exam* exam, int first, int last, std::size_t textSize)
{
    std::vector<PartField> fields;
    std::size_t at = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (s->SectionID < first || s->SectionID > last) continue;
        const int width = ScannerFieldWidth(exam->Evaluation, s->SectionID);
        fields.push_back({s, at, width});
        at += static_cast<std::size_t>(width);
    }
    // On a sheet of 20-question fields the part's last section reads on into
    // the fields after it, which no section of the part claims, as far as
    // the sheet delivers.
    if (!fields.empty() && WidthRow(exam->Evaluation) < 0) {
        PartField& f = fields.back();
        // The comparison keeps the unsigned subtraction from wrapping when the text ends before
        // the field. With 100 characters, a field starting at 20 and 45 questions, room is 80 and
        // the width grows from 20 to 45.
        const std::size_t room = textSize > f.start ? textSize - f.start : 0;
        f.width = std::max(f.width, static_cast<int>(std::min<std::size_t>(room, std::max(0, f.section->NumQS))));
    }
    return fields;
}

std::vector<ScannerFieldCut> ScannerFieldCuts(const Exam* exam, char16_t part, int groupKey, std::size_t textSize)
{
    int first = 0;
    int last = 0;
    GetSessionSectionRange(exam, SessionOfPartCharacter(part), groupKey, first, last);
    std::vector<ScannerFieldCut> cuts;
    for (const PartField& f : PartFields(exam, first, last, textSize))
        if (f.section->NumQS > f.width) cuts.push_back({f.section, f.width});
    return cuts;
}

bool ReadWritesSection(const Exam* exam, int first, int last, const ReadSections& chosen, int sectionId)
{
    return sectionId >= first && sectionId <= last && chosen.covers(exam, sectionId);
}

Scan* BuildSheetFromScannerRead(const Exam* exam, Scan* sheet, char16_t bookletLetter, char16_t part, int groupKey,
                                bool keepBooklet, std::u16string_view text, const ReadSections& chosen)
{
    int first = 0;
    int last = 0;
    GetSessionSectionRange(exam, SessionOfPartCharacter(part), groupKey, first, last);
    const std::vector<PartField> fields = PartFields(exam, first, last, text.size());

    int b = 0;
    if (bookletLetter >= u'A' && bookletLetter <= u'D') {
        b = bookletLetter - u'A' + 1;
    } else {
        // Packs the part's answers without gaps, counting from 0 whatever section the part starts
        // with, for a detection limited to the same range.
        Scan packed{};
        int p = 0;
        for (const PartField& f : fields)
            for (int e = 0; e < f.section->NumQS && p < kSheetPositions; ++e, ++p)
                packed.Answers.buf[p] = FieldCharacter(text, f.start, f.width, e);
        b = DetectBookletSetInRange(exam, &packed, first, last);
    }

    if (b > exam->answerKeys.count)
        sheet->Set = 0;
    else if (!keepBooklet)
        sheet->Set = b;
    // Holds only for a kept booklet: a sheet held as 1 and read as B (2) gets its answers in
    // booklet 1's order. With 0 on either side there is no order to convert between.
    const bool convert = sheet->Set != b && sheet->Set != 0 && b != 0;

    int start = 0;
    std::size_t next = 0;
    for (const Section* s = exam->sections.head; s != nullptr; start += s->NumQS, s = s->next) {
        if (next >= fields.size() || fields[next].section != s) continue;
        const PartField& f = fields[next++];
        // The field was already taken by next++, so leaving out an unchosen section does not hand
        // its characters to the next one.
        if (!ReadWritesSection(exam, first, last, chosen, s->SectionID)) continue;
        for (int e = 0; e < s->NumQS; ++e) {
            const int target = convert ? MapQuestionToBooklet(exam, s->SectionID, start + e, b, sheet->Set) : e;
            const int at = start + target;
            if (at >= 0 && at < kSheetPositions) sheet->Answers.buf[at] = FieldCharacter(text, f.start, f.width, e);
        }
    }
    const int total = std::min(start, kSheetPositions);
    for (int p = 0; p < total; ++p)
        if (sheet->Answers.buf[p] == u'\0') sheet->Answers.buf[p] = u'_';
    return sheet;
}

} // namespace zembrik
