/*
 * Turns the contents of XML store files into typed values and reports bad input as StoreReadError.
 * LoadStoreDocument parses the file; the other helpers each take one element of it, with
 * StoreDecipherInt built on StoreDecipher and StoreInt. The cipher is shared between calls, so a
 * reader has to decipher values in the order the key stream expects.
 */
#include "model/store_xml.h"

#include "model/number_text.h"

#include <climits>
#include <fstream>

namespace zembrik {

using tinyxml2::XMLElement;

void LoadStoreDocument(tinyxml2::XMLDocument& doc, const std::filesystem::path& path)
{
    // Opening at the end lets tellg give the file size, so the seek back to 0 below must come
    // before the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw StoreReadError("cannot open " + path.string());
    // One read into a buffer of the file's size: stores reach megabytes, and
    // growing a string byte by byte touches every page several times.
    const std::streamoff size = in.tellg();
    if (size < 0) throw StoreReadError("cannot read " + path.string());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw StoreReadError("cannot read " + path.string());
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS)
        throw StoreReadError(path.string() + " is not well-formed XML: " + doc.ErrorStr());
    if (doc.RootElement() == nullptr) throw StoreReadError(path.string() + " has no document element");
}

// The view points into the document's own memory and must not outlive it. CDATA counts as text,
// but a comment beside the text makes two children and so gives the empty text.
std::string_view StoreValue(const XMLElement* e)
{
    const tinyxml2::XMLNode* child = e->FirstChild();
    if (child == nullptr || child != e->LastChild() || child->ToText() == nullptr) return {};
    const char* v = child->Value();
    return v != nullptr ? std::string_view(v) : std::string_view();
}

void StoreFail(const XMLElement* e, std::string_view what)
{
    throw StoreReadError("line " + std::to_string(e->GetLineNum()) + ", <" + e->Name() + ">: " + std::string(what));
}

int StoreInt(const XMLElement* e, std::string_view text)
{
    std::int64_t v = 0;
    if (!ParseIntStrict(text, v) || v < INT_MIN || v > INT_MAX) StoreFail(e, "not a whole number in range");
    return static_cast<int>(v);
}

int StoreInt(const XMLElement* e) { return StoreInt(e, StoreValue(e)); }

std::u16string StoreDecipher(FieldCipher& cipher, const XMLElement* e)
{
    std::string_view raw = StoreValue(e);
    if (raw.empty()) return {};
    std::optional<std::u16string> plain = cipher.decryptString(raw);
    if (!plain) StoreFail(e, "the enciphered value is broken");
    return std::move(*plain);
}

int StoreDecipherInt(FieldCipher& cipher, const XMLElement* e)
{
    std::u16string text = StoreDecipher(cipher, e);
    std::string narrow;
    for (char16_t c : text) {
        // Without this test the cast would keep just the low byte, and U+0131 (0x31) would pass as
        // the digit 1.
        if (c > 0x7F) StoreFail(e, "the deciphered value is not a number");
        narrow.push_back(static_cast<char>(c));
    }
    return StoreInt(e, narrow);
}

} // namespace zembrik
