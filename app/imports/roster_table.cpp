#include "imports/roster_table.h"

#include "imports/exam_export.h"
#include "imports/exam_table.h"

#include "imports/topic_table.h"
#include "imports/utf16_lines.h"
#include "model/number_text.h"
#include "model/report_request.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <optional>
#include <unordered_map>

namespace zembrik {
namespace {

constexpr int kSearchRows = 499;
constexpr int kSearchColumns = 499;
constexpr int kSchoolNameColumns = 50;
constexpr int kStudentSearchRows = 500;

bool Contains(std::u16string_view text, const std::u16string& title)
{
    return !title.empty() && text.find(title) != std::u16string_view::npos;
}

std::u16string Upper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = ToUpperInvariant(c);
    return out;
}

std::u16string Trim(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return std::u16string(text);
}

std::unique_ptr<ListRegistry> ScratchRegistry()
{
    auto r = std::make_unique<ListRegistry>();
    r->followsUseMySchoolInfo = false;
    return r;
}

bool IsText(const ReadCell& c) { return c.kind == ReadCell::Kind::Text; }

// UTF-16 saved without its mark: NULs in the high bytes of the first
// characters, none in the low ones. -1 little-endian, 1 big-endian, 0 neither.
int Utf16WithoutMark(std::string_view bytes)
{
    const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 512);
    if (pairs == 0) return 0;
    std::size_t evenNuls = 0, oddNuls = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenNuls += bytes[2 * i] == '\0';
        oddNuls += bytes[2 * i + 1] == '\0';
    }
    if (evenNuls == 0 && oddNuls * 2 >= pairs) return -1;
    if (oddNuls == 0 && evenNuls * 2 >= pairs) return 1;
    return 0;
}

std::optional<std::u16string> Convert(std::string_view bytes, const char* from)
{
    iconv_t cd = iconv_open("UTF-16LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    std::u16string text((out.size() - toLeft) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return text;
}

std::optional<std::u16string> StrictUtf8ToUtf16(std::string_view bytes) { return Convert(bytes, "UTF-8"); }

std::u16string Cp1254ToUtf16(std::string_view bytes)
{
    // Five bytes are unassigned in cp1254; the lenient UTF-8 reading stands in then.
    std::optional<std::u16string> text = Convert(bytes, "CP1254");
    return text ? *text : Utf8ToUtf16(bytes);
}

// A file that gave no row at all is no roster: replacing by it would empty
// the own school.
RosterImport RefusedWhenEmpty(RosterImport out)
{
    const ListRegistry& r = *out.staged;
    if (out.ok() && r.MyClasses.count == 0 && r.MyTeachers.count == 0 && r.MyStudents.count == 0)
        out.problem = RosterProblem::NoRoster;
    return out;
}

} // namespace

RosterTexts LoadRosterTexts()
{
    RosterTexts t;
    for (int n = 0; n < kRosterTitles; ++n)
        t.titles[static_cast<std::size_t>(n)] = GetText("NoForm", "ExcelColumnsForMySchool", n);
    t.words = LoadGradeWords();
    return t;
}

Class* StageRosterClass(ListRegistry& staged, std::u16string_view text, const GradeWords& words, RosterProblem& problem)
{
    WText<10> name;
    name = Upper(text);
    if (Class* found = FindMyClassByName(staged, name.view())) return found;
    const GradeRead grade = GradeFromClassName(name.view(), words);
    if (!grade.ok()) {
        problem =
            grade.problem == GradeProblem::NotWhole ? RosterProblem::ClassNotWhole : RosterProblem::ClassOutOfRange;
        return nullptr;
    }
    Class* cls = NewClass();
    cls->CID = staged.NextMyClassId++;
    cls->ScID = 1;
    cls->ClassName = name.view();
    cls->GradeID = grade.code;
    InsertMyClassSorted(staged, cls);
    return cls;
}

RosterImport ReadRosterSheet(const std::filesystem::path& path, const RosterTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) {
        RosterImport out;
        out.problem = RosterProblem::NotWorkbook;
        out.readerError = opened.error;
        return out;
    }
    return ReadRosterSheet(*opened.reader, texts);
}

