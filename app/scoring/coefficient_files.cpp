/*
 * Turns the national coefficient XML files into the linked lists of CoefficientTables. One
 * template, LoadTable, does the reading; an array of Field entries per row type says which XML
 * names go to which members, so the public Load functions differ only in table, layout, field
 * array and second key. LoadNationalCoefficientFiles runs them over a folder and gathers the
 * failures. A load deletes the table's old rows first, so row pointers kept from an earlier lookup
 * must not be used after it.
 */
#include "scoring/coefficient_files.h"

#include <tinyxml2.h>

#include <charconv>
#include <climits>
#include <cstring>

namespace zembrik {

namespace {

using tinyxml2::XMLElement;

// Ties an XML name to a member of Row through a member pointer. Exactly one of the two pointers is
// set in the arrays below; LoadTable tests the integer one first and takes the field as real when
// it is null.
template <class Row>
struct Field {
    const char* name;
    int Row::*integer = nullptr;
    double Row::*real = nullptr;
};

// Data expects a root named "data" whose row children are named after the fields themselves. Root
// expects "ROOT" with <field name="..."> children, the name being in the attribute.
enum class Layout { Data, Root };

// The element's text when it holds only text, else "".
std::string_view OwnText(const XMLElement* e)
{
    // A single text node is both first and last child; an empty element, or text mixed with other
    // nodes, gives "". An integer field then fails the load, while a real one becomes 0. The view
    // points into the document's memory, so it must be used while the document lives.
    const tinyxml2::XMLNode* child = e->FirstChild();
    if (child == nullptr || child != e->LastChild() || child->ToText() == nullptr) return {};
    return child->Value();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the row elements, fills a local Row by matching names against the field array, and links a
// heap copy when its second key is above 0. Names not in the array are ignored, fields missing
// from the file keep the row's zeros, and a field given twice keeps the later value.
template <class Row, std::size_t N>
CoefficientLoadResult LoadTable(const std::filesystem::path& file, RecordList<Row>& table, Layout layout,
                                const Field<Row> (&fields)[N], int Row::*secondKey)
{
    // The rows are deleted one by one, so every row in the table must have come from plain new.
    // This happens before the file is opened: a file that cannot be read leaves an empty table,
    // not the former one.
    FreeAll(table, [](Row* r) { delete r; });
    CoefficientLoadResult result;
    auto fail = [&](int line, const std::string& what) {
        result.ok = false;
        result.message = file.string() + ":" + std::to_string(line) + ": " + what;
    };

    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS) {
        fail(doc.ErrorLineNum(), doc.ErrorName());
        return result;
    }
    const XMLElement* root = doc.RootElement();
    const char* rootName = layout == Layout::Data ? "data" : "ROOT";
    // A different root is not a failure: ok stays true, rows stays 0 and the message stays empty.
    if (root == nullptr || std::strcmp(root->Name(), rootName) != 0) return result;

    for (const XMLElement* rowElement = root->FirstChildElement("row"); rowElement != nullptr;
         rowElement = rowElement->NextSiblingElement("row")) {
        Row row{};
        for (const XMLElement* f = rowElement->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
            const char* name = f->Name();
            if (layout == Layout::Root) {
                // In this layout other elements inside a row, and fields without a name attribute,
                // are passed over.
                if (std::strcmp(name, "field") != 0) continue;
                name = f->Attribute("name");
                if (name == nullptr) continue;
            }
            for (const Field<Row>& field : fields) {
                if (std::strcmp(field.name, name) != 0) continue;
                const std::string_view text = OwnText(f);
                if (field.integer != nullptr) {
                    int value = 0;
                    // The first bad integer ends the whole load. The row being filled is still a
                    // local and is lost, while the rows linked earlier remain and are counted in
                    // the result.
                    if (!ParseCoefficientInt(text, value)) {
                        fail(f->GetLineNum(),
                             std::string(field.name) + ": \"" + std::string(text) + "\" is not an integer");
                        result.rows = table.count;
                        return result;
                    }
                    row.*field.integer = value;
                } else {
                    // Reals cannot fail the load: text without a number is stored as 0.
                    row.*field.real = ParseCoefficientReal(text);
                }
                break;
            }
        }
        // Checked only after all fields are read, since the key may stand anywhere in the row. A
        // row without that field has key 0 and is dropped too. Linking at the tail keeps file
        // order, on which the first-match lookups depend.
        if (row.*secondKey > 0) LinkAtTail(table, new Row(row));
    }
    result.rows = table.count;
    return result;
}

// Serves both the SBS and the SBS 700 coefficient tables, which share one row type. For a real
// column the nullptr fills the integer slot.
const Field<SbsCoefficientRow> kSbsFields[] = {
    {"INSTANCE_ID", &SbsCoefficientRow::INSTANCE_ID},
    {"GRADE_ID", &SbsCoefficientRow::GRADE_ID},
    {"CRS_ID", &SbsCoefficientRow::CRS_ID},
    {"CRS_WEIGHT", &SbsCoefficientRow::CRS_WEIGHT},
    {"ACCEPTED_MEAN", nullptr, &SbsCoefficientRow::ACCEPTED_MEAN},
    {"ACCEPTED_STD", nullptr, &SbsCoefficientRow::ACCEPTED_STD},
};

// Used for both maxima tables; apart from the two keys every column is real.
const Field<SbsMaximaRow> kMaximaFields[] = {
    {"INSTANCE_ID", &SbsMaximaRow::INSTANCE_ID},
    {"GRADE_ID", &SbsMaximaRow::GRADE_ID},
    {"MAX_ASP", nullptr, &SbsMaximaRow::MAX_ASP},
    {"MIN_ASP", nullptr, &SbsMaximaRow::MIN_ASP},
    {"MAX_DIPL_SCORE", nullptr, &SbsMaximaRow::MAX_DIPL_SCORE},
    {"MIN_DIPL_SCORE", nullptr, &SbsMaximaRow::MIN_DIPL_SCORE},
    {"MAX_PUAN", nullptr, &SbsMaximaRow::MAX_PUAN},
    {"MIN_PUAN", nullptr, &SbsMaximaRow::MIN_PUAN},
};

// The twelve weight columns that the YGS and LYS rows have in common, written once as a template
// over the row type. Being constexpr, the entries are ready before the arrays that copy them are
// built. Those arrays pick them by index, so a new entry here also needs a line in each of them.
template <class Row>
constexpr Field<Row> kCombined[] = {
    {"MF_1_WGT", &Row::MF_1_WGT},   {"MF_2_WGT", &Row::MF_2_WGT},   {"MF_3_WGT", &Row::MF_3_WGT},
    {"MF_4_WGT", &Row::MF_4_WGT},   {"TM_1_WGT", &Row::TM_1_WGT},   {"TM_2_WGT", &Row::TM_2_WGT},
    {"TM_3_WGT", &Row::TM_3_WGT},   {"TS_1_WGT", &Row::TS_1_WGT},   {"TS_2_WGT", &Row::TS_2_WGT},
    {"DIL_1_WGT", &Row::DIL_1_WGT}, {"DIL_2_WGT", &Row::DIL_2_WGT}, {"DIL_3_WGT", &Row::DIL_3_WGT},
};

const Field<YgsCoefficientRow> kYgsFields[] = {
    {"INSTANCE_ID", &YgsCoefficientRow::INSTANCE_ID},
    {"YGS_ID", &YgsCoefficientRow::YGS_ID},
    {"CRS_ID", &YgsCoefficientRow::CRS_ID},
    {"CRS_WEIGHT", &YgsCoefficientRow::CRS_WEIGHT},
    {"ACCEPTED_MEAN", nullptr, &YgsCoefficientRow::ACCEPTED_MEAN},
    {"ACCEPTED_STD", nullptr, &YgsCoefficientRow::ACCEPTED_STD},
    kCombined<YgsCoefficientRow>[0],
    kCombined<YgsCoefficientRow>[1],
    kCombined<YgsCoefficientRow>[2],
    kCombined<YgsCoefficientRow>[3],
    kCombined<YgsCoefficientRow>[4],
    kCombined<YgsCoefficientRow>[5],
    kCombined<YgsCoefficientRow>[6],
    kCombined<YgsCoefficientRow>[7],
    kCombined<YgsCoefficientRow>[8],
    kCombined<YgsCoefficientRow>[9],
    kCombined<YgsCoefficientRow>[10],
    kCombined<YgsCoefficientRow>[11],
};

const Field<LysCoefficientRow> kLysFields[] = {
    {"INSTANCE_ID", &LysCoefficientRow::INSTANCE_ID},
    {"LYS_ID", &LysCoefficientRow::LYS_ID},
    {"CRS_ID", &LysCoefficientRow::CRS_ID},
    {"NR_QS", &LysCoefficientRow::NR_QS},
    {"CRS_WEIGHT", &LysCoefficientRow::CRS_WEIGHT},
    {"ACCEPTED_MEAN", nullptr, &LysCoefficientRow::ACCEPTED_MEAN},
    {"ACCEPTED_STD", nullptr, &LysCoefficientRow::ACCEPTED_STD},
    kCombined<LysCoefficientRow>[0],
    kCombined<LysCoefficientRow>[1],
    kCombined<LysCoefficientRow>[2],
    kCombined<LysCoefficientRow>[3],
    kCombined<LysCoefficientRow>[4],
    kCombined<LysCoefficientRow>[5],
    kCombined<LysCoefficientRow>[6],
    kCombined<LysCoefficientRow>[7],
    kCombined<LysCoefficientRow>[8],
    kCombined<LysCoefficientRow>[9],
    kCombined<LysCoefficientRow>[10],
    kCombined<LysCoefficientRow>[11],
};

// The weights are integers here, so a value such as "12.5" stops the load; in the AYT array below
// the same text is accepted.
const Field<TytCoefficientRow> kTytFields[] = {
    {"INSTANCE_ID", &TytCoefficientRow::INSTANCE_ID},
    {"TYT_ID", &TytCoefficientRow::TYT_ID},
    {"CRS_ID", &TytCoefficientRow::CRS_ID},
    {"CRS_WEIGHT", &TytCoefficientRow::CRS_WEIGHT},
    {"ACCEPTED_MEAN", nullptr, &TytCoefficientRow::ACCEPTED_MEAN},
    {"ACCEPTED_STD", nullptr, &TytCoefficientRow::ACCEPTED_STD},
    {"SAY_WGT", &TytCoefficientRow::SAY_WGT},
    {"SOZ_WGT", &TytCoefficientRow::SOZ_WGT},
    {"EA_WGT", &TytCoefficientRow::EA_WGT},
    {"DIL_WGT", &TytCoefficientRow::DIL_WGT},
};

// The four weights go to the real slot, because a sub-test may carry a fraction of a percent.
// SCRS_ID tells the sub-tests of one CRS_ID apart.
const Field<AytCoefficientRow> kAytFields[] = {
    {"INSTANCE_ID", &AytCoefficientRow::INSTANCE_ID},
    {"AYT_ID", &AytCoefficientRow::AYT_ID},
    {"CRS_ID", &AytCoefficientRow::CRS_ID},
    {"SCRS_ID", &AytCoefficientRow::SCRS_ID},
    {"NR_QS", &AytCoefficientRow::NR_QS},
    {"CRS_WEIGHT", &AytCoefficientRow::CRS_WEIGHT},
    {"ACCEPTED_MEAN", nullptr, &AytCoefficientRow::ACCEPTED_MEAN},
    {"ACCEPTED_STD", nullptr, &AytCoefficientRow::ACCEPTED_STD},
    {"SAY_WGT", nullptr, &AytCoefficientRow::SAY_WGT},
    {"SOZ_WGT", nullptr, &AytCoefficientRow::SOZ_WGT},
    {"EA_WGT", nullptr, &AytCoefficientRow::EA_WGT},
    {"DIL_WGT", nullptr, &AytCoefficientRow::DIL_WGT},
};

} // namespace

// Trims blanks at both ends, then demands that the rest be one whole number: " +12 " gives 12,
// while "", "1.5", "12a" and a number too large for int give false. On false the caller's value is
// unchanged.
bool ParseCoefficientInt(std::string_view text, int& value)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. Without
    // the check for a minus after it, "+-5" would pass as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Text left over after the digits is an error, not something to ignore.
    if (ec != std::errc{} || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// Lenient where the integer conversion is strict: "12.5abc" gives 12.5, "12,5" gives 12 and "abc"
// gives 0.
double ParseCoefficientReal(std::string_view text)
{
    // The cut comes before the blanks are skipped, so leading blanks and the sign use up part of
    // the 19 characters.
    text = text.substr(0, 19);
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A second sign makes the text no number: "--5" gives 0, not 5 or -5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return 0.0;
    double value = 0.0;
    // Reads '.' as the point whatever the locale. The sign is already off and is put back at the
    // end.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data()) return 0.0;
    if (ec == std::errc::result_out_of_range) return 0.0;
    return negative ? -value : value;
}

// The one table whose file uses the Data layout; the other seven use Root.
CoefficientLoadResult LoadSbsCoefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.SbsCoefficients, Layout::Data, kSbsFields, &SbsCoefficientRow::GRADE_ID);
}

