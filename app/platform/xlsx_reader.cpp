// .xlsx reading: the small parts through tinyxml2, sheet XML streamed
// through expat, so that a large sheet never becomes a document tree.

#include "model/utf.h"
#include "platform/spreadsheet_formats.h"
#include "platform/xlsx_package.h"

#include <expat.h>
#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zembrik {

namespace {

// Relationship types are long URIs whose front part differs between the transitional and strict
// forms of the format, so only the end is compared. The leading slash makes the whole last segment
// match.
constexpr std::string_view kRelsOfficeDocument = "/officeDocument";
constexpr std::string_view kRelsWorksheet = "/worksheet";
constexpr std::string_view kRelsSharedStrings = "/sharedStrings";
constexpr std::string_view kRelsStyles = "/styles";

// Cuts a namespace prefix, so "x:row" and "row" are handled alike. The view points into the
// caller's string.
std::string_view LocalName(const char* name)
{
    std::string_view n(name);
    auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

const char* Attribute(const tinyxml2::XMLElement* e, std::string_view local)
{
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        if (LocalName(a->Name()) == local) return a->Value();
    }
    return nullptr;
}

// The relationship id attribute, whatever prefix its namespace got.
const char* RelationshipId(const tinyxml2::XMLElement* e)
{
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::string_view n(a->Name());
        // A plain id is passed over: an unprefixed attribute belongs to no namespace, so it cannot
        // be the relationship id.
        if (n != "id" && LocalName(a->Name()) == "id") return a->Value();
    }
    return nullptr;
}

// A null parent simply yields no calls, so the result of Child can be passed on without a test.
template <typename F>
void ForChildren(const tinyxml2::XMLNode* parent, std::string_view local, F f)
{
    for (const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (LocalName(e->Name()) == local) f(e);
    }
}

const tinyxml2::XMLElement* Child(const tinyxml2::XMLNode* parent, std::string_view local)
{
    for (const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (LocalName(e->Name()) == local) return e;
    }
    return nullptr;
}

// The whole string must be a number: "12 ", "+5", "" and values that overflow a long all give
// nullopt. A minus sign is accepted, so a caller that needs a positive value has to check for it.
std::optional<long> ParseLong(std::string_view s)
{
    long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Built-in number formats that show dates or times.
bool IsBuiltInDateFormat(long id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Whether a format code shows a date or time: a d, m, y, h or s outside
// quotes, brackets and escapes.
bool IsDateFormatCode(std::string_view code)
{
    // Skips what is not a code letter and stops at the first date letter. "yyyy-mm-dd" is a date
    // at its first y; "[Red]0.00" skips the bracket and finds none; in 0.0" days" the d is quoted,
    // so the format stays a number.
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The next character is a literal, a width or a fill, not a code letter, so "_d" does
            // not make a date.
            ++i;
        } else if (c == '[') {
            auto close = code.find(']', i);
            if (close == std::string_view::npos) return false;
            std::string_view inside = code.substr(i + 1, close - i - 1);
            // [h], [mm], [ss] are elapsed times; colours and conditions are not.
            if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' || inside[0] == 'M' ||
                                    inside[0] == 's' || inside[0] == 'S')) {
                return true;
            }
            i = close;
        } else if (std::strchr("dDmMyYhHsS", c)) {
            return true;
        }
    }
    return false;
}

struct Relationship {
    std::string type;
    std::string target; // resolved; empty when outside the package
};

class XmlPart {
public:
    // Empty on success.
    std::string load(const XlsxPackage& package, const std::string& part)
    {
        std::string bytes;
        if (std::string error = package.read(part, bytes, kMaxSpreadsheetTreePartBytes); !error.empty()) return error;
        if (doc_.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
            return part + ", line " + std::to_string(doc_.ErrorLineNum()) + ": damaged (" + doc_.ErrorName() + ")";
        }
        return {};
    }
    // Points into doc_, so it is valid only while this XmlPart lives.
    const tinyxml2::XMLElement* root() const { return doc_.RootElement(); }

private:
    // Entities are decoded and whitespace is not collapsed, because runs of spaces in a shared
    // string belong to the cell text.
    tinyxml2::XMLDocument doc_{true, tinyxml2::PRESERVE_WHITESPACE};
};