RosterImport ReadRosterSheet(SpreadsheetReader& reader, const RosterTexts& texts)
{
    RosterImport out;
    out.staged = ScratchRegistry();
    ListRegistry& staged = *out.staged;
    const int sheet = reader.activeSheet();
    if (const std::string error = reader.openSheet(sheet); !error.empty()) {
        out.problem = RosterProblem::NotWorkbook;
        out.readerError = error;
        return out;
    }
    const SheetExtent extent = reader.extent(sheet);
    const int cols = std::min(extent.cols, kSearchColumns);
    auto fail = [&](int row, int col, int title, RosterProblem p) {
        out.problem = p;
        out.title = title;
        out.row = row;
        out.column = ColumnLetters(col);
    };

    // The school heading and the teacher table's headings.
    int schoolRow = 0, schoolCol = 0, teacherRow = 0;
    int teacherCols[3] = {0, 0, 0}; // first name, last name, class
    auto teacherKnown = [&] { return teacherCols[0] != 0 && teacherCols[1] != 0 && teacherCols[2] != 0; };
    for (int row = 1; row <= std::min(extent.rows, kSearchRows) && !(schoolRow != 0 && teacherKnown()); ++row)
        for (int col = 1; col <= cols && !(schoolRow != 0 && teacherKnown()); ++col) {
            const ReadCell c = reader.cell(sheet, row, col);
            if (!IsText(c)) continue;
            if (!texts.title(0).empty() && c.text == texts.title(0)) {
                schoolRow = row;
                schoolCol = col;
            } else if (Contains(c.text, texts.title(1))) {
                teacherRow = row;
            } else if (row == teacherRow) {
                for (int k = 0; k < 3; ++k)
                    if (Contains(c.text, texts.title(2 + k))) {
                        teacherCols[k] = col;
                        break;
                    }
            }
        }

    if (schoolRow != 0)
        for (int col = schoolCol + 1; col <= schoolCol + kSchoolNameColumns; ++col) {
            const ReadCell c = reader.cell(sheet, schoolRow, col);
            if (!IsText(c)) continue;
            if (!c.text.empty()) {
                out.hasSchoolName = true;
                out.schoolName = c.text;
            }
            break;
        }

    int studentFrom = schoolRow != 0 ? schoolRow + 1 : 1;
    if (teacherRow != 0 && teacherKnown()) {
        int row = teacherRow + 1;
        for (;; ++row) {
            const ReadCell cls = reader.cell(sheet, row, teacherCols[2]);
            Class* found = nullptr;
            if (IsText(cls) && !cls.text.empty()) {
                RosterProblem p = RosterProblem::None;
                found = StageRosterClass(staged, cls.text, texts.words, p);
                if (found == nullptr) {
                    fail(row, teacherCols[2], 4, p);
                    return out;
                }
            }
            const ReadCell first = reader.cell(sheet, row, teacherCols[0]);
            const ReadCell last = reader.cell(sheet, row, teacherCols[1]);
            if (!IsText(first) || !IsText(last)) break;
            Teacher* t = NewTeacher();
            t->TcID = staged.NextMyTeacherId++;
            t->ScID = 1;
            t->CID = found != nullptr ? found->CID : 0;
            t->Name = CapitalizeNameParts(first.text);
            t->Last = CapitalizeNameParts(last.text);
            InsertMyTeacherSorted(staged, t);
        }
        studentFrom = row + 1;
    }

    int studentRow = 0;
    int studentCols[4] = {0, 0, 0, 0}; // number, first name, last name, class
    auto studentKnown = [&] {
        return std::all_of(std::begin(studentCols), std::end(studentCols), [](int c) { return c != 0; });
    };
    for (int row = studentFrom; row < studentFrom + kStudentSearchRows && row <= extent.rows && !studentKnown(); ++row)
        for (int col = 1; col <= cols && !studentKnown(); ++col) {
            const ReadCell c = reader.cell(sheet, row, col);
            if (!IsText(c)) continue;
            if (Contains(c.text, texts.title(5))) {
                studentRow = row;
            } else if (row == studentRow) {
                for (int k = 0; k < 4; ++k)
                    if (Contains(c.text, texts.title(6 + k))) {
                        studentCols[k] = col;
                        break;
                    }
            }
        }
    if (!studentKnown()) return RefusedWhenEmpty(std::move(out));

    std::unordered_map<int, bool> numbers; // the first row of a number wins
    for (int row = studentRow + 1;; ++row) {
        const ReadCell cls = reader.cell(sheet, row, studentCols[3]);
        if (!IsText(cls)) break;
        Class* found = nullptr;
        if (!cls.text.empty()) {
            RosterProblem p = RosterProblem::None;
            found = StageRosterClass(staged, cls.text, texts.words, p);
            if (found == nullptr) {
                fail(row, studentCols[3], 9, p);
                return out;
            }
        }
        const ReadCell first = reader.cell(sheet, row, studentCols[1]);
        const ReadCell last = reader.cell(sheet, row, studentCols[2]);
        if (!IsText(first) || !IsText(last)) break;
        const ReadCell num = reader.cell(sheet, row, studentCols[0]);
        int number = 0;
        if (num.kind == ReadCell::Kind::Number && std::isfinite(num.number))
            number = static_cast<int>(std::trunc(std::clamp(num.number, double(INT_MIN), double(INT_MAX))));
        else if (IsText(num))
            number = ParseIntLenient(num.text);
        else
            break;
        if (!numbers.emplace(number, true).second) continue;
        Student* s = NewStudent();
        s->SID = staged.NextMyStudentId++;
        s->CID = found != nullptr ? found->CID : 0;
        s->ScID = 1;
        s->ZembrikID = number;
        s->Name = CapitalizeNameParts(Trim(CapitalizeNameParts(first.text)));
        s->Last = CapitalizeNameParts(Trim(CapitalizeNameParts(last.text)));
        AppendMyStudent(staged, s);
    }
    return RefusedWhenEmpty(std::move(out));
}

