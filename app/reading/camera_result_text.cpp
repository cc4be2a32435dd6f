/*
 * Splits the engine's text by position and turns its answer part into one flat string.
 * SplitCameraResult works from both ends, because the number and the answers vary in length while
 * the trailer does not. The form code it finds then decides how CameraSheetAnswers and
 * CameraKeyAnswers step through the answer part. Both fall back to the whole answer part when they
 * have no layout for the code, and both cut their result at kMaxCameraAnswers.
 */
#include "reading/camera_result_text.h"

#include "scoring/scanner_sheet.h"

#include <algorithm>
#include <vector>

namespace zembrik {
namespace {

// Fields counted from the end: BDate 8, ECode 14, two letter fields of 14,
// form code 5, part character 1.
constexpr std::size_t kTrailer = 56;

// The answer part's character at `at`, blank past its end.
char16_t AnswerAt(const std::string& part, std::size_t at)
{
    if (at >= part.size()) return u'_';
    // Goes through unsigned char because a plain char may be signed, and a byte above 127 would
    // then widen to a wrong 16-bit value.
    return static_cast<unsigned char>(part[at]);
}

void AppendCut(std::u16string& out, char16_t c)
{
    if (out.size() < static_cast<std::size_t>(kMaxCameraAnswers)) out.push_back(c);
}

std::u16string WholePart(const std::string& part)
{
    std::u16string out;
    for (std::size_t i = 0; i < part.size(); ++i) AppendCut(out, AnswerAt(part, i));
    return out;
}

// Block length of a form code whose blocks serve every section; 0 when the
// code is not one of them.
int FixedBlock(int formCode)
{
    switch (formCode) {
    case 7:
    case 12:
        return 25;
    case 8:
    case 13:
    case 31:
        return 20;
    case 2:
    case 30:
        return 15;
    case 26:
        return 40;
    default:
        return 0;
    }
}

// Block length for form code 27, where the evaluation decides. 0 means there is no block layout,
// which CameraSheetAnswers tests before it relies on the result.
int Evaluation27Block(int evaluation, int sectionId)
{
    switch (evaluation) {
    case 3:
    case 5:
    case 7:
        return 80;
    case 4:
        return 40;
    case 6:
        return ScannerFieldWidth(6, sectionId);
    default:
        return 0;
    }
}

} // namespace

bool SplitCameraResult(std::string_view text, CameraResultFields& out)
{
    out = {};
    if (text.size() < 2) return false;
    const char letter = text[0];
    out.booklet = letter >= 'A' && letter <= 'D' ? letter - 'A' + 1 : 0;
    const int n = text[1] - '0';
    // With n = 5 the text needs at least 2 + 5 + 56 = 63 characters, which leaves an empty answer
    // part. This check keeps the offsets taken from the end below from running under zero.
    if (n < 0 || n > 9 || text.size() < 2 + static_cast<std::size_t>(n) + kTrailer) return false;
    out.numberDigits = std::string(text.substr(2, static_cast<std::size_t>(n)));
    out.numberValid = true;
    for (char c : out.numberDigits) {
        if (c < '0' || c > '9') {
            out.numberValid = false;
            break;
        }
        // At most nine digits arrive here, so the largest value, 999999999, fits a 32-bit int.
        out.number = out.number * 10 + (c - '0');
    }
    // Drops the digits gathered before a bad column: "12?4" would otherwise leave 12.
    if (!out.numberValid) out.number = 0;
    const std::size_t end = text.size();
    out.part = text[end - 1];
    out.formCode = 0;
    // Five binary digits, highest first: "01011" gives 11. Any character other than '1' counts as
    // 0.
    for (std::size_t i = end - 6; i < end - 1; ++i) out.formCode = out.formCode * 2 + (text[i] == '1' ? 1 : 0);
    const std::string_view ecode = text.substr(end - 48, 14);
    const std::string_view bdate = text.substr(end - 56, 8);
    // A leading 'n' here, or 'b' in the birth field below, marks the field as absent, so the
    // string stays empty.
    if (ecode.front() != 'n') out.ecode = std::string(ecode);
    if (bdate.front() != 'b') out.bdate = std::string(bdate);
    out.answerPart = std::string(text.substr(2 + static_cast<std::size_t>(n), end - kTrailer - 2 - n));
    return true;
}

int CameraPartSession(char part, int formCode)
{
    if (part == '0' || part == 'o') return 0;
    // For form code 28 a '5' therefore gives -1, while other codes accept it as 5.
    const int last = formCode == 28 ? 4 : 6;
    if (part >= '1' && part <= '0' + last) return part - '0';
    return -1;
}

std::u16string CameraSheetAnswers(const Exam* exam, const CameraResultFields& fields)
{
    const int code = fields.formCode;
    const bool ranged = code == 1 || code == 29 || code == 28;
    const int fixed = FixedBlock(code);
    const bool byEvaluation = code == 27 && exam != nullptr && Evaluation27Block(exam->Evaluation, 1) > 0;
    if (exam == nullptr || (fixed == 0 && !ranged && !byEvaluation && code != 11)) return WholePart(fields.answerPart);

    int first = 1, last = exam->sections.count;
    if (ranged) GetSessionSectionRange(exam, CameraPartSession(fields.part, code), 1, first, last);
    std::u16string out;
    // Start of the current section's block in the answer part. Sections skipped by the range don't
    // move it, so the first section in range starts at 0.
    std::size_t pos = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (ranged && (s->SectionID < first || s->SectionID > last)) continue;
        int block = fixed;
        if (ranged) block = code == 28 ? 40 : 20;
        if (byEvaluation) block = Evaluation27Block(exam->Evaluation, s->SectionID);
        if (code == 11) block = s->NumQS;
        for (int k = 0; k < s->NumQS; ++k)
            AppendCut(out, AnswerAt(fields.answerPart, pos + static_cast<std::size_t>(k)));
        // Moves by the block, not by the questions taken: with blocks of 25, a section of 20
        // questions reads 0 to 19 and the next one starts at 25. Code 11 has no such gaps, since
        // its block is the question count.
        pos += static_cast<std::size_t>(std::max(block, 0));
    }
    return out;
}

