/*
 * Turns choice labels into value codes and alphabet positions into UTF-8 letters; both walk the
 * same alphabet string, so its order fixes the letter codes.
 */
#include "analysis/letter_codes.h"

#include "analysis/engine_records.h"
#include "analysis/utf8.h"

#include <cstring>

namespace zembrik::engine {

// The literal breaks after Ç because a hex escape takes in every hex digit that follows: \x87
// joined to DEF would be read as one number.
const char* const kLetterAlphabet = "ABC\xC3\x87"
                                    "DEFG\xC4\x9E"
                                    "HI\xC4\xB0"
                                    "JKLMNO\xC3\x96"
                                    "PRS\xC5\x9E"
                                    "TU\xC3\x9C"
                                    "VYZ";

// The same character codes differently by type: '1' gives 7 for a question or number, 0 for a set
// and 25 for a session; the letter Ç, at index 3, gives 34.
int choiceValueCode(const char* label, int choiceType)
{
    const int c = label ? static_cast<signed char>(label[0]) : 0;
    switch (choiceType) {
    case CHOICE_TYPE_QUESTION:
        return (c >= '0' && c <= '9') ? c - 42 : c - 64;
    case CHOICE_TYPE_NUMBER:
    case CHOICE_TYPE_BINARY:
        return c - 42;
    case CHOICE_TYPE_SET:
        return c - 49;
    case CHOICE_TYPE_SESSION:
        return c - 24;
    case CHOICE_TYPE_LETTER: {
        if (!label) return 0;
        Utf8Iterator it;
        utf8IterInit(it, kLetterAlphabet);
        int index = 0;
        while (utf8IterNext(it)) {
            if (std::strcmp(utf8IterCurrent(it), label) == 0) return 31 + index;
            ++index;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// A null `dst` only measures the letter.
int alphabetLetterAt(char* dst, int index)
{
    Utf8Iterator it;
    utf8IterInit(it, kLetterAlphabet);
    int position = 0;
    int length = 0;
    while (utf8IterNext(it)) {
        length = it.length;
        if (position == index) {
            if (dst) {
                std::memcpy(dst, it.text + it.start, it.length);
                dst[it.length] = '\0';
            }
            return length;
        }
        ++position;
    }
    return length;
}

} // namespace zembrik::engine
