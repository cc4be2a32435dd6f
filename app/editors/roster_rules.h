#pragma once
// The rules of the own school's roster dialogs: what enables their buttons,
// how typed names and student numbers are taken, and the unique number.

#include "model/list_registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// Widths of the record fields, in characters.
inline constexpr std::size_t kClassNameWidth = 9;
inline constexpr std::size_t kTeacherNameWidth = 29;
inline constexpr std::size_t kStudentNameWidth = 29;
inline constexpr std::size_t kLastNameWidth = 49;
inline constexpr std::size_t kStudentNumberDigits = 4;

bool ClassComplete(const Class& c);
bool TeacherComplete(const Teacher& t);
bool StudentComplete(const Student& s);

// A typed name cut to its field's width.
std::u16string CutName(std::u16string_view typed, std::size_t width);
// A class name as stored and shown: cut, then upper-cased without regard to
// the locale ("5-a" gives "5-A", "i" gives "I").
std::u16string ClassNameText(std::u16string_view typed);

struct NumberEntry {
    std::u16string shown;
    // The number to store; none when a non-digit stands inside the text (a
    // paste): the stored number stays and the box shows it again.
    std::optional<int> stored;
};
// The student number box after a change: a last character that is not a
// digit or that makes five goes; empty reads as 0.
NumberEntry StudentNumberEntry(std::u16string_view typed);

// No other own student (another SID) holds the number.
bool StudentNumberFree(const ListRegistry& lists, const Student& s);

} // namespace zembrik
