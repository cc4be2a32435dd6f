/*
 * Holds four global text arrays that are read by index. The static builtIn object fills them with
 * Turkish names at program start, LoadLookupTexts then writes a table set's entries over them, and
 * ResetLookupTexts goes back to the built-in names.
 */
#include "model/lookup_texts.h"

#include <initializer_list>

namespace zembrik {

std::array<WText<30>, 30> LookupGrade;
std::array<WText<20>, 16> LookupExamTypes;
std::array<WText<20>, 16> LookupMyExamTypes;
std::array<WText<20>, 16> LookupCourses;

namespace {

// Clears all positions first, so those past the given values end empty: 8 names leave 8 to 15 of a
// 16-text array blank. There is no bounds check, so a list must not be longer than its array.
template <std::size_t N, std::size_t M>
void Fill(std::array<WText<N>, M>& texts, std::initializer_list<std::u16string_view> values)
{
    for (auto& t : texts) t.clear();
    std::size_t i = 0;
    for (std::u16string_view v : values) texts[i++] = v;
}

template <std::size_t N, std::size_t M>
void Copy(std::array<WText<N>, M>& texts, const TextTableSet& set, std::string_view object)
{
    const TextTable* table = set.FindTextTable(kNoForm, object);
    if (table == nullptr) return;
    for (const TextEntry* e = table->entries.head; e != nullptr; e = e->next)
        if (e->number >= 0 && static_cast<std::size_t>(e->number) < M)
            texts[static_cast<std::size_t>(e->number)] = e->Text.view();
}

struct BuiltIn {
    BuiltIn() { ResetLookupTexts(); }
};
// Must stay below the four arrays: objects of one source file are initialised in the order they
// are defined.
const BuiltIn builtIn;

} // namespace

void ResetLookupTexts()
{
    // The three blanks keep position equal to grade code, so "1. Sınıf" is at 3 and "Lise 1" at
    // 12.
    Fill(LookupGrade, {u"",         u"",         u"",         u"1. Sınıf", u"2. Sınıf", u"3. Sınıf", u"4. Sınıf",
                       u"5. Sınıf", u"6. Sınıf", u"7. Sınıf", u"8. Sınıf", u"Lise Hz.", u"Lise 1",   u"Lise 2",
                       u"Lise 3",   u"Lise 4",   u"Üniv Hz.", u"Üniv 1",   u"Üniv 2",   u"Üniv 3",   u"Üniv 4"});
    Fill(LookupExamTypes, {u"Yok", u"Süreç D.T.", u"Yaprak Test", u"Soru Bankası", u"Havremont D.S.", u"Zembrik D.S.",
                           u"Ders Tarama", u"Süreç D.S."});
    Fill(LookupMyExamTypes, {u"Yok", u"Basit", u"Bileşik", u"Ders", u"Konu Testi", u"TEOGS", u"YGS", u"LYS"});
    Fill(LookupCourses, {u"Tüm Dersler", u"Türkçe", u"Matematik", u"Fen Bilgisi", u"Sosyal Bilgiler", u"İngilizce",
                         u"Din K. ve Ahl.B", u"Hayat Bilgisi"});
}

void LoadLookupTexts(const TextTableSet& set)
{
    Copy(LookupGrade, set, "LookupGrade");
    Copy(LookupExamTypes, set, "LookupExamTypes");
    Copy(LookupMyExamTypes, set, "LookupMyExamTypes");
    Copy(LookupCourses, set, "LookupCourses");
}

void LoadLookupTexts() { LoadLookupTexts(*CurrentTextTables()); }

} // namespace zembrik
