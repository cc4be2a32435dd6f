/*
 * Chooses the card types to try for a key sheet and writes a confirmed read into the editor's key
 * fields. KeyCapture keeps the part lengths between calls, so a key in several parts has to be
 * applied in ascending order, starting with part 1.
 */
#include "reading/key_capture.h"

#include <vector>

namespace zembrik {

std::vector<int> KeyFormTypes(int evalSelectItem)
{
    if (evalSelectItem == 2) return {52, 33, 32};
    if (evalSelectItem >= 3 && evalSelectItem <= 7) return {59};
    return {52, 32, 15, 67, 48, 42, 46, 16, 40, 41, 36, 54, 27, 47, 10, 26, 21, 24, 19, 17, 29, 23, 30, 66, 31};
}

int KnownCardCode(const std::vector<int>& candidates) { return candidates.size() == 1 ? candidates.front() : -1; }

bool KeyCapture::Apply(const CameraRead& read, AnswerKeyFields& fields)
{
    std::u16string compact;
    // Blanks are dropped, so the letters close up and lose their original positions.
    for (char16_t c : read.answers)
        if (c != u'_') compact.push_back(c);
    if (compact.size() > kMaxKeyLetters) compact.resize(kMaxKeyLetters);
    if (read.booklet > 1 && !fields.NoRelExists()) fields.SelectNoRelExists();
    const int booklet = read.booklet >= 1 && read.booklet <= 4 ? read.booklet : 1;
    const char16_t p = read.part;
    if (p == u'1') {
        fields.SetKeyText(booklet, compact);
        partLengths[0] = static_cast<int>(fields.KeyText(booklet).size());
        return true;
    }
    if (p >= u'2' && p <= u'6') {
        const std::size_t n = static_cast<std::size_t>(p - u'0');
        // A part is accepted only after its predecessor added letters. Appending resets that
        // predecessor's length to 0, so reading part 2 twice in a row doesn't append it twice.
        if (partLengths[n - 2] < 1) return false;
        std::u16string text = fields.KeyText(booklet) + compact;
        if (text.size() > kMaxKeyLetters) text.resize(kMaxKeyLetters);
        fields.SetKeyText(booklet, text);
        partLengths[n - 2] = 0;
        partLengths[n - 1] = static_cast<int>(compact.size());
        return true;
    }
    // Any other part character means a key on a single sheet, which replaces the booklet's text.
    fields.SetKeyText(booklet, compact);
    return true;
}

} // namespace zembrik
