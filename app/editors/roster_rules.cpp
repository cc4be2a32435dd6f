/*
 * Tells whether a class, teacher or student record is filled in far enough, and turns typed text
 * into the form a record keeps. Nothing here changes a record: the callers get the cut name, the
 * number entry or the answer back.
 */
#include "editors/roster_rules.h"

#include "model/text_helpers.h"

namespace zembrik {

bool ClassComplete(const Class& c) { return c.GradeID != 0 && !c.ClassName.empty(); }

bool TeacherComplete(const Teacher& t) { return !t.Name.empty() && !t.Last.empty(); }

bool StudentComplete(const Student& s) { return !s.Name.empty() && !s.Last.empty() && s.ZembrikID > 0 && s.CID > 0; }

std::u16string CutName(std::u16string_view typed, std::size_t width) { return std::u16string(typed.substr(0, width)); }

std::u16string ClassNameText(std::u16string_view typed)
{
    // The Turkish capitals, as the roster imports store them.
    return CutName(UpperTurkish(typed), kClassNameWidth);
}

NumberEntry StudentNumberEntry(std::u16string_view typed)
{
    NumberEntry out{std::u16string(typed), std::nullopt};
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // Characters go from the end only: "12345" gives "1234" and "12a" gives "12", while "1a2"
    // passes here and ends without a stored number in the loop below.
    while (!out.shown.empty() && (out.shown.size() > kStudentNumberDigits || !digit(out.shown.back())))
        out.shown.pop_back();
    if (out.shown.empty()) {
        out.stored = 0;
        return out;
    }
    int value = 0;
    for (char16_t c : out.shown) {
        if (!digit(c)) return out; // a pasted text with a non-digit inside
        value = value * 10 + (c - u'0');
    }
    out.stored = value;
    return out;
}

bool StudentNumberFree(const ListRegistry& lists, const Student& s)
{
    // The record's own list entry is skipped by its SID, so an edited copy can keep its number.
    for (const Student* o = lists.MyStudents.head; o != nullptr; o = o->next)
        if (o->ZembrikID == s.ZembrikID && o->SID != s.SID) return false;
    return true;
}

} // namespace zembrik
