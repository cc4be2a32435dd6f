#pragma once
// Grade texts of the import and export tables, both ways. A grade code is a
// GradeID: 3-10 the school years 1-8, 11 the high-school preparatory year,
// 12-15 high school, 16 the university preparatory year, 17-20 university.
// Each table kind reads grade texts by a slightly different rule; they all
// live here so that the differences stay visible side by side.

#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// Entries 6, 7 and 8 of ("NoForm", "ImportExcelColumns"): the word of the
// preparatory year, of the university preparatory year, and the word that a
// university year number follows.
struct GradeWords {
    std::u16string preparatory;
    std::u16string universityPreparatory;
    std::u16string university;
};

GradeWords LoadGradeWords();

enum class GradeProblem {
    None,
    Empty,      // nothing left after trimming, where a grade is required
    NotWhole,   // begins with a digit but is not a whole number
    OutOfRange, // a whole number whose code does not fit the byte it is kept in
};

struct GradeRead {
    int code = 0;
    GradeProblem problem = GradeProblem::None;

    bool ok() const { return problem == GradeProblem::None; }
};

// Without blanks and control characters at either end.
std::u16string_view TrimGradeText(std::u16string_view text);

// Exam tables and topic tree tables: a leading digit makes the whole text a
// number n (0 gives 0, 1-8 n+2, 9-12 n+3, from 13 n+4); else the words, in
// the order preparatory, university preparatory, university (the number is
// read from the character after the word's first character); else 0.
GradeRead GradeFromTableText(std::u16string_view text, const GradeWords& words);

// Course lists: the same rules on a text that may not be empty, except that
// a number below 9 always gives n+2 in a text file (so "0" gives 2) while a
// sheet keeps 0 for "0".
enum class CourseListForm { Text, Sheet };
GradeRead GradeFromCourseListText(std::u16string_view text, const GradeWords& words, CourseListForm form);

// Class names of the roster imports: a leading digit makes the leading whole
// number the year, followed by an optional separator (- / . or a blank) and
// section letters without digits; a name that contains the
// university word reads at most (length - 2) characters after the word's
// first character; a name that matches nothing gives 1.
GradeRead GradeFromClassName(std::u16string_view name, const GradeWords& words);

// The semicolon exam file: a capital H anywhere gives 11; otherwise the
// number the text begins with (blanks and a sign allowed, 0 without digits)
// gives n+2 up to 8 and n+3 from 9.
GradeRead GradeFromSemicolonText(std::u16string_view text);

// What the exports write for a code: the words for 11, 16 and 17-20 (the
// university word followed by the year), the school year for 1-10 and 12-15,
// the code itself for anything else.
std::u16string GradeText(int code, const GradeWords& words);

} // namespace zembrik