// For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels".
std::string RelsPartOf(const std::string& part)
{
    auto slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// An empty part stands for the package itself. A part without a relationships file is normal: out
// is left as it was and no error is returned.
std::string ReadRelationships(const XlsxPackage& package, const std::string& part,
                              std::unordered_map<std::string, Relationship>& out)
{
    const std::string relsPart = part.empty() ? "_rels/.rels" : RelsPartOf(part);
    if (!package.has(relsPart)) return {};
    XmlPart rels;
    if (std::string error = rels.load(package, relsPart); !error.empty()) return error;
    ForChildren(rels.root(), "Relationship", [&](const tinyxml2::XMLElement* e) {
        const char* id = e->Attribute("Id");
        const char* type = e->Attribute("Type");
        const char* target = e->Attribute("Target");
        const char* mode = e->Attribute("TargetMode");
        // External targets lie outside the zip, so resolving them as part names would be wrong.
        if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
        out[id] = Relationship{type, ResolvePartTarget(part, target)};
    });
    return {};
}

// All the text of an <si> or <is>: plain, or its rich runs joined; the
// phonetic runs are not part of the shown text.
void CollectText(const tinyxml2::XMLElement* e, std::string& out)
{
    // Appends to out, so the caller clears it. Runs are entered by recursion; an rPh element
    // matches neither name, which is how phonetic text drops out.
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::string_view name = LocalName(c->Name());
        if (name == "t") {
            if (const char* t = c->GetText()) out += t;
        } else if (name == "r") {
            CollectText(c, out);
        }
    }
}

// ---- sheet streaming ----

struct StoredCell {
    ReadCell::Kind kind = ReadCell::Kind::Empty;
    bool shared = false;    // text from the shared strings, else from the sheet's own
    std::uint32_t text = 0; // index into those texts
    double number = 0;
};

struct SheetData {
    // Set before parsing starts, so a failed sheet is not parsed again; error then holds the
    // answer for later calls.
    bool opened = false;
    std::string error;
    SheetExtent extent;
    std::unordered_map<std::uint64_t, StoredCell> cells;
    std::vector<std::u16string> texts;
};

// Columns go up to 16384, which fits the low 16 bits, so no two cells within the limits share a
// key: row 12, column 28 gives 12 * 65536 + 28 = 786460.
std::uint64_t Key(int row, int col) { return static_cast<std::uint64_t>(row) << 16 | static_cast<std::uint32_t>(col); }

// "AB12" -> (12, 28); false when malformed or beyond the limits.
bool ParseAddress(std::string_view ref, int& row, int& col)
{
    std::size_t i = 0;
    long c = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // Letters are base 26 digits from 1 to 26: in "AB", A gives 1, then B gives 1 * 26 + 2 =
        // 28. The OR with 0x20 folds capitals to lower case. The last valid column, XFD, is 24 *
        // 676 + 6 * 26 + 4 = 16384; testing inside the loop keeps a long run of letters from
        // overflowing.
        c = c * 26 + ((ref[i] | 0x20) - 'a' + 1);
        if (c > 16384) return false;
        ++i;
    }
    if (i == 0 || i == ref.size() || i + 8 < ref.size()) return false;
    auto r = ParseLong(ref.substr(i));
    if (!r || *r < 1 || *r > 1048576) return false;
    // row and col are written only once the whole address has passed, so a failure leaves the
    // caller's values alone.
    row = static_cast<int>(*r);
    col = static_cast<int>(c);
    return true;
}

