#pragma once
// Name lists that the lists and editors index directly: text n is entry n
// of its table under "NoForm". Built-in Turkish names stand until a
// language file fills them; positions a file does not fill keep their texts.

#include "model/ui_text_tables.h"
#include "model/wtext.h"

#include <array>

namespace zembrik {

// Indexed by grade code (3 to 10 the school years 1 to 8, 11 the high-school
// preparatory year, 12 to 15 high school, 16 the university preparatory
// year, 17 to 20 university).
extern std::array<WText<30>, 30> LookupGrade;
extern std::array<WText<20>, 16> LookupExamTypes;
extern std::array<WText<20>, 16> LookupMyExamTypes;
extern std::array<WText<20>, 16> LookupCourses;

inline constexpr std::string_view kNoForm = "NoForm";

// Copies the four tables of `set` into the arrays, each text cut at its
// array's capacity; a missing table keeps its array as it was, entries past
// an array's end are left out. UI thread only.
void LoadLookupTexts(const TextTableSet& set);
void LoadLookupTexts();

// Puts the built-in texts back (tests and a fresh start).
void ResetLookupTexts();

} // namespace zembrik
