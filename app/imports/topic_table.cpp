/*
 * Finds the title row of an import sheet, turns single cells or tab-separated fields into trimmed,
 * length-limited texts, and loads the titles and grade names those steps compare against. The
 * texts are loaded first, since the header search matches cells against them. The column numbers
 * it returns then go to the cell reader, where 0 stands for a title that was not found.
 * Tab-separated lines have their own helpers, which count tabs from 0 instead. Sheet texts and tab
 * fields pass through the same trimming and cutting, so a table gives equal texts in either form.
 */
#include "imports/topic_table.h"

#include "platform/spreadsheet_reader.h"

#include "model/lookup_texts.h"
#include "model/number_text.h"
#include "model/ui_text_tables.h"

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

// Takes in all control characters up to the space, so tab, CR and LF too, and also DEL and the
// no-break space.
bool IsTrimmed(char16_t c) { return c <= u' ' || c == 0x7F || c == 0xA0; }

// Both tables are indexed by TopicColumn, so a change in that enum's order has to be made here as
// well.
constexpr bool kWholeMatch[kTopicColumns] = {true, true, true, true, true, false, false, false, false, false};
constexpr bool kFixesRow[kTopicColumns] = {true, true, false, false, false, true, true, false, false, false};

std::u16string_view TrimView(std::u16string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// At most `limit` units of the text, without blanks at either end: a
// spreadsheet's trailing blank would make a second "Türkçe" beside the first.
std::u16string Cut(std::u16string_view text, std::size_t limit)
{
    // Trimmed before the cut so that leading blanks don't use up the limit, and again after it
    // because the cut can end on a blank: "ab cd" with limit 3 gives "ab " and then "ab".
    text = TrimView(text);
    return std::u16string(TrimView(text.substr(0, std::min(text.size(), limit))));
}

// Steps past `column` tabs and returns the index after the last one. In "a\tb\tc" column 2 passes
// the tabs at 1 and 3 and gives 4. Column 0 is found even in an empty line.
std::size_t FieldStart(std::u16string_view line, int column, bool& found)
{
    std::size_t at = 0;
    for (int tabs = 0; tabs < column; ++tabs) {
        at = line.find(u'\t', at);
        if (at == std::u16string_view::npos) {
            found = false;
            return line.size();
        }
        ++at;
    }
    found = true;
    return at;
}

} // namespace

TopicTableTexts LoadTopicTableTexts()
{
    TopicTableTexts t;
    // Entries 0 to 5 stay empty; the header search passes over empty titles, since an empty text
    // would be contained in every cell.
    for (int n = 6; n < kImportColumnTitles; ++n)
        t.titles[static_cast<std::size_t>(n)] = GetText("NoForm", "ImportExcelColumns", n);
    t.words = LoadGradeWords();
    for (std::size_t code = 0; code < t.gradeNames.size(); ++code) t.gradeNames[code] = LookupGrade[code].str();
    t.otherGrade = GetText("NoForm", "MiscItems", 19);
    t.levelTitle = GetText(kTopicTreeLevelTitle);
    t.storedTypeTitle = GetText(kTopicTreeStoredTypeTitle);
    return t;
}

TopicSheetHeader FindTopicSheetHeader(SpreadsheetReader& reader, int sheet, const TopicTableTexts& texts)
{
    TopicSheetHeader h;
    const SheetExtent extent = reader.extent(sheet);
    const int rows = std::min(extent.rows, kHeaderSearchRows);
    const int cols = std::min(extent.cols, kHeaderSearchColumns);
    int known = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col) {
            const ReadCell cell = reader.cell(sheet, row, col);
            if (cell.kind != ReadCell::Kind::Text || cell.text.empty()) continue;
            for (int c = 0; c < kTopicColumns; ++c) {
                const std::u16string& title = texts.title(kTopicColumnTitles[static_cast<std::size_t>(c)]);
                if (title.empty()) continue;
                const bool match = kWholeMatch[c] ? cell.text == title : cell.text.find(title) != std::u16string::npos;
                if (!match) continue;
                // A row-fixing title moves the header row to its own row. The other titles count
                // only there, and cells are read left to right, so a title 24 in column 1 is
                // passed over when title 23 first comes in column 2.
                if (kFixesRow[c])
                    h.row = row;
                else if (h.row != row)
                    break; // the first test that holds decides, even when it records nothing
                int& column = h.columns[static_cast<std::size_t>(c)];
                // Counts columns, not cells: a title met again moves its column to the later cell
                // without being counted twice. The search stops early once all ten are known.
                if (column == 0) ++known;
                column = col;
                break;
            }
            if (known == kTopicColumns) return h;
        }
    }
    return h;
}

std::u16string TopicCellText(SpreadsheetReader& reader, int sheet, int row, int column, std::size_t limit)
{
    // The header search leaves 0 for a title it did not find, so an optional column reads as
    // empty.
    if (column <= 0) return {};
    const ReadCell cell = reader.cell(sheet, row, column);
    switch (cell.kind) {
    case ReadCell::Kind::Text:
        return Cut(cell.text, limit);
    case ReadCell::Kind::Number: {
        if (!std::isfinite(cell.number)) return {};
        // The clamp keeps the value inside the 64-bit range, beyond which the cast would be
        // undefined. 3.9 gives 3 and -3.9 gives -3.
        const double t = std::trunc(std::clamp(cell.number, -9.0e18, 9.0e18));
        return Cut(FormatIntU(static_cast<std::int64_t>(t)), limit);
    }
    default:
        return {};
    }
}

std::u16string TabField(std::u16string_view line, int column, std::size_t limit, bool* found)
{
    bool ok = false;
    const std::size_t at = FieldStart(line, column, ok);
    if (found != nullptr) *found = ok;
    if (!ok) return {};
    // The search starts at the field itself, so an empty field ends where it begins and gives an
    // empty text.
    std::size_t end = line.find_first_of(u"\t\r\n", at);
    if (end == std::u16string_view::npos) end = line.size();
    return Cut(line.substr(at, end - at), limit);
}

std::u16string TabFieldToEnd(std::u16string_view line, int column, std::size_t limit, bool* found)
{
    bool ok = false;
    const std::size_t at = FieldStart(line, column, ok);
    if (found != nullptr) *found = ok;
    if (!ok) return {};
    std::u16string_view rest = line.substr(at);
    while (!rest.empty() && (rest.back() == u'\r' || rest.back() == u'\n')) rest.remove_suffix(1);
    return Cut(rest, limit);
}

int TabsBefore(std::u16string_view line, std::size_t at)
{
    return static_cast<int>(std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at), u'\t'));
}

std::u16string TrimTopicText(std::u16string_view text) { return std::u16string(TrimView(text)); }

// An empty line counts as blank too.
bool IsBlankLine(std::u16string_view line) { return std::all_of(line.begin(), line.end(), IsTrimmed); }

std::size_t DataLineEnd(const std::vector<std::u16string>& lines, std::size_t from, std::size_t& blankWithData)
{
    // Trailing blank lines go first, so a blank found below the new end surely has data after it.
    // With from = 1 and the lines "h", "a", "", "b", "", the end is 4 and `blankWithData` is 2.
    std::size_t end = lines.size();
    while (end > from && IsBlankLine(lines[end - 1])) --end;
    blankWithData = std::u16string::npos;
    for (std::size_t i = from; i < end; ++i)
        if (IsBlankLine(lines[i])) {
            blankWithData = i;
            break;
        }
    return end;
}

} // namespace zembrik