// Turns sheet XML into entries of a SheetData without holding the document. feed pushes bytes into
// expat, which calls the static handlers; start and end track the open cell in a few flags, and
// finishCell stores it when its c element closes. The two vectors are held by reference, so shared
// strings and styles must be loaded first and outlive the stream.
class SheetStream {
public:
    SheetStream(SheetData& data, const std::vector<std::u16string>& shared, const std::vector<bool>& dateStyles,
                std::string part)
        : data_(data), shared_(shared), dateStyles_(dateStyles), part_(std::move(part))
    {
        parser_ = XML_ParserCreate(nullptr);
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &SheetStream::onStart, &SheetStream::onEnd);
        XML_SetCharacterDataHandler(parser_, &SheetStream::onText);
        XML_SetStartDoctypeDeclHandler(parser_, &SheetStream::onDoctype);
    }
    ~SheetStream() { XML_ParserFree(parser_); }
    SheetStream(const SheetStream&) = delete;
    SheetStream& operator=(const SheetStream&) = delete;

    bool feed(const char* bytes, std::size_t size, bool last)
    {
        if (!error_.empty()) return false;
        // A handler that calls fail stops the parser, so XML_Parse reports an error too; testing
        // error_ afterwards keeps the handler's message instead of replacing it with expat's
        // general one.
        if (XML_Parse(parser_, bytes, static_cast<int>(size), last) == XML_STATUS_ERROR && error_.empty()) {
            fail(std::string("damaged (") + XML_ErrorString(XML_GetErrorCode(parser_)) + ")");
        }
        return error_.empty();
    }
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& why)
    {
        if (!error_.empty()) return;
        error_ = part_ + ", line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " + why;
        XML_StopParser(parser_, XML_FALSE);
    }

    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // Entities can only be declared inside a document type declaration, so refusing it keeps
        // declared entities out of the sheet.
        static_cast<SheetStream*>(self)->fail("damaged (a document type declaration)");
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<SheetStream*>(self)->start(LocalName(name), attributes);
    }
    static void onEnd(void* self, const XML_Char* name) { static_cast<SheetStream*>(self)->end(LocalName(name)); }
    static void onText(void* self, const XML_Char* text, int length)
    {
        auto* s = static_cast<SheetStream*>(self);
        // expat may split one text into several calls, so the pieces are appended. Text outside v
        // and inline t elements, such as a formula, arrives with collecting_ off and is dropped.
        if (s->collecting_) {
            if (s->text_.size() + static_cast<std::size_t>(length) > kMaxTextBytes) {
                s->fail("damaged (a cell text is too long)");
                return;
            }
            s->text_.append(text, static_cast<std::size_t>(length));
        }
    }

    static constexpr std::size_t kMaxTextBytes = 1u << 20;

    void start(std::string_view name, const XML_Char** attributes)
    {
        if (name == "row") {
            // The r attribute is optional: a row without it follows the last one. The test after
            // the loop is for that case, as the row implied after 1048576 would be 1048577.
            int row = lastRow_ + 1;
            for (int i = 0; attributes[i]; i += 2) {
                if (LocalName(attributes[i]) == "r") {
                    auto r = ParseLong(attributes[i + 1]);
                    if (!r || *r < 1 || *r > 1048576) return fail("a row number beyond the sheet's limits");
                    row = static_cast<int>(*r);
                }
            }
            if (row > 1048576) return fail("a row number beyond the sheet's limits");
            lastRow_ = row;
            lastCol_ = 0;
        } else if (name == "c") {
            inCell_ = true;
            type_.clear();
            style_ = 0;
            text_.clear();
            hasValue_ = false;
            // Defaults for a cell without an address: the current row and the column after the
            // last cell, so a bare c after C5 becomes D5. The max covers a cell met before any
            // row, where lastRow_ is still 0.
            row_ = std::max(lastRow_, 1);
            col_ = lastCol_ + 1;
            for (int i = 0; attributes[i]; i += 2) {
                std::string_view a = LocalName(attributes[i]);
                if (a == "r") {
                    if (!ParseAddress(attributes[i + 1], row_, col_)) {
                        return fail("a cell address beyond the sheet's limits");
                    }
                } else if (a == "t") {
                    type_ = attributes[i + 1];
                } else if (a == "s") {
                    style_ = ParseLong(attributes[i + 1]).value_or(0);
                }
            }
            if (col_ > 16384) return fail("a cell address beyond the sheet's limits");
            // An explicit address also moves the position, so later cells and rows without r count
            // on from it.
            lastRow_ = row_;
            lastCol_ = col_;
        } else if (inCell_ && name == "v") {
            collecting_ = true;
            // Set by the element and not by its text, so an empty v in a "str" cell is still
            // stored, as empty text.
            hasValue_ = true;
        } else if (inCell_ && name == "is") {
            inInline_ = true;
            hasValue_ = true;
        } else if (inInline_ && name == "rPh") {
            inPhonetic_ = true;
        } else if (inInline_ && !inPhonetic_ && name == "t") {
            collecting_ = true;
        }
    }

    void end(std::string_view name)
    {
        if (name == "v" || name == "t") {
            collecting_ = false;
        } else if (name == "rPh") {
            inPhonetic_ = false;
        } else if (name == "is") {
            inInline_ = false;
        } else if (name == "c" && inCell_) {
            inCell_ = false;
            finishCell();
        }
    }

    void finishCell()
    {
        if (!hasValue_) return; // a formula without a cached value, or only a style
        StoredCell cell;
        if (type_ == "s") {
            auto index = ParseLong(text_);
            // The range is settled here because cell() later indexes shared_ with the stored value
            // and does no test of its own.
            if (!index || *index < 0 || static_cast<std::size_t>(*index) >= shared_.size()) {
                return fail("damaged (a shared string index out of range)");
            }
            cell.kind = ReadCell::Kind::Text;
            cell.shared = true;
            cell.text = static_cast<std::uint32_t>(*index);
        } else if (type_ == "str" || type_ == "inlineStr") {
            cell.kind = ReadCell::Kind::Text;
            cell.text = static_cast<std::uint32_t>(data_.texts.size());
            data_.texts.push_back(DecodeXlsxEscapes(Utf8ToUtf16(text_)));
        } else if (type_.empty() || type_ == "n") {
            std::string_view v = text_;
            while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t')) v.remove_suffix(1);
            // A number cell with a blank v counts as having no value and is not stored.
            if (v.empty()) return;
            if (!v.empty() && v.front() == '+') v.remove_prefix(1);
            double d = 0;
            // std::from_chars takes no leading plus, hence the strip above, and ignores the
            // locale, so the decimal mark is a point everywhere. The pointer test refuses
            // leftovers: "1,5" stops at the comma and fails.
            auto r = std::from_chars(v.data(), v.data() + v.size(), d);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return fail("damaged (a number cannot be read)");
            // style_ is 0 when the cell names none, so an unstyled cell takes the flag of format
            // 0. Without a styles part dateStyles_ is empty and no number counts as a date.
            bool date = style_ >= 0 && static_cast<std::size_t>(style_) < dateStyles_.size() && dateStyles_[style_];
            cell.kind = date ? ReadCell::Kind::Other : ReadCell::Kind::Number;
            cell.number = d;
        } else { // "b", "e", "d" and any unknown type
            cell.kind = ReadCell::Kind::Other;
        }
        if (data_.cells.size() >= kMaxSpreadsheetCells) return fail("too many cells");
        // A second cell with the same address replaces the first. The extent grows only here, so
        // cells that carry just a style do not widen the sheet.
        data_.cells[Key(row_, col_)] = cell;
        data_.extent.rows = std::max(data_.extent.rows, row_);
        data_.extent.cols = std::max(data_.extent.cols, col_);
    }

    SheetData& data_;
    const std::vector<std::u16string>& shared_;
    const std::vector<bool>& dateStyles_;
    std::string part_;
    XML_Parser parser_;
    std::string error_;

    int lastRow_ = 0;
    int lastCol_ = 0;
    int row_ = 0;
    int col_ = 0;
    bool inCell_ = false;
    bool inInline_ = false;
    bool inPhonetic_ = false;
    bool collecting_ = false;
    bool hasValue_ = false;
    std::string type_;
    long style_ = 0;
    std::string text_;
};

