/*
 * Finds which column of a heading row holds which title, however the titles were typed. Both cells
 * and titles are reduced to folded words by Words, and MatchWords grades a run of cell words
 * against a title as Same, Close or None. TitleColumnFinder slides each title over the words of
 * each cell, placing exact matches in a first pass and near ones in a second. The loading
 * functions supply the texts to compare with, from the current language and from the other
 * language files in a folder.
 */
#include "imports/table_titles.h"

#include "model/language_file.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"

#include <algorithm>
#include <array>
#include <memory>

namespace zembrik {
namespace {

// Lower case without the Turkish letters' marks; 0 for a character that
// parts words.
char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return c;
    // The Turkish letters and the circumflexed vowels, each beside its
    // plain letter.
    constexpr std::u16string_view kMarked = u"İıÎîŞşĞğÜüÛûÖöÇçÂâ";
    constexpr std::u16string_view kPlain = u"iiiissgguuuuooccaa";
    static_assert(kMarked.size() == kPlain.size());
    if (const std::size_t at = kMarked.find(c); at != std::u16string_view::npos) return kPlain[at];
    // ASCII that is neither letter nor digit parts words; what lies beyond ASCII stays part of the
    // word, in lower case.
    if (c < 0x80) return 0;
    return ToLowerInvariant(c);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Folded words; digits and letters part too ("1.Bölüm" is "1", "bolum").
std::vector<std::u16string> Words(std::u16string_view text)
{
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        const char16_t f = Fold(c);
        // A word ends at a separator or where digits and letters meet. In the second case `f` is
        // not lost: it begins the next word below.
        if (f == 0 || (!word.empty() && IsDigit(f) != IsDigit(word.back()))) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it must be cleared before it is used
            // again.
            word.clear();
        }
        if (f != 0) word += f;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The words run together are the same text.
bool SameJoined(std::span<const std::u16string> a, std::span<const std::u16string> b)
{
    std::size_t lengthA = 0, lengthB = 0;
    for (const auto& w : a) lengthA += w.size();
    for (const auto& w : b) lengthB += w.size();
    // Equal totals are what keeps the walk below inside both lists: while n is below the length,
    // each side still has a character left. {"sirano"} and {"sira", "no"} both have 6 and match.
    if (lengthA != lengthB) return false;
    std::size_t wa = 0, ia = 0, wb = 0, ib = 0;
    for (std::size_t n = 0; n < lengthA; ++n) {
        while (ia == a[wa].size()) ++wa, ia = 0;
        while (ib == b[wb].size()) ++wb, ib = 0;
        if (a[wa][ia++] != b[wb][ib++]) return false;
    }
    return true;
}

// Edit distance (insert, delete, replace, each costing 1), with one row of the table kept instead
// of all of them.
std::size_t Distance(const std::u16string& a, const std::u16string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the value of the row above; it is saved before it is overwritten,
            // because it is the diagonal of the next column.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// "No", "Nr." and their long forms stand for one another.
bool IsNumberWord(const std::u16string& w)
{
    static const std::array<std::u16string_view, 8> kWords{u"no",       u"nr",     u"num",    u"numara",
                                                           u"numarasi", u"number", u"numero", u"nu"};
    return std::find(kWords.begin(), kWords.end(), w) != kWords.end();
}

// Expects two words that are not empty, as Words gives them, since the first character of each is
// read without a check.
bool CloseWords(const std::u16string& cell, const std::u16string& title)
{
    if (cell == title) return true;
    // Numbers and single letters ("1. Bölüm", "Konular (A)") tell titles apart.
    if (IsDigit(cell[0]) || IsDigit(title[0]) || cell.size() < 2 || title.size() < 2) return false;
    if (IsNumberWord(cell) && IsNumberWord(title)) return true;
    const auto& shorter = cell.size() < title.size() ? cell : title;
    const auto& longer = cell.size() < title.size() ? title : cell;
    // A shortened word counts as its long form: "ogr" for "ogrenci", and "ad" for "adi", where the
    // longer one just reaches three letters.
    if (longer.size() >= 3 && longer.starts_with(shorter)) return true;
    // The distance is at least the difference of the lengths.
    if (shorter.size() < 4 || longer.size() - shorter.size() > 2) return false;
    // One edit is allowed up to 7 letters in the shorter word, two from 8. "numarsi" has 7 and
    // lacks one letter of "numarasi", so it is close.
    return Distance(cell, title) <= (shorter.size() >= 8 ? 2u : 1u);
}

// How `cell[from, from + count)` names the title's words.
TitleMatch MatchWords(std::span<const std::u16string> cell, const std::vector<std::u16string>& title)
{
    if (title.empty() || cell.empty()) return TitleMatch::None;
    // Same ignores where the words are parted, so it is tried before the word counts are compared.
    // Close pairs the words by position and needs equal counts.
    if (SameJoined(cell, title)) return TitleMatch::Same;
    if (cell.size() != title.size()) return TitleMatch::None;
    for (std::size_t i = 0; i < cell.size(); ++i)
        if (!CloseWords(cell[i], title[i])) return TitleMatch::None;
    return TitleMatch::Close;
}

// One title found in a cell: `title` is the index in the wanted list, not the title number, while
// `at` and `length` count words of the cell.
struct Found {
    int title = -1;
    std::size_t at = 0, length = 0;
    TitleMatch match = TitleMatch::None;
};

} // namespace

std::vector<std::vector<std::u16string>> OtherLanguageTitles(const std::filesystem::path& dbFolder,
                                                             std::string_view object, int count,
                                                             const std::vector<std::u16string>& loaded)
{
    std::vector<std::vector<std::u16string>> out;
    if (dbFolder.empty()) return out;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty range instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dbFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("Language_") || entry.path().extension() != ".xml") continue;
        std::shared_ptr<TextTableSet> set;
        if (!ParseLanguageFile(entry.path(), set).ok || set == nullptr) continue;
        std::vector<std::u16string> titles;
        titles.reserve(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) titles.emplace_back(set->GetText("NoForm", object, n));
        // The whole list is compared, which drops the file of the loaded language and any other
        // with the same texts.
        if (titles != loaded) out.push_back(std::move(titles));
    }
    return out;
}