std::vector<std::u16string> RosterTextLines(std::string_view bytes)
{
    std::u16string text;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto utf16 = [&](std::size_t from, bool little) {
        for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(little ? b(i) | (b(i + 1) << 8) : (b(i) << 8) | b(i + 1)));
    };
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        utf16(2, b(0) == 0xFF);
    } else if (const int order = Utf16WithoutMark(bytes); order != 0) {
        utf16(0, order < 0);
    } else {
        if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) bytes.remove_prefix(3);
        // Notepad's "ANSI" on a Turkish Windows is the one other form seen.
        const std::optional<std::u16string> utf8 = StrictUtf8ToUtf16(bytes);
        text = utf8 ? *utf8 : Cp1254ToUtf16(bytes);
    }
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == 7) {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

RosterImport ReadRosterText(const std::filesystem::path& path, const RosterTexts& texts)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec || size > kMaxTextTableBytes) {
        RosterImport out;
        out.problem = RosterProblem::Unreadable;
        return out;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadRosterTextBytes(bytes, texts);
}

RosterImport ReadRosterTextBytes(std::string_view bytes, const RosterTexts& texts)
{
    RosterImport out;
    out.staged = ScratchRegistry();
    ListRegistry& staged = *out.staged;
    const std::vector<std::u16string> lines = RosterTextLines(bytes);
    enum class Section { None, Teachers, Students } section = Section::None;
    int teacherFields[3] = {0, 0, 0};
    int studentFields[4] = {0, 0, 0, 0};
    std::unordered_map<int, bool> numbers;
    // Fields in the order given, each after the one before: their tab counts.
    auto header = [&](const std::u16string& line, int firstTitle, int count, int* fields) {
        std::size_t last = 0;
        int found[4] = {};
        for (int k = 0; k < count; ++k) {
            const std::u16string& t = texts.title(firstTitle + k);
            const std::size_t at = t.empty() ? std::u16string::npos : line.find(t);
            if (at == std::u16string::npos || (k > 0 && at <= last)) return false;
            found[k] = TabsBefore(line, at);
            last = at;
        }
        std::copy(found, found + count, fields);
        return true;
    };
    // The table's own blank rows part its sections: a blank line in the
    // teacher table adds nothing, one in the student table ends it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        if (const std::size_t at = Contains(line, texts.title(0)) ? line.find(texts.title(0)) : std::u16string::npos;
            at != std::u16string::npos) {
            const std::size_t tab = line.find(u'\t', at);
            const std::u16string name =
                TrimTopicText(std::u16string_view(line).substr(tab == std::u16string::npos ? at : tab));
            if (!name.empty()) {
                out.hasSchoolName = true;
                out.schoolName = name;
            }
            continue;
        }
        if (Contains(line, texts.title(1))) {
            if (header(line, 2, 3, teacherFields)) section = Section::Teachers;
            continue;
        }
        if (section == Section::Teachers && !Contains(line, texts.title(5))) {
            const std::u16string cls = TrimTopicText(TabField(line, teacherFields[2], 19));
            Class* found = nullptr;
            if (!cls.empty()) {
                // Teacher classes keep their case.
                WText<10> name;
                name = cls;
                found = FindMyClassByName(staged, name.view());
                if (found == nullptr) {
                    const GradeRead grade = GradeFromClassName(name.view(), texts.words);
                    if (!grade.ok()) {
                        out.problem = grade.problem == GradeProblem::NotWhole ? RosterProblem::ClassNotWhole
                                                                              : RosterProblem::ClassOutOfRange;
                        out.row = lineNumber;
                        out.column = FormatIntU(teacherFields[2] + 1);
                        out.title = 4;
                        return out;
                    }
                    found = NewClass();
                    found->CID = staged.NextMyClassId++;
                    found->ScID = 1;
                    found->ClassName = name.view();
                    found->GradeID = grade.code;
                    InsertMyClassSorted(staged, found);
                }
            }
            const std::u16string first = CapitalizeNameParts(TrimTopicText(TabField(line, teacherFields[0], 199)));
            const std::u16string last = CapitalizeNameParts(TrimTopicText(TabField(line, teacherFields[1], 199)));
            if (first.empty() || last.empty()) continue;
            Teacher* t = NewTeacher();
            t->TcID = staged.NextMyTeacherId++;
            t->ScID = 1;
            t->CID = found != nullptr ? found->CID : 0;
            t->Name = first;
            t->Last = last;
            InsertMyTeacherSorted(staged, t);
            continue;
        }
        if (Contains(line, texts.title(5))) {
            if (header(line, 6, 4, studentFields)) section = Section::Students;
            continue;
        }
        if (section != Section::Students) continue;
        const int number = ParseIntLenient(TabField(line, studentFields[0], 19));
        if (number == 0) break; // the table's end
        const std::u16string cls = TrimTopicText(TabField(line, studentFields[3], 19));
        if (cls.empty()) {
            out.problem = RosterProblem::ClassEmpty;
            out.row = lineNumber;
            out.column = FormatIntU(studentFields[3] + 1);
            out.title = 9;
            return out;
        }
        RosterProblem p = RosterProblem::None;
        Class* found = StageRosterClass(staged, cls, texts.words, p);
        if (found == nullptr) {
            out.problem = p;
            out.row = lineNumber;
            out.column = FormatIntU(studentFields[3] + 1);
            out.title = 9;
            return out;
        }
        if (!numbers.emplace(number, true).second) continue;
        Student* s = NewStudent();
        s->SID = staged.NextMyStudentId++;
        s->CID = found->CID;
        s->ScID = 1;
        s->ZembrikID = number;
        s->Name = CapitalizeNameParts(TrimTopicText(TabField(line, studentFields[1], 199)));
        s->Last = CapitalizeNameParts(TrimTopicText(TabField(line, studentFields[2], 199)));
        AppendMyStudent(staged, s);
    }
    return RefusedWhenEmpty(std::move(out));
}