// ---- the workbook ----

class XlsxReader final : public SpreadsheetReader {
public:
    XlsxReader(std::string bytes, std::string name) : bytes_(std::move(bytes)), name_(std::move(name)) {}

    // Has to succeed before the other methods are of use: it fills sheets_, shared_ and
    // dateStyles_ but leaves the sheet XML to openSheet.
    std::string load();

    int sheetCount() const override { return static_cast<int>(sheets_.size()); }
    std::u16string sheetName(int index) const override
    {
        return valid(index) ? sheets_[static_cast<std::size_t>(index)].name : std::u16string();
    }
    int activeSheet() const override { return active_; }
    std::string openSheet(int index) override;
    SheetExtent extent(int sheet) override
    {
        if (!valid(sheet)) return {};
        // Parses the sheet on first use. The error is not passed on here; a failed sheet gives the
        // default extent.
        openSheet(sheet);
        return sheets_[static_cast<std::size_t>(sheet)].data.extent;
    }
    ReadCell cell(int sheet, int row, int col) override;

private:
    struct Sheet {
        std::u16string name;
        std::string part;
        SheetData data;
    };

    bool valid(int index) const { return index >= 0 && index < sheetCount(); }
    std::string readSharedStrings(const std::string& part);
    std::string readStyles(const std::string& part);