std::u16string CameraKeyAnswers(const CameraResultFields& fields, int evalSelectItem)
{
    struct Row {
        std::size_t start, length;
    };
    std::vector<Row> rows;
    auto even = [&rows](int count, std::size_t length) {
        for (int i = 0; i < count; ++i) rows.push_back({static_cast<std::size_t>(i) * length, length});
    };
    switch (fields.formCode) {
    case 7:
    case 12:
        even(5, 25);
        break;
    case 1:
    case 8:
    case 13:
    case 31:
        even(3, 20);
        break;
    case 29:
        even(6, 20);
        break;
    case 30:
        even(4, 15);
        break;
    case 2:
        even(5, 15);
        break;
    case 28:
        even(4, 40);
        break;
    case 26:
        if (evalSelectItem != 2) return {};
        even(4, 40);
        break;
    case 27:
        switch (evalSelectItem) {
        case 3:
        case 5:
            even(2, 80);
            break;
        case 4:
            even(3, 40);
            break;
        case 6:
            rows = {{0, 60}, {60, 20}, {80, 40}};
            break;
        case 7:
            return WholePart(fields.answerPart);
        default:
            return {};
        }
        break;
    default:
        return WholePart(fields.answerPart);
    }
    // A blank or the end of the text ends the current row only. If the first row of 25 holds three
    // letters, the letter at 25 becomes the fourth answer.
    std::u16string out;
    for (const Row& row : rows)
        for (std::size_t i = 0; i < row.length; ++i) {
            const std::size_t at = row.start + i;
            if (at >= fields.answerPart.size() || fields.answerPart[at] == '_') break;
            AppendCut(out, AnswerAt(fields.answerPart, at));
        }
    return out;
}

int ClampBookletToExam(int booklet, const Exam* exam)
{
    // An exam with two keys turns booklet 3 into 0 and keeps 2. Without an exam the booklet passes
    // unchanged.
    if (exam != nullptr && exam->answerKeys.count < booklet) return 0;
    return booklet;
}

} // namespace zembrik