RosterReplaceResult ReplaceMySchoolRoster(ListRegistry& live, RosterImport& read)
{
    RosterReplaceResult result;
    ListRegistry& staged = *read.staged;
    // Students whose number school 1 had keep their ids.
    std::unordered_map<int, const Student*> known;
    int largest = 0;
    for (const Student* s = live.MyStudents.head; s != nullptr; s = s->next) {
        largest = std::max(largest, s->SID);
        if (s->ScID == 1) known.emplace(s->ZembrikID, s);
    }
    for (Student* s = staged.MyStudents.head; s != nullptr; s = s->next) {
        if (auto it = known.find(s->ZembrikID); it != known.end()) {
            s->SID = it->second->SID;
            s->GbID = it->second->GbID;
            ++result.studentsKept;
        } else {
            s->SID = 0;
        }
    }
    for (Student* s = staged.MyStudents.head; s != nullptr; s = s->next)
        if (s->SID == 0) s->SID = largest < INT_MAX ? ++largest : INT_MAX;

    ClearReportHistory(live.ReportHistory);
    ClearMyClasses(live);
    ClearMyStudents(live);
    ClearMyTeachers(live);
    while (Class* c = staged.MyClasses.head) {
        Unlink(staged.MyClasses, c);
        c->next = c->prev = nullptr; // the sorted insert keeps links it is not told to set
        InsertMyClassSorted(live, c);
        ++result.classes;
    }
    while (Teacher* t = staged.MyTeachers.head) {
        Unlink(staged.MyTeachers, t);
        t->next = t->prev = nullptr;
        InsertMyTeacherSorted(live, t);
        ++result.teachers;
    }
    int next = 1;
    while (Student* s = staged.MyStudents.head) {
        Unlink(staged.MyStudents, s);
        s->next = s->prev = nullptr;
        next = std::max(next, s->SID < INT_MAX ? s->SID + 1 : INT_MAX);
        AppendMyStudent(live, s);
        ++result.students;
    }
    live.NextMyClassId = staged.NextMyClassId;
    live.NextMyTeacherId = staged.NextMyTeacherId;
    live.NextMyStudentId = next;
    if (read.hasSchoolName) {
        if (School* school = FindMySchool(live, 1)) {
            school->Name = read.schoolName;
        } else {
            School* made = NewSchool();
            made->ScID = 1;
            made->Name = read.schoolName;
            AppendMySchool(live, made);
        }
    }
    return result;
}