    // package_ reads these bytes through a view, so bytes_ must stay declared before it, to be
    // destroyed after it, and must not change once load has run.
    std::string bytes_;
    std::string name_;
    XlsxPackage package_;
    std::vector<Sheet> sheets_;
    int active_ = 0;
    std::vector<std::u16string> shared_;
    std::vector<bool> dateStyles_; // per cell format index
};

std::string XlsxReader::load()
{
    if (std::string error = package_.open(bytes_); !error.empty()) return error;

    std::unordered_map<std::string, Relationship> packageRels;
    if (std::string error = ReadRelationships(package_, "", packageRels); !error.empty()) return error;
    std::string workbookPart;
    for (const auto& [id, rel] : packageRels) {
        if (EndsWith(rel.type, kRelsOfficeDocument) && !rel.target.empty()) workbookPart = rel.target;
    }
    if (workbookPart.empty() && package_.has("xl/workbook.xml")) workbookPart = "xl/workbook.xml";
    if (workbookPart.empty() || !package_.has(workbookPart)) return "not a workbook (no workbook part)";

    std::unordered_map<std::string, Relationship> rels;
    if (std::string error = ReadRelationships(package_, workbookPart, rels); !error.empty()) return error;
    // Strings and styles are loaded up front because parsing a sheet checks its indexes against
    // them. A part that is absent is skipped; without shared strings, a cell that refers to one
    // then fails in finishCell.
    for (const auto& [id, rel] : rels) {
        if (rel.target.empty() || !package_.has(rel.target)) continue;
        if (EndsWith(rel.type, kRelsSharedStrings)) {
            if (std::string error = readSharedStrings(rel.target); !error.empty()) return error;
        } else if (EndsWith(rel.type, kRelsStyles)) {
            if (std::string error = readStyles(rel.target); !error.empty()) return error;
        }
    }

    XmlPart workbook;
    if (std::string error = workbook.load(package_, workbookPart); !error.empty()) return error;
    if (!workbook.root() || LocalName(workbook.root()->Name()) != "workbook") {
        return workbookPart + ": not a workbook";
    }
    long activeTab = 0;
    if (const auto* view = Child(Child(workbook.root(), "bookViews"), "workbookView")) {
        if (const char* tab = Attribute(view, "activeTab")) activeTab = ParseLong(tab).value_or(0);
    }
    long position = 0;
    ForChildren(Child(workbook.root(), "sheets"), "sheet", [&](const tinyxml2::XMLElement* e) {
        // Counts each sheet element, even those skipped below, because activeTab counts them too.
        // With a worksheet, a chart sheet and a worksheet, and activeTab 2, the last has position
        // 2 but index 1 in sheets_, so active_ becomes 1. When the active tab is a chart sheet,
        // active_ stays 0.
        const long here = position++;
        const char* name = Attribute(e, "name");
        const char* id = RelationshipId(e);
        if (!name || !id) return;
        auto rel = rels.find(id);
        // Chart sheets and dialog sheets hold no cells.
        if (rel == rels.end() || !EndsWith(rel->second.type, kRelsWorksheet) || rel->second.target.empty()) return;
        if (here == activeTab) active_ = static_cast<int>(sheets_.size());
        sheets_.push_back(Sheet{Utf8ToUtf16(name), rel->second.target, {}});
    });
    if (sheets_.empty()) return workbookPart + ": no worksheet";
    return {};
}

std::string XlsxReader::readSharedStrings(const std::string& part)
{
    XmlPart doc;
    if (std::string error = doc.load(package_, part); !error.empty()) return error;
    std::string text;
    ForChildren(doc.root(), "si", [&](const tinyxml2::XMLElement* si) {
        text.clear();
        CollectText(si, text);
        // One entry for each si, even an empty one, because cells refer to shared strings by
        // position.
        shared_.push_back(DecodeXlsxEscapes(Utf8ToUtf16(text)));
    });
    return {};
}

