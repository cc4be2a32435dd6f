#pragma once
// Column titles of the import tables as people really type them: in any
// language the program speaks, in another case, with or without the Turkish
// letters and the stops, a word shortened ("Öğr.", "No" for "Numarası") or
// off by a letter, two words run together, or two titles left in one cell
// when their cells were merged. One matcher for every table, so a title
// that one import takes, every import takes.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// The texts a title may have, by title number: the loaded language's first,
// then those of the other language files.
using TitleTexts = std::vector<std::vector<std::u16string>>;

// Entries 0 to count-1 of ("NoForm", object), of the loaded language and of
// every other "Language_*.xml" in `dbFolder` (none when it is empty).
TitleTexts LoadTitleTexts(std::string_view object, int count, const std::filesystem::path& dbFolder);

// The texts of entries 0 to count-1 of `object` in every language file of
// `dbFolder` whose entries differ from `loaded`.
std::vector<std::vector<std::u16string>> OtherLanguageTitles(const std::filesystem::path& dbFolder,
                                                             std::string_view object, int count,
                                                             const std::vector<std::u16string>& loaded);

enum class TitleMatch { None, Close, Same };

// How well a whole cell names the title: Same when they differ only in case,
// accents, blanks and stops; Close when each word is near its title word.
TitleMatch MatchTitleCell(std::u16string_view cell, const std::vector<std::u16string>& texts);

// The column (from 0) of each of the `wanted` titles in one row of cells (by
// column from 0, empty where a cell holds no text), -1 where none. A title
// may stand inside a longer cell; a cell that holds several titles (cells
// merged with their contents) gives them to itself and the empty cells
// right of it in turn; and a lone missing title whose neighbours in
// `wanted` stand two columns apart takes the empty cell between them (a
// merge that kept only the first cell's text). Exact titles are placed
// before near ones.
std::vector<int> FindTitleColumns(const std::vector<std::u16string>& cells, const TitleTexts& titles,
                                  std::span<const int> wanted);

// FindTitleColumns for many rows: the titles' words are taken apart once.
class TitleColumnFinder {
public:
    TitleColumnFinder(const TitleTexts& titles, std::span<const int> wanted);
    std::vector<int> find(const std::vector<std::u16string>& cells) const;

private:
    // By wanted title, by language: the title's words.
    std::vector<std::vector<std::vector<std::u16string>>> titleWords_;
};

} // namespace zembrik