int BuildRosterWorkbook(Workbook& book, const ListRegistry& lists, const RosterTexts& texts,
                        std::u16string_view sheetName)
{
    Worksheet& sheet = book.addWorksheet();
    (void)sheet.setName(sheetName);
    sheet.cell(1, 1).setText(texts.title(0));
    if (const School* s = lists.MySchools.head) sheet.cell(1, 2).setText(s->Name.view());
    for (int k = 0; k < 4; ++k) sheet.cell(3, k + 1).setText(texts.title(1 + k));
    auto className = [&](int cid) -> std::u16string {
        if (cid == 0) return {};
        const Class* c = FindMyClass(lists, cid);
        return c != nullptr ? c->ClassName.str() : std::u16string();
    };
    int row = 4, n = 1;
    for (const Teacher* t = lists.MyTeachers.head; t != nullptr; t = t->next, ++row, ++n) {
        sheet.cell(row, 1).setInteger(n);
        sheet.cell(row, 2).setText(t->Name.view());
        sheet.cell(row, 3).setText(t->Last.view());
        if (const std::u16string c = className(t->CID); !c.empty()) sheet.cell(row, 4).setText(c);
    }
    ++row;
    for (int k = 0; k < 5; ++k) sheet.cell(row, k + 1).setText(texts.title(5 + k));
    ++row;
    n = 1;
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next, ++row, ++n) {
        sheet.cell(row, 1).setInteger(n);
        sheet.cell(row, 2).setInteger(s->ZembrikID);
        sheet.cell(row, 3).setText(s->Name.view());
        sheet.cell(row, 4).setText(s->Last.view());
        if (const std::u16string c = className(s->CID); !c.empty()) sheet.cell(row, 5).setText(c);
    }
    return row - 1;
}

RosterExport WriteRosterWorkbook(const ListRegistry& lists, const RosterTexts& texts, std::u16string_view fileName,
                                 const std::filesystem::path& logFolder, const std::tm& localTime)
{
    RosterExport out;
    out.path = ExamExportPath(logFolder, fileName, localTime);
    if (logFolder.empty()) {
        out.error = "no log folder";
        return out;
    }
    try {
        Workbook book;
        BuildRosterWorkbook(book, lists, texts, fileName);
        std::error_code ec;
        std::filesystem::create_directories(logFolder, ec);
        const FileWriteResult saved = book.save(out.path);
        out.written = saved.ok;
        out.error = saved.error;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

} // namespace zembrik
