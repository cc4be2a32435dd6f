#pragma once
// The line-by-line XML text of the stores: one element per line, one tab per
// level, values between their tags with "&", "<" and ">" escaped. UTF-8
// without a byte-order mark, line feeds only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembrik {

class XmlLineWriter {
public:
    // Going past `maxBytes` throws std::length_error.
    explicit XmlLineWriter(std::size_t maxBytes = SIZE_MAX) : maxBytes_(maxBytes) {}

    void declaration();
    void open(std::string_view name, int depth);
    void close(std::string_view name, int depth);
    void text(std::string_view name, int depth, std::u16string_view value);
    // Already UTF-8 and free of markup (numbers, Base64).
    void plain(std::string_view name, int depth, std::string_view value);
    void integer(std::string_view name, int depth, std::int64_t value);
    void unsignedInteger(std::string_view name, int depth, std::uint64_t value);
    void real(std::string_view name, int depth, double value);

    std::size_t size() const { return out_.size(); }
    // Drops everything after `size` (a part that failed half-way).
    void truncate(std::size_t size) { out_.resize(size); }
    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void indent(int depth);
    void startTag(std::string_view name);
    void endTag(std::string_view name);
    void checkSize() const;

    std::string out_;
    std::size_t maxBytes_;
};

// What a stored text becomes in the file for a character XML 1.0 cannot
// carry (the other C0 controls, U+FFFE, U+FFFF). One character for one, so
// that texts read by position (answers) keep their positions.
inline constexpr char16_t kXmlReplacementChar = 0xFFFD;

// The text as the file can hold it: every character XML 1.0 cannot carry
// replaced by kXmlReplacementChar.
std::u16string XmlSafeText(std::u16string_view value);

// Appends XmlSafeText(value) as UTF-8 with "&", "<" and ">" written as
// entities, a carriage return as a character reference, and a text of
// blanks only wholly as character references, so that it reads back as it
// was written.
void AppendEscapedUtf8(std::string& out, std::u16string_view value);

} // namespace zembrik
