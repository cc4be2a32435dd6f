#pragma once
// Own exams from a short semicolon-separated text: a header line that begins
// with "Sınıfı", then one exam per line, "grade;name;description;answers".
// Every exam made has booklet A and one section holding all its questions.

#include "imports/exam_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

enum class SemicolonProblem {
    None,
    Unreadable,
    NoHeader,       // the first line does not begin with "Sınıfı"
    GradeTooLarge,  // a grade number whose code does not fit its byte
    TooManyAnswers, // more than 200 answer letters
};

struct SemicolonImport {
    std::vector<ExamPtr> exams;
    int linesRead = 0; // the header included
    SemicolonProblem problem = SemicolonProblem::None;
    int line = 0; // the line at fault, from 1 as an editor counts

    bool ok() const { return problem == SemicolonProblem::None; }
};

inline constexpr std::u16string_view kSemicolonHeader = u"Sınıfı";

SemicolonImport ReadSemicolonExams(const std::filesystem::path& path, std::u16string_view sectionWord);
SemicolonImport ReadSemicolonLines(const std::vector<std::u16string>& lines, std::u16string_view sectionWord);

} // namespace zembrik