std::string XlsxReader::readStyles(const std::string& part)
{
    XmlPart doc;
    if (std::string error = doc.load(package_, part); !error.empty()) return error;
    std::unordered_map<long, bool> customDates;
    ForChildren(Child(doc.root(), "numFmts"), "numFmt", [&](const tinyxml2::XMLElement* e) {
        const char* id = Attribute(e, "numFmtId");
        const char* code = Attribute(e, "formatCode");
        if (id && code) {
            if (auto n = ParseLong(id)) customDates[*n] = IsDateFormatCode(code);
        }
    });
    ForChildren(Child(doc.root(), "cellXfs"), "xf", [&](const tinyxml2::XMLElement* e) {
        long id = 0;
        if (const char* a = Attribute(e, "numFmtId")) id = ParseLong(a).value_or(0);
        auto custom = customDates.find(id);
        // A custom code for an id takes precedence over the built-in ranges, which is why numFmts
        // is read first. Each xf pushes one entry, date or not, since the s attribute of a cell is
        // a position in this list.
        dateStyles_.push_back(custom != customDates.end() ? custom->second : IsBuiltInDateFormat(id));
    });
    return {};
}

std::string XlsxReader::openSheet(int index)
{
    if (!valid(index)) return name_ + ": no sheet " + std::to_string(index);
    Sheet& sheet = sheets_[static_cast<std::size_t>(index)];
    if (sheet.data.opened) return sheet.data.error;
    sheet.data.opened = true;
    SheetStream stream(sheet.data, shared_, dateStyles_, sheet.part);
    std::string error = package_.stream(
        sheet.part, [&stream](const char* bytes, std::size_t size) { return stream.feed(bytes, size, false); },
        kMaxSpreadsheetPartBytes);
    // An empty last piece tells expat that the input has ended, so XML that breaks off inside an
    // element becomes an error instead of a short sheet.
    if (error.empty() && stream.error().empty()) stream.feed("", 0, true);
    // When the sink stops on a parse error, package_.stream still returns an empty string, so the
    // reason has to be fetched from the SheetStream.
    if (error.empty()) error = stream.error();
    if (!error.empty()) {
        // Drops the cells read before the failure, so a damaged sheet is never shown in part.
        sheet.data = SheetData{};
        sheet.data.opened = true;
        sheet.data.error = name_ + ": " + error;
    }
    return sheet.data.error;
}

ReadCell XlsxReader::cell(int sheet, int row, int col)
{
    if (!valid(sheet) || row < 1 || col < 1 || row > 1048576 || col > 16384) return {};
    // The returned error is not used here: a failed sheet has no cells, so the lookup ends in the
    // default result. Callers learn of damage from openSheet.
    openSheet(sheet);
    const SheetData& data = sheets_[static_cast<std::size_t>(sheet)].data;
    auto it = data.cells.find(Key(row, col));
    if (it == data.cells.end()) return {};
    const StoredCell& s = it->second;
    ReadCell out;
    out.kind = s.kind;
    out.number = s.number;
    if (s.kind == ReadCell::Kind::Text) out.text = s.shared ? shared_[s.text] : data.texts[s.text];
    return out;
}

} // namespace

// Turns _xHHHH_ into the one UTF-16 unit it names, so "_x000D_" becomes a carriage return.
// "_x005F_" stands for an underscore: in "_x005F_x000D_" it gives "_", i jumps past its seven
// characters, and the rest is copied as it stands, so the result is the literal text "_x000D_".
std::u16string DecodeXlsxEscapes(std::u16string_view text)
{
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int value = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                int h = hex(text[i + k]);
                ok = ok && h >= 0;
                value = value * 16 + std::max(h, 0);
            }
            // A malformed escape such as "_x00G0_" falls through and is copied unchanged, one
            // character at a time.
            if (ok) {
                out += static_cast<char16_t>(value);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Only the workbook part, relationships, strings and styles are read here; damage in a sheet shows
// up when that sheet is first opened.
SpreadsheetOpenResult OpenXlsx(std::string bytes, const std::string& name)
{
    auto reader = std::make_unique<XlsxReader>(std::move(bytes), name);
    if (std::string error = reader->load(); !error.empty()) return {nullptr, name + ": " + error};
    return {std::move(reader), {}};
}

} // namespace zembrik