TitleTexts LoadTitleTexts(std::string_view object, int count, const std::filesystem::path& dbFolder)
{
    std::vector<std::u16string> loaded;
    loaded.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) loaded.push_back(GetText("NoForm", object, n));
    TitleTexts out(static_cast<std::size_t>(count));
    // The loaded language goes in first, so entry 0 of each title is its text; the other languages
    // add only texts the title does not have yet.
    for (int n = 0; n < count; ++n) out[static_cast<std::size_t>(n)].push_back(loaded[static_cast<std::size_t>(n)]);
    for (auto& other : OtherLanguageTitles(dbFolder, object, count, loaded))
        for (int n = 0; n < count; ++n) {
            auto& texts = out[static_cast<std::size_t>(n)];
            auto& text = other[static_cast<std::size_t>(n)];
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
        }
    return out;
}

TitleMatch MatchTitleCell(std::u16string_view cell, const std::vector<std::u16string>& texts)
{
    const std::vector<std::u16string> words = Words(cell);
    TitleMatch best = TitleMatch::None;
    // std::max relies on the order of the enumerators: None, Close, Same.
    for (const auto& text : texts) best = std::max(best, MatchWords(words, Words(text)));
    return best;
}

std::vector<int> FindTitleColumns(const std::vector<std::u16string>& cells, const TitleTexts& titles,
                                  std::span<const int> wanted)
{
    return TitleColumnFinder(titles, wanted).find(cells);
}

TitleColumnFinder::TitleColumnFinder(const TitleTexts& titles, std::span<const int> wanted) : titleWords_(wanted.size())
{
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const auto n = static_cast<std::size_t>(wanted[k]);
        // A number outside `titles` keeps its slot without words, so the result stays aligned with
        // `wanted`.
        if (n < titles.size())
            for (const auto& text : titles[n]) titleWords_[k].push_back(Words(text));
    }
}

std::vector<int> TitleColumnFinder::find(const std::vector<std::u16string>& cells) const
{
    const auto& titleWords = titleWords_;
    std::vector<int> columns(titleWords.size(), -1);
    // `columns` is shared by both passes: a title placed exactly is not searched again, and its
    // column is closed to near matches.
    for (TitleMatch pass : {TitleMatch::Same, TitleMatch::Close}) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].empty()) continue;
            const std::vector<std::u16string> words = Words(cells[c]);
            // Every title this cell holds, longest first where two overlap.
            std::vector<Found> found;
            for (std::size_t k = 0; k < titleWords.size(); ++k) {
                if (columns[k] >= 0) continue;
                for (const auto& tw : titleWords[k]) {
                    if (tw.empty()) continue;
                    // Runs one word longer and one shorter than the title are tried as well, for
                    // words split or run together; those can only match as Same. A title of two
                    // words tries 3, 2 and 1. The test for at least 1 ends the loop before the
                    // unsigned length can wrap.
                    for (std::size_t length = tw.size() + 1; length + 1 >= tw.size() && length >= 1; --length)
                        for (std::size_t at = 0; at + length <= words.size(); ++at) {
                            const TitleMatch m =
                                MatchWords(std::span<const std::u16string>(words).subspan(at, length), tw);
                            if (m == pass) found.push_back({static_cast<int>(k), at, length, m});
                        }
                }
            }
            // In a cell "Sıra No" the title "Sıra No" covers two words and so wins over a title
            // "No", which covers only the second.
            std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
                return a.length != b.length ? a.length > b.length : a.at < b.at;
            });
            std::vector<Found> kept;
            for (const Found& f : found) {
                const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const Found& k) {
                    return k.title == f.title || (f.at < k.at + k.length && k.at < f.at + f.length);
                });
                if (!overlaps) kept.push_back(f);
            }
            std::sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
            // The first title keeps the cell; the others go to the empty
            // cells a merge left right of it.
            std::size_t column = c;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                if (i > 0) {
                    ++column;
                    // Columns past the end of the row count as empty. Two titles in cell 2 take
                    // columns 2 and 3 when cell 3 is empty or absent; if it holds text, the second
                    // title is left unplaced here.
                    if (column >= cells.size() ? false : !cells[column].empty()) break;
                }
                // A column a title took stays its own: a near reading of its
                // other words ("No" of "Sıra No") gives no second title there.
                const bool held = std::find(columns.begin(), columns.end(), static_cast<int>(column)) != columns.end();
                if (columns[static_cast<std::size_t>(kept[i].title)] < 0 && !held)
                    columns[static_cast<std::size_t>(kept[i].title)] = static_cast<int>(column);
            }
        }
    }
    // A merge that kept only its first cell's text leaves one title out
    // between two that stand a column apart from its place.
    for (std::size_t k = 1; k + 1 < titleWords.size(); ++k) {
        // The left neighbour must be tested for -1 itself: -1 + 2 would equal a right neighbour in
        // column 1. With neighbours in 3 and 5, the title between them gets column 4 if that cell
        // is empty.
        if (columns[k] >= 0 || columns[k - 1] < 0 || columns[k + 1] != columns[k - 1] + 2) continue;
        const std::size_t between = static_cast<std::size_t>(columns[k - 1]) + 1;
        if (between >= cells.size() || cells[between].empty()) columns[k] = static_cast<int>(between);
    }
    return columns;
}

} // namespace zembrik
