#pragma once
// A topic tree as a table: written to a workbook, read back from a sheet or
// a tab-separated UTF-16 text. Rows of levels 3 to 7 name only their level-1
// and level-2 ancestors; their depth shows through the type column.

#include "imports/topic_import_result.h"
#include "imports/topic_table.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

class SpreadsheetReader;
class Workbook;
struct TopicTree;

// The grade text of a first-level node's grade code.
std::u16string TopicGradeText(int code, const TopicTableTexts& texts);

// The title row and one row per node as the table lays them out; returns the
// rows written after the title row.
int BuildTopicTreeWorkbook(Workbook& book, const TopicTree& tree, const TopicTableTexts& texts);

struct TopicTreeExport {
    bool written = false;
    std::filesystem::path path;
    std::string error;
    int rows = 0;
};

// "<fileName>_<ItemName>_YYYYMMDD_HHMMSS.xlsx" in `logFolder`, written
// through the atomic writer; opens nothing.
TopicTreeExport WriteTopicTreeWorkbook(const TopicTree& tree, const TopicTableTexts& texts,
                                       std::u16string_view fileName, const std::filesystem::path& logFolder,
                                       const std::tm& localTime);

// The readers change `tree` only when the whole file was read: they append
// its nodes, or with Replace put them in place of the tree's nodes when the
// file gave any. A row without a grade, or a blank one with rows after it,
// is skipped and named; the table ends after its last row.
enum class TopicTreeLoad { Append, Replace };
TopicImport LoadTopicTreeFromSheet(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts,
                                   TopicTreeLoad mode = TopicTreeLoad::Append);
TopicImport LoadTopicTreeFromSheet(SpreadsheetReader& reader, TopicTree* tree, const TopicTableTexts& texts,
                                   TopicTreeLoad mode = TopicTreeLoad::Append);
TopicImport LoadTopicTreeFromText(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts,
                                  TopicTreeLoad mode = TopicTreeLoad::Append);
TopicImport LoadTopicTreeFromLines(const std::vector<std::u16string>& lines, TopicTree* tree,
                                   const TopicTableTexts& texts, TopicTreeLoad mode = TopicTreeLoad::Append);

} // namespace zembrik
