#include "model/answer_codes.h"

#include <string_view>

namespace zembrik {

namespace {

// The 29 letters of the Turkish alphabet; a letter's index gives its code.
constexpr std::u16string_view kUpper = u"ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ";
constexpr std::u16string_view kLower = u"abcçdefgğhıijklmnoöprsştuüvyz";
static_assert(kUpper.size() == 29 && kLower.size() == 29);

constexpr int kFirstLetterCode = 31;

} // namespace

int AnswerCharToCode(char16_t c, int choiceType)
{
    const int v = c;
    switch (choiceType) {
    case kChoiceQuestion:
        // ASCII digits only: the engine reads labels byte by byte, and a
        // locale's idea of a digit must not change the code.
        return (c >= u'0' && c <= u'9') ? v - 42 : v - 64;
    case kChoiceNumberDigit:
    case kChoiceBinary:
        return v - 42;
    case kChoiceSet:
        return v - 49;
    case kChoiceSession:
        return v - 24;
    case kChoiceLetter:
        for (std::size_t i = 0; i < kUpper.size(); ++i)
            if (kUpper[i] == c || kLower[i] == c) return kFirstLetterCode + static_cast<int>(i);
        return 0;
    default:
        return 0;
    }
}

ReportColumns ReportColumnWidths(const Exam* exam)
{
    ReportColumns columns;
    int sections = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        ++sections;
        columns.subsectionTotal += s->subsections.count;
    }
    columns.columnCount = sections + columns.subsectionTotal + 2;
    switch (sections) {
    case 1:
        columns.columnWidth = 200;
        break;
    case 2:
        columns.columnWidth = 160;
        break;
    case 3:
        columns.columnWidth = 140;
        break;
    default:
        columns.columnWidth = 130;
        break;
    }
    columns.totalWidth = columns.columnWidth * columns.columnCount;
    return columns;
}

} // namespace zembrik
