/*
 * Turns the lines of a semicolon-separated text into exams, each with one answer key and one
 * section. ReadSemicolonExams only loads the lines; ReadSemicolonLines checks the header, cuts
 * each line into fields from the left and hands them to MakeExam. Lines without answer letters are
 * passed over, but a refused grade or too many answers refuses the whole file and drops the exams
 * made before it.
 */
#include "imports/semicolon_exams.h"

#include "imports/topic_table.h"
#include "imports/utf16_lines.h"
#include "model/ui_text_format.h"

namespace zembrik {
namespace {

constexpr std::size_t kNameLength = 49;
constexpr std::size_t kInfoLength = 99;

// The next field when a ";" closes it; the rest stays for the next field.
bool TakeField(std::u16string_view& rest, std::u16string_view& field)
{
    const std::size_t end = rest.find(u';');
    // On false neither argument is changed, so an unclosed last field stays in `rest`.
    if (end == std::u16string_view::npos) return false;
    field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

ExamPtr MakeExam(int line, int grade, bool named, std::u16string_view name, std::u16string_view info,
                 const std::u16string& letters, std::u16string_view sectionWord)
{
    ExamPtr exam(NewExam());
    exam->MyType = 1;
    exam->GradeID = static_cast<std::int8_t>(grade);
    if (named) {
        // A name field that is there but blank is replaced by the line's index: the first line
        // after the header gives "BST-001". Without the field, ExamName is not touched.
        if (name.empty())
            exam->ExamName.assign(FormatUiText(u"BST-%03d", {std::int64_t{line}}));
        else
            exam->ExamName.assign(name.substr(0, kNameLength));
    }
    exam->Info.assign(info.substr(0, kInfoLength));
    AnswerKey* key = NewAnswerKey();
    key->Section = 1;
    key->Set = 1;
    key->Len = static_cast<int>(letters.size());
    key->OEs = 1;
    // The loop has no bound of its own; ReadSemicolonLines has already refused more than
    // kMaxKeyQuestions letters.
    for (int k = 0; k < key->Len; ++k) key->Order[k] = k;
    key->Answers.assign(letters);
    AppendAnswerKey(exam.get(), key);
    Section* section = NewSection();
    section->SectionID = 1;
    section->Name.assign(FormatUiText(u"%s 1", {std::u16string(sectionWord)}));
    section->NumQS = key->Len;
    AppendSection(exam.get(), section);
    return exam;
}

} // namespace

SemicolonImport ReadSemicolonExams(const std::filesystem::path& path, std::u16string_view sectionWord)
{
    const Utf16Lines read = ReadUtf16Lines(path);
    if (!read.read) {
        SemicolonImport out;
        out.problem = SemicolonProblem::Unreadable;
        return out;
    }
    return ReadSemicolonLines(read.lines, sectionWord);
}

SemicolonImport ReadSemicolonLines(const std::vector<std::u16string>& lines, std::u16string_view sectionWord)
{
    SemicolonImport out;
    if (lines.empty() || !lines[0].starts_with(kSemicolonHeader)) {
        out.problem = SemicolonProblem::NoHeader;
        out.line = 1;
        return out;
    }
    out.linesRead = 1;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        std::u16string_view rest = lines[n];
        if (!rest.empty() && rest.back() == u'\r') rest.remove_suffix(1);
        // A line that begins with ";" ends the list and is not counted in linesRead.
        if (!rest.empty() && rest.front() == u';') break;
        ++out.linesRead;
        const int line = static_cast<int>(n);
        std::u16string_view grade, name, info;
        if (!TakeField(rest, grade)) continue;
        const bool named = TakeField(rest, name);
        // The result may be ignored: in "5;Deneme;ABCD" no ";" closes the third field, so `info`
        // stays empty and ABCD is read as the answers.
        TakeField(rest, info);
        const std::u16string_view answers = rest.substr(0, rest.find(u';'));
        std::u16string letters;
        // Other characters leave no gap: "A-C" gives two questions, A and C.
        for (char16_t c : answers)
            if (c >= u'A' && c <= u'E') letters += c;
        if (letters.empty()) continue;
        if (letters.size() > static_cast<std::size_t>(kMaxKeyQuestions)) {
            out.problem = SemicolonProblem::TooManyAnswers;
            // `line` is an index from 0, the reported line counts from 1.
            out.line = line + 1;
            out.exams.clear();
            return out;
        }
        const GradeRead g = GradeFromSemicolonText(grade);
        if (!g.ok()) {
            out.problem = SemicolonProblem::GradeTooLarge;
            out.line = line + 1;
            out.exams.clear();
            return out;
        }
        out.exams.push_back(
            MakeExam(line, g.code, named, TrimTopicText(name), TrimTopicText(info), letters, sectionWord));
    }
    return out;
}

} // namespace zembrik
