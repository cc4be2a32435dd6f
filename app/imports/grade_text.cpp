/*
 * Turns grade texts into grade codes and codes back into text. Most readers take a text with a
 * leading digit as a school year and hand the rest to FromWords(); the semicolon reader has its
 * own shorter rule. Numbers pass through Code() last, so a code too large for a byte is reported
 * and not cut.
 */
#include "imports/grade_text.h"

#include "model/number_text.h"
#include "model/ui_text_tables.h"

#include <cstdint>

namespace zembrik {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Blanks and control characters, as the trims of the tables take them.
bool IsTrimmed(char16_t c) { return c <= u' ' || c == 0x7F || c == 0xA0; }

bool FitsByte(std::int64_t code) { return code >= INT8_MIN && code <= INT8_MAX; }

// While `whole` is false the other two fields mean nothing. With `huge` set, `value` lacks some
// digits.
struct Whole {
    bool whole = false;
    bool huge = false;
    std::int64_t value = 0;
};

// The whole text as one integer: an optional sign when allowed, then digits only.
Whole WholeNumber(std::u16string_view text, bool allowSign)
{
    Whole w;
    std::size_t i = 0;
    bool negative = false;
    if (allowSign && i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // An empty text or a lone sign is no number.
    if (i == text.size()) return w;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return w;
        // The value stops growing here, but the loop runs on so that a letter after many digits
        // still makes the text no number.
        if (w.value < 1000000000000LL)
            w.value = w.value * 10 + (text[i] - u'0');
        else
            w.huge = true;
    }
    w.whole = true;
    if (negative) w.value = -w.value;
    return w;
}

GradeRead Code(std::int64_t code, bool huge)
{
    if (huge || !FitsByte(code)) return {0, GradeProblem::OutOfRange};
    return {static_cast<int>(code), GradeProblem::None};
}

// Leaves codes 11 and 16 free for the two preparatory years, which come from words: 8 gives 10, 9
// gives 12, 12 gives 15 and 13 gives 17.
std::int64_t SchoolYearCode(std::int64_t n)
{
    if (n <= 8) return n + 2;
    if (n <= 12) return n + 3;
    return n + 4;
}

// Rules 2 to 5 shared by the tables: the words, else `otherwise`. For the
// university word, `numberLength` cuts the text read after the word's first
// character (npos: to the end).
GradeRead FromWords(std::u16string_view text, const GradeWords& words, int otherwise,
                    std::size_t numberLength = std::u16string_view::npos)
{
    // An empty word would be found in any text, so a word missing from the language file must
    // match nothing.
    auto contains = [&](const std::u16string& word) {
        return !word.empty() && text.find(word) != std::u16string_view::npos;
    };
    // The order counts when one word is part of another: the plain university word is tried last
    // so that it cannot take the longer term's texts.
    if (contains(words.preparatory)) return {11, GradeProblem::None};
    if (contains(words.universityPreparatory)) return {16, GradeProblem::None};
    if (contains(words.university)) {
        const std::size_t at = text.find(words.university);
        // The word is not empty, so at + 1 never passes the end of the text. If the word were "U",
        // "U3" would read 3 and give 19.
        const Whole k = WholeNumber(text.substr(at + 1, numberLength), false);
        if (!k.whole) return {otherwise, GradeProblem::None};
        return Code(k.value + 16, k.huge);
    }
    return {otherwise, GradeProblem::None};
}

} // namespace

GradeWords LoadGradeWords()
{
    return {GetText("NoForm", "ImportExcelColumns", 6), GetText("NoForm", "ImportExcelColumns", 7),
            GetText("NoForm", "ImportExcelColumns", 8)};
}

// The result is a view into the caller's text and lives no longer than that.
std::u16string_view TrimGradeText(std::u16string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

GradeRead GradeFromTableText(std::u16string_view text, const GradeWords& words)
{
    text = TrimGradeText(text);
    if (!text.empty() && IsDigit(text.front())) {
        const Whole n = WholeNumber(text, false);
        if (!n.whole) return {0, GradeProblem::NotWhole};
        // Zero is kept apart because SchoolYearCode() would turn it into 2.
        return Code(n.value == 0 ? 0 : SchoolYearCode(n.value), n.huge);
    }
    return FromWords(text, words, 0);
}

GradeRead GradeFromCourseListText(std::u16string_view text, const GradeWords& words, CourseListForm form)
{
    text = TrimGradeText(text);
    if (text.empty()) return {0, GradeProblem::Empty};
    if (IsDigit(text.front())) {
        const Whole n = WholeNumber(text, false);
        if (!n.whole) return {0, GradeProblem::NotWhole};
        // Only the sheet form keeps 0; a text file falls through and gets 2.
        if (n.value == 0 && form == CourseListForm::Sheet) return {0, GradeProblem::None};
        return Code(SchoolYearCode(n.value), n.huge);
    }
    return FromWords(text, words, 0);
}

GradeRead GradeFromClassName(std::u16string_view name, const GradeWords& words)
{
    if (!name.empty() && IsDigit(name.front())) {
        // "5A", "5-A", "5/A", "5.A", "5 A", "10AB": the year, an optional
        // separator, then the section, which holds no digit.
        std::size_t digits = 0;
        while (digits < name.size() && IsDigit(name[digits])) ++digits;
        std::u16string_view section = name.substr(digits);
        if (!section.empty() &&
            (section.front() == u'-' || section.front() == u'/' || section.front() == u'.' || section.front() == u' '))
            section.remove_prefix(1);
        // A digit after the separator makes the year doubtful, so "5-1" is refused while "10AB"
        // gives year 10 and code 13.
        for (char16_t c : section)
            if (IsDigit(c)) return {0, GradeProblem::NotWhole};
        const Whole n = WholeNumber(name.substr(0, digits), false);
        return Code(SchoolYearCode(n.value), n.huge);
    }
    // The test for length 2 keeps the unsigned subtraction from wrapping round to a huge count.
    // With the word "U", "U12" reads one character, the 1, and gives 17.
    const std::size_t most = name.size() >= 2 ? name.size() - 2 : 0;
    return FromWords(name, words, 1, most);
}

GradeRead GradeFromSemicolonText(std::u16string_view text)
{
    if (text.find(u'H') != std::u16string_view::npos) return {11, GradeProblem::None};
    const std::int64_t n = ParseIntLenient(text);
    // All numbers from 9 on get 3 added here, so 13 gives 16 and not 17 as in the other tables.
    return Code(n <= 8 ? n + 2 : n + 3, false);
}

std::u16string GradeText(int code, const GradeWords& words)
{
    if (code == 11) return words.preparatory;
    if (code == 16) return words.universityPreparatory;
    if (code >= 17 && code <= 20) return words.university + FormatIntU(code - 16);
    // Reverses SchoolYearCode() for codes 3 to 10, as the next line does for 12 to 15. Codes 1 and
    // 2 come out as -1 and 0.
    if (code >= 1 && code <= 10) return FormatIntU(code - 2);
    if (code >= 12 && code <= 15) return FormatIntU(code - 3);
    return FormatIntU(code);
}

} // namespace zembrik
