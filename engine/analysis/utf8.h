#pragma once
// Small UTF-8 walker. Returned texts live in per-thread buffers, valid until the next call on
// the same thread.

#include <cstdint>

namespace zembrik::engine {

struct Utf8Iterator {
    const char* text = nullptr;
    int codePoint = 0;
    std::uint8_t length = 0; // bytes of the current character
    int start = 0;           // byte index of the current character
    int nextIndex = 0;       // byte index of the next character
    int count = 0;           // characters stepped over
    int byteLength = 0;
    bool fresh = true;
};

int utf8CharLength(unsigned char lead);
int utf8EncodedLength(int codePoint);
// Decodes `n` bytes starting at `text` (n from utf8CharLength).
int utf8DecodeChar(const char* text, int n);

void utf8IterInit(Utf8Iterator& it, const char* text);
void utf8IterInitLength(Utf8Iterator& it, const char* text, int byteLength);
bool utf8IterNext(Utf8Iterator& it);
bool utf8IterPrev(Utf8Iterator& it);
const char* utf8IterCurrent(const Utf8Iterator& it);

int utf8Length(const char* text);
int utf8LengthN(const char* text, int byteLength);
int utf8DecodeFirst(const char* text);
const char* utf8Encode(int codePoint);
const char* utf8EncodeLength(int codePoint, int n);

// Copies at most `capacity` - 1 bytes of `src` into `dst` and terminates it,
// never cutting a UTF-8 character in half.
void copyTextBounded(char* dst, int capacity, const char* src);

} // namespace zembrik::engine
