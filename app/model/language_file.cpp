/*
 * A language file passes through four stages: its raw bytes are read, converted to UTF-8, parsed
 * as XML, and walked from Language to Form to Object to build one text table per named object.
 * Each stage reports failure through its result, and the new set is handed out only at the end, so
 * a half-read file does not replace anything. Installing the set is a separate last step, which
 * lets a caller parse without changing the texts in use.
 */
#include "model/language_file.h"

#include "common/ascii_case.h"

#include <iconv.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

std::optional<std::string> Iconv(std::string_view bytes, const std::string& from, std::string& error)
{
    // iconv_open reports failure as the value -1 cast to iconv_t, not as null, hence the integer
    // comparison below.
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (reinterpret_cast<std::intptr_t>(cd) == -1) {
        error = "unknown encoding \"" + from + "\"";
        return std::nullopt;
    }
    std::string out;
    // The size is a first guess: a code page byte can need three bytes in UTF-8, so the loop
    // doubles the buffer when iconv reports E2BIG.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        // The target pointer is worked out afresh on each round, because a resize may have moved
        // the buffer. The in and inLeft values carry on where iconv stopped, so no input is
        // converted twice.
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Errors other than a full buffer end here, both an invalid sequence and one cut off at
        // the end of the input. The descriptor is still closed before the function returns.
        ok = false;
        break;
    }
    iconv_close(cd);
    if (!ok) {
        error = "the bytes are not valid " + from;
        return std::nullopt;
    }
    out.resize(used);
    return out;
}

// The encoding named in the declaration, or empty.
std::string DeclaredEncoding(std::string_view bytes)
{
    // This compares single bytes, so it sees a declaration only in an ASCII-compatible encoding;
    // UTF-16 has to be recognised before this is called.
    if (bytes.substr(0, 5) != "<?xml") return {};
    std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = bytes.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    // The closing quote must be of the same kind as the opening one: encoding='windows-1254' gives
    // windows-1254.
    std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(at + 1, close - at - 1));
}

// The element's text when it holds text only, else the empty text.
std::string_view Value(const XMLElement* e)
{
    const tinyxml2::XMLNode* child = e->FirstChild();
    // One text node must be the only child. Markup or a comment inside splits the content into
    // several nodes and gives the empty text. The view points into the XML document and must not
    // outlive it.
    if (child == nullptr || child != e->LastChild() || child->ToText() == nullptr) return {};
    const char* v = child->Value();
    return v != nullptr ? std::string_view(v) : std::string_view();
}

bool Is(const XMLElement* e, std::string_view name) { return name == e->Name(); }

struct FormValues {
    std::string encoding;
    std::string name;
    std::string caption;
};

// Builds a table from one Object element and the form values read so far. Gives null for an object
// without a name, after freeing the table already made.
TextTable* ReadObject(const XMLElement* object, const FormValues& form)
{
    TextTable* table = NewTextTable();
    table->Encoding.setUtf8(form.encoding);
    table->FormName.setUtf8(form.name);
    table->FormCaption.setUtf8(form.caption);
    for (const XMLElement* c = object->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "Name"))
            table->ObjectName.setUtf8(Value(c));
        else if (Is(c, "Type"))
            table->Type.setUtf8(Value(c));
        else if (Is(c, "Hint"))
            table->Hint.setUtf8(Value(c));
        else if (Is(c, "Caption")) {
            // Each Caption adds an entry, so a list's captions keep their file order, whereas a
            // repeated Name, Type or Hint overwrites the one before.
            TextEntry* entry = NewTextEntry();
            entry->Text.setUtf8(Value(c));
            AppendTextEntry(table, entry);
        }
    }
    if (table->ObjectName.empty()) {
        FreeTextTable(table);
        return nullptr;
    }
    return table;
}

} // namespace

std::string CleanLanguageCode(std::u16string_view code)
{
    // Upper case is not folded: "EN" gives "tr", not "en". The casts lose nothing, since both
    // units are known to be a to z.
    if (code.size() == 2 && code[0] >= u'a' && code[0] <= u'z' && code[1] >= u'a' && code[1] <= u'z')
        return {static_cast<char>(code[0]), static_cast<char>(code[1])};
    return "tr";
}

std::filesystem::path LanguageFilePath(const std::filesystem::path& dbFolder, std::u16string_view code)
{
    return dbFolder / ("Language_" + CleanLanguageCode(code) + ".xml");
}

