#pragma once
// What the topic tree table, the topic lists and the course lists share: the
// column titles of ("NoForm", "ImportExcelColumns"), the one header search
// of their sheets, and how a cell or a tab-separated field becomes a text.

#include "imports/grade_text.h"
#include "model/store_status.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

class SpreadsheetReader;

inline constexpr int kImportColumnTitles = 25;

struct TopicTableTexts {
    // By entry number; entries 11 to 24 are the topic tables'.
    std::array<std::u16string, kImportColumnTitles> titles;
    GradeWords words;
    // Course list grade nodes: LookupGrade by code, and ("NoForm",
    // "MiscItems", 19) for code 0 in a sheet.
    std::array<std::u16string, 30> gradeNames;
    std::u16string otherGrade;
    // The tree table's own columns beside the ten: each node's level and its
    // type as the tree holds it (("NoForm", "TopicTreeTableColumns", 0 and
    // 1)). Empty: the table has only the ten.
    std::u16string levelTitle;
    std::u16string storedTypeTitle;

    const std::u16string& title(int n) const { return titles[static_cast<std::size_t>(n)]; }
};

inline constexpr UiTextRef kTopicTreeLevelTitle{"NoForm", "TopicTreeTableColumns", 0};
inline constexpr UiTextRef kTopicTreeStoredTypeTitle{"NoForm", "TopicTreeTableColumns", 1};

TopicTableTexts LoadTopicTableTexts();

// The ten columns in the order the header search tests them.
enum TopicColumn : int {
    kAltIdColumn,     // 13, whole text, fixes the header row
    kNodeIdColumn,    // 23, whole text, fixes the header row
    kGradeColumn,     // 24, whole text
    kLevel1Column,    // 11, whole text
    kLevel2Column,    // 12, whole text
    kShortTextColumn, // 14, contained, fixes the header row
    kTypeColumn,      // 15, contained, fixes the header row
    kTitle16Column,   // 16, contained
    kNameColumn,      // 17, contained
    kTitle18Column,   // 18, contained
    kTopicColumns
};

inline constexpr std::array<int, kTopicColumns> kTopicColumnTitles{13, 23, 24, 11, 12, 14, 15, 16, 17, 18};

struct TopicSheetHeader {
    int row = 0;                              // 0: no header row
    std::array<int, kTopicColumns> columns{}; // from 1; 0 when not found

    bool has(TopicColumn c) const { return columns[static_cast<std::size_t>(c)] > 0; }
};

inline constexpr int kHeaderSearchRows = 499;
inline constexpr int kHeaderSearchColumns = 499;

// Rows 1 to 499, columns 1 to 499 of the sheet; the first test that holds
// decides a text cell. A title of the second group counts only in the
// current header row, so only when a first-group title stands left of it.
TopicSheetHeader FindTopicSheetHeader(SpreadsheetReader& reader, int sheet, const TopicTableTexts& texts);

// A cell as the topic tables read it: a text without blanks at either end, a
// number's integer part (toward zero), anything else empty; at most `limit`
// units.
std::u16string TopicCellText(SpreadsheetReader& reader, int sheet, int row, int column, std::size_t limit);

// Field `column` (from 0) of a tab-separated line: from the start of the line
// or the character after that many tabs up to the next tab, CR or LF, at most
// `limit` units, without blanks at either end. `found` is false when the line
// has too few tabs.
std::u16string TabField(std::u16string_view line, int column, std::size_t limit, bool* found = nullptr);
// The same field run to the line end (tabs included), without a final CR.
std::u16string TabFieldToEnd(std::u16string_view line, int column, std::size_t limit, bool* found = nullptr);

// Tabs in front of `at`.
int TabsBefore(std::u16string_view line, std::size_t at);

// Without blanks and control characters at either end.
std::u16string TrimTopicText(std::u16string_view text);

// True for a line of blanks and control characters only.
bool IsBlankLine(std::u16string_view line);

// The line count before which data lines end: lines of blanks only at the
// end of the file are no data. Returns the first blank line followed by
// data in `blankWithData` (npos when none).
std::size_t DataLineEnd(const std::vector<std::u16string>& lines, std::size_t from, std::size_t& blankWithData);

} // namespace zembrik
