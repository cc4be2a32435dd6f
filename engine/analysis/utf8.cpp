/*
 * Converts between UTF-8 bytes and code points, walks text character by character in both
 * directions, and copies text into bounded buffers. Forward steps take the length from the lead
 * byte, check it against the bytes left and then decode; counting characters is just such a walk
 * run to its end. Byte patterns of up to six bytes are handled, and zero serves as the failure
 * value for lengths and code points alike. Text results point into per-thread buffers, so the next
 * call of the same function on that thread overwrites them.
 */
#include "analysis/utf8.h"

#include <cstring>

namespace zembrik::engine {

namespace {
// Ten bytes hold the longest sequence, six bytes, and its terminator.
thread_local char currentBuffer[10];
thread_local char encodeBuffer[10];
} // namespace

// Zero covers the terminator, a continuation byte (10xxxxxx) and 0xFE or 0xFF, none of which can
// start a character.
int utf8CharLength(unsigned char lead)
{
    if (lead == 0) return 0;
    if ((lead & 0x80) == 0x00) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    if ((lead & 0xFC) == 0xF8) return 5;
    if ((lead & 0xFE) == 0xFC) return 6;
    return 0;
}

int utf8EncodedLength(int codePoint)
{
    if (codePoint < 0) return 0;
    if (codePoint == 0) return 0;
    if (codePoint < (1 << 7)) return 1;
    if (codePoint < (1 << 11)) return 2;
    if (codePoint < (1 << 16)) return 3;
    if (codePoint < (1 << 21)) return 4;
    if (codePoint < (1 << 26)) return 5;
    return 6;
}

// The caller must have n readable bytes. For C3 A9 with n = 2, the lead gives 3, and 3 * 64 + 0x29
// is 233.
int utf8DecodeChar(const char* text, int n)
{
    if (!text || n <= 0 || text[0] == '\0') return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    if (n == 1) return b[0];
    static const unsigned char masks[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    if (n > 6) return 0;
    unsigned value = b[0] & masks[n];
    for (int i = 1; i < n; ++i) value = value * 64 + (b[i] & 0x3F);
    return static_cast<int>(value);
}

void utf8IterInit(Utf8Iterator& it, const char* text)
{
    utf8IterInitLength(it, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

void utf8IterInitLength(Utf8Iterator& it, const char* text, int byteLength)
{
    it = Utf8Iterator{};
    it.text = text;
    it.byteLength = text && byteLength > 0 ? byteLength : 0;
}

bool utf8IterNext(Utf8Iterator& it)
{
    it.fresh = false;
    if (it.nextIndex >= it.byteLength) {
        // Puts start at the end, so that utf8IterPrev then yields the last character.
        it.start = it.nextIndex;
        return false;
    }
    const char* p = it.text + it.nextIndex;
    const int n = utf8CharLength(static_cast<unsigned char>(*p));
    // A character that claims bytes past the end is as bad as a bad lead byte.
    if (n == 0 || it.nextIndex + n > it.byteLength) return false;
    const int cp = utf8DecodeChar(p, n);
    // A multi-byte sequence that decodes to zero, such as C0 80, also ends the walk.
    if (cp == 0) return false;
    it.start = it.nextIndex;
    it.length = static_cast<std::uint8_t>(n);
    it.codePoint = cp;
    it.nextIndex += n;
    ++it.count;
    return true;
}

bool utf8IterPrev(Utf8Iterator& it)
{
    // Stepping back before any step forward starts from the end of the text.
    if (it.fresh) {
        it.fresh = false;
        it.start = it.nextIndex = it.byteLength;
        it.count = utf8LengthN(it.text, it.byteLength);
    }
    if (it.start <= 0) return false;
    int p = it.start - 1;
    int steps = 1;
    // Backs over continuation bytes to the lead, at most six bytes in all.
    while (p > 0 && steps < 6 && (static_cast<unsigned char>(it.text[p]) & 0xC0) == 0x80) {
        --p;
        ++steps;
    }
    const int n = it.start - p;
    // A following utf8IterNext returns the character just stepped back over.
    it.nextIndex = it.start;
    it.start = p;
    it.length = static_cast<std::uint8_t>(n);
    it.codePoint = utf8DecodeChar(it.text + p, n);
    --it.count;
    return true;
}

const char* utf8IterCurrent(const Utf8Iterator& it)
{
    currentBuffer[0] = '\0';
    if (it.text && it.length > 0 && it.length < sizeof currentBuffer && it.start + it.length <= it.byteLength) {
        std::memcpy(currentBuffer, it.text + it.start, it.length);
        currentBuffer[it.length] = '\0';
    }
    return currentBuffer;
}

// Counts only up to the first zero or malformed character.
int utf8LengthN(const char* text, int byteLength)
{
    if (!text) return 0;
    Utf8Iterator it;
    utf8IterInitLength(it, text, byteLength);
    while (utf8IterNext(it)) {}
    return it.count;
}

int utf8Length(const char* text) { return text ? utf8LengthN(text, static_cast<int>(std::strlen(text))) : 0; }

int utf8DecodeFirst(const char* text)
{
    if (!text) return 0;
    const int n = utf8CharLength(static_cast<unsigned char>(text[0]));
    // Stops at a terminator inside the sequence, so decoding never reads past the text's end.
    for (int i = 1; i < n; ++i)
        if (text[i] == '\0') return 0;
    return utf8DecodeChar(text, n);
}

// n must be at least utf8EncodedLength(codePoint), or leftover high bits spill into the lead byte.
const char* utf8EncodeLength(int codePoint, int n)
{
    encodeBuffer[0] = '\0';
    if (n <= 0 || n > 6 || codePoint < 0) return encodeBuffer;
    unsigned value = static_cast<unsigned>(codePoint);
    if (n == 1) {
        encodeBuffer[0] = static_cast<char>(value);
        encodeBuffer[1] = '\0';
        return encodeBuffer;
    }
    static const unsigned char leads[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Fills from the last byte, six bits each: 0x20AC with n = 3 gives AC, then 82, and the
    // remaining 2 makes the lead E2.
    for (int i = n - 1; i > 0; --i) {
        encodeBuffer[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    encodeBuffer[0] = static_cast<char>(leads[n] | value);
    encodeBuffer[n] = '\0';
    return encodeBuffer;
}

const char* utf8Encode(int codePoint) { return utf8EncodeLength(codePoint, utf8EncodedLength(codePoint)); }

void copyTextBounded(char* dst, int capacity, const char* src)
{
    if (!dst || capacity <= 0) return;
    dst[0] = '\0';
    if (!src) return;
    int n = 0;
    while (src[n] != '\0' && n < capacity - 1) ++n;
    // src[n] is the first byte left out; if it continues a character, that whole character goes.
    // With capacity 4, 61 62 C3 A9 stops at n = 3 and is cut to 2.
    if (src[n] != '\0') {
        // Cut before a character that would not fit whole.
        int cut = n;
        while (cut > 0 && (static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) --cut;
        n = cut;
    }
    std::memcpy(dst, src, static_cast<size_t>(n));
    dst[n] = '\0';
}

} // namespace zembrik::engine
