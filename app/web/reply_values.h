#pragma once
// Reading the values of a service reply: numbers that must convert, lenient
// numbers of comma lists, and records owned while they are read.

#include <tinyxml2.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zembrik {

// A signed decimal number; throws WebError for anything else (empty too).
int ReplyNumber(std::string_view text, std::string_view element);
// A booklet number: 1 to 4 for A to D, 0 for none given; throws WebError
// for any other value, so that no reply names a booklet the forms lack.
int ReplyBooklet(std::string_view text, std::string_view element);
// The reply's text with the content of every element that holds only
// blanks written as character references: the parser drops such text, yet
// a fill-in answer of three blanks is three blanks.
std::string KeepBlankElementText(std::string_view xml);
// The element's text when it holds only text, else empty.
std::string_view ReplyValue(const tinyxml2::XMLElement& e);
// A signed decimal number, or 0 when the text is none.
int LenientNumber(std::string_view text);
// A decimal number with a point, or 0.0 when the text is none.
double LenientDouble(std::string_view text);

// Comma lists into at most out.size() values; an empty field or a text that
// is no number gives 0, the empty text gives no value. Returns the count.
int ReplyInts(std::span<int> out, std::string_view text);
int ReplyDoubles(std::span<double> out, std::string_view text);

// A record being read: freed with its free routine unless released.
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

} // namespace zembrik