std::optional<LanguageChoice> ChooseLanguageFile(const std::filesystem::path& dbFolder, std::u16string_view code)
{
    std::error_code ec;
    std::filesystem::path path = LanguageFilePath(dbFolder, code);
    // The error_code form makes an unreadable folder count as a missing file instead of throwing.
    // The code returned is the cleaned one, so it agrees with the file chosen.
    if (std::filesystem::is_regular_file(path, ec)) return LanguageChoice{path, CleanLanguageCode(code)};
    path = LanguageFilePath(dbFolder, u"tr");
    if (std::filesystem::is_regular_file(path, ec)) return LanguageChoice{path, "tr"};
    return std::nullopt;
}

std::optional<std::string> LanguageBytesToUtf8(std::string_view bytes, std::string& error)
{
    auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    // Byte-order marks are tried first and cut off, so they cannot end up as a character in the
    // text. They also overrule whatever the declaration says.
    if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (starts("\xFF\xFE")) return Iconv(bytes.substr(2), "UTF-16LE", error);
    if (starts("\xFE\xFF")) return Iconv(bytes.substr(2), "UTF-16BE", error);
    // UTF-16 without a mark shows itself by the zero bytes around "<?". The explicit length 4 is
    // needed because a plain literal would end at its first zero.
    if (starts(std::string_view("<\0?\0", 4))) return Iconv(bytes, "UTF-16LE", error);
    if (starts(std::string_view("\0<\0?", 4))) return Iconv(bytes, "UTF-16BE", error);
    std::string declared = DeclaredEncoding(bytes);
    // Without a declared encoding the bytes count as UTF-8, the XML default, and go through as
    // they are.
    if (declared.empty() || AsciiEqualsIgnoreCase(declared, "utf-8") || AsciiEqualsIgnoreCase(declared, "utf8"))
        return std::string(bytes);
    return Iconv(bytes, declared, error);
}

StoreResult ParseLanguageText(std::string_view bytes, std::shared_ptr<TextTableSet>& out)
{
    std::string error;
    std::optional<std::string> utf8 = LanguageBytesToUtf8(bytes, error);
    if (!utf8) return StoreResult::failure(error);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(utf8->data(), utf8->size()) != tinyxml2::XML_SUCCESS)
        return StoreResult::failure(std::string("not well-formed XML: ") + doc.ErrorStr());
    const XMLElement* root = doc.RootElement();
    if (root == nullptr) return StoreResult::failure("no document element");

    auto set = std::make_shared<TextTableSet>();
    FormValues form;
    for (const XMLElement* lang = root->FirstChildElement("Language"); lang != nullptr;
         lang = lang->NextSiblingElement("Language")) {
        for (const XMLElement* f = lang->FirstChildElement("Form"); f != nullptr; f = f->NextSiblingElement("Form")) {
            for (const XMLElement* c = f->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
                // Objects copy the form values at the moment they are met, so a form's Encoding,
                // Name and Caption must stand before its Object elements.
                if (Is(c, "Encoding"))
                    form.encoding = Value(c);
                else if (Is(c, "Name"))
                    form.name = Value(c);
                else if (Is(c, "Caption"))
                    form.caption = Value(c);
                else if (Is(c, "Object")) {
                    if (TextTable* table = ReadObject(c, form)) set->AppendTextTable(table);
                }
            }
        }
    }
    // The caller's pointer changes only here, after the whole document has been walked.
    out = std::move(set);
    return StoreResult::success();
}

StoreResult ParseLanguageFile(const std::filesystem::path& path, std::shared_ptr<TextTableSet>& out)
{
    // Binary mode keeps line-end translation from altering bytes, which would break UTF-16 text.
    std::ifstream in(path, std::ios::binary);
    if (!in) return StoreResult::failure("cannot open " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return StoreResult::failure("cannot read " + path.string());
    return ParseLanguageText(bytes, out);
}

StoreResult LoadLanguageFile(const std::filesystem::path& path)
{
    std::shared_ptr<TextTableSet> set;
    StoreResult result = ParseLanguageFile(path, set);
    // The set is moved, so this function keeps no share in it once it is installed.
    if (result) InstallTextTables(std::move(set));
    return result;
}

} // namespace zembrik
