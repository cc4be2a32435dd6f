/*
 * Turns grade, exam type and booklet codes into display texts, and combo items into codes and
 * back. Codes outside a table give an empty name instead of reading past it.
 */
#include "lists/list_lookups.h"

#include "model/lookup_texts.h"
#include "model/ui_text_tables.h"

namespace zembrik {

std::u16string GradeName(int gradeId)
{
    if (gradeId <= 0 || gradeId >= static_cast<int>(LookupGrade.size())) return {};
    std::u16string name = LookupGrade[static_cast<std::size_t>(gradeId)].str();
    if (name.empty() && gradeId == 1) return u"Hz.";
    if (name.empty() && gradeId == 2) return u"Ana Sınıfı";
    return name;
}

std::u16string ExamTypeName(int type)
{
    if (type < 0 || type >= static_cast<int>(LookupExamTypes.size())) return {};
    return LookupExamTypes[static_cast<std::size_t>(type)].str();
}

int GradeComboIndex(int gradeId)
{
    // Grade 5 sits at item 3, and GradeOfComboItem(3) gives 5 again; change both offsets together.
    if (gradeId <= 0) return 0;
    return gradeId - 2;
}

int GradeOfComboItem(int item) { return item >= 1 ? item + 2 : 0; }

int ExamTypeOfComboItem(int item)
{
    if (item < 1) return 0;
    const int id = GetTextIdAtPosition("mainWin", "ETypeSelect", item);
    // Without a positive id from the table, the item number itself serves as the type.
    return id > 0 ? id : item;
}

std::u16string BookletLetter(int keyCount, int booklet)
{
    if (keyCount < 2 || booklet < 1 || booklet > 6) return u"-";
    // Booklet 3 gives 'A' + 2, "C".
    return std::u16string(1, static_cast<char16_t>(u'A' + booklet - 1));
}

} // namespace zembrik