CoefficientLoadResult LoadSbsMaxima(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.SbsMaxima, Layout::Root, kMaximaFields, &SbsMaximaRow::GRADE_ID);
}

CoefficientLoadResult LoadSbs700Coefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.Sbs700Coefficients, Layout::Root, kSbsFields, &SbsCoefficientRow::GRADE_ID);
}

CoefficientLoadResult LoadSbs700Maxima(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.Sbs700Maxima, Layout::Root, kMaximaFields, &SbsMaximaRow::GRADE_ID);
}

CoefficientLoadResult LoadYgsCoefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.YgsCoefficients, Layout::Root, kYgsFields, &YgsCoefficientRow::YGS_ID);
}

CoefficientLoadResult LoadTytCoefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.TytCoefficients, Layout::Root, kTytFields, &TytCoefficientRow::TYT_ID);
}

CoefficientLoadResult LoadAytCoefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.AytCoefficients, Layout::Root, kAytFields, &AytCoefficientRow::AYT_ID);
}

CoefficientLoadResult LoadLysCoefficients(const std::filesystem::path& file, CoefficientTables& t)
{
    return LoadTable(file, t.LysCoefficients, Layout::Root, kLysFields, &LysCoefficientRow::LYS_ID);
}

// Loads into the given tables and goes on after a failure, so one bad file does not keep the
// others from loading.
CoefficientFilesResult LoadNationalCoefficientFiles(const std::filesystem::path& dbDir, CoefficientTables& t)
{
    using Loader = CoefficientLoadResult (*)(const std::filesystem::path&, CoefficientTables&);
    static constexpr std::pair<const char*, Loader> kFiles[] = {
        {"mySbsCoeffs.xml", LoadSbsCoefficients},       {"mySbsMaxima.xml", LoadSbsMaxima},
        {"mySbs700Coeffs.xml", LoadSbs700Coefficients}, {"mySbs700Maxima.xml", LoadSbs700Maxima},
        {"myYgsCoeffs.xml", LoadYgsCoefficients},       {"myLysCoeffs.xml", LoadLysCoefficients},
        {"myTytCoeffs.xml", LoadTytCoefficients},       {"myAytCoeffs.xml", LoadAytCoefficients},
    };
    CoefficientFilesResult result;
    for (const auto& [name, load] : kFiles) {
        const std::filesystem::path file = dbDir / name;
        std::error_code ec;
        // The error_code form does not throw when the path cannot be examined; such a path is
        // skipped like a missing one. A skipped file's loader is not called, so its table keeps
        // the rows it had.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // Counts files handed to a loader, including those that then fail.
        ++result.filesRead;
        CoefficientLoadResult one = load(file, t);
        if (!one.ok) result.failures.push_back(std::move(one));
    }
    return result;
}

} // namespace zembrik
