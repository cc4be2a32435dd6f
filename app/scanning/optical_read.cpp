/*
 * Reads the text lines of optical-reader files into the answer sheets of exam sittings. A file's
 * bytes are split into lines, and one of three line readers finds the exam, school and pupil for
 * each, takes the sitting, finds or makes the pupil's sheet and stores the answers. Steps that
 * fail are counted in the shared OpticalReadResult and the line is passed over. Two orders matter:
 * whether a blank line is set aside is decided before the sheet's answers are touched, and an
 * emptied sheet is removed before the sitting is stamped.
 */
#include "scanning/optical_read.h"

#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "model/record_list.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "scanning/optical_line_layout.h"
#include "scanning/optical_text_codec.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace zembrik {
namespace {

// Characters [from, from + n) of a line's content as an integer; -1 when
// any of them is no digit or lies past the content.
int Number(std::u16string_view content, std::size_t from, std::size_t n)
{
    // Checked first, so a field cut off by the line's end is refused and not read as a shorter
    // number. The fields read here have at most six digits, which fit an int.
    if (from + n > content.size()) return -1;
    int value = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (content[i] < u'0' || content[i] > u'9') return -1;
        value = value * 10 + (content[i] - u'0');
    }
    return value;
}

char16_t At(std::u16string_view content, std::size_t i) { return i < content.size() ? content[i] : u' '; }

// Turns the exports' letters back: A to D give 1 to 4. 0 means no readable letter.
int BookletOf(char16_t letter) { return letter >= u'A' && letter <= u'D' ? letter - u'A' + 1 : 0; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool AllBlank(std::u16string_view answers)
{
    // Works on stored answers, where a blank is '_'; a space would not count. Empty text is blank
    // too.
    return std::all_of(answers.begin(), answers.end(), [](char16_t c) { return c == u'_'; });
}

// A blank (' ', or past the line's end) is stored as '_'.
char16_t Stored(char16_t c) { return c == u' ' ? u'_' : c; }

bool GradeMatches(const ListRegistry& lists, const Student* student, const Exam* exam)
{
    const Class* cls = FindClass(lists, student->CID);
    // A pupil whose class is not found matches no grade, so the line is refused.
    return cls != nullptr && cls->GradeID == exam->GradeID;
}

// The pupils of the student list by school and number. A number that two
// pupils of one school share names neither: storing the line on the first
// would move answers between them.
class PupilsByNumber {
public:
    explicit PupilsByNumber(const ListRegistry& lists)
    {
        for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
            // emplace leaves the first entry in place when the key exists. The entry then becomes
            // null and stays null for a third pupil, so a null value means "shared" and a missing
            // key means "nobody".
            auto [at, fresh] = pupils_.emplace(Key(s->ZembrikID, s->ScID), s);
            if (!fresh) at->second = nullptr;
        }
    }
    // Null when nobody has the number; `shared` when several pupils do.
    const Student* find(int number, int schoolId, bool& shared) const
    {
        const auto at = pupils_.find(Key(number, schoolId));
        shared = at != pupils_.end() && at->second == nullptr;
        return at != pupils_.end() ? at->second : nullptr;
    }

private:
    static std::uint64_t Key(int number, int schoolId)
    {
        // The school fills the upper 32 bits and the number the lower ones: school 3, number 7
        // gives 3 * 2^32 + 7. The cast to 32 bits unsigned keeps a negative number's sign bits out
        // of the school's half.
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(schoolId)) << 32 |
               static_cast<std::uint32_t>(number);
    }
    std::unordered_map<std::uint64_t, const Student*> pupils_;
};

const Student* PupilOfLine(const PupilsByNumber& pupils, int number, int schoolId, int lineNumber,
                           OpticalReadResult& result)
{
    bool shared = false;
    const Student* student = pupils.find(number, schoolId, shared);
    // Shared numbers are listed by line so that the user can be told which lines to look at;
    // unknown ones are just counted. Both give null, and the callers then skip the line.
    if (shared) {
        result.sharedNumberLines.push_back(lineNumber);
    } else if (student == nullptr) {
        ++result.noStudent;
    }
    return student;
}

struct SheetPlace {
    ExamInstance* instance = nullptr;
    Scan* sheet = nullptr;
    bool isNew = false;
};

SheetPlace FindOrMakeSheet(ExamInstance* instance, const Student* student)
{
    SheetPlace place{instance, FindScan(instance, student->SID), false};
    // The new sheet joins the sitting before its answers are known. A caller that finds the line
    // blank therefore has to take it out again with RemoveWhenBlank.
    if (place.sheet == nullptr) {
        place.sheet = NewScan();
        AppendScan(instance, place.sheet);
        place.isNew = true;
    }
    place.sheet->SID = student->SID;
    return place;
}

// Every read that stores, changes or removes a sheet stamps its instance; a
// new sheet marks it unsent.
void Stamp(const SheetPlace& place, const OpticalReadContext& context, OpticalReadResult& result)
{
    // Uses the instance and not the sheet, so it also works after RemoveWhenBlank has cleared
    // place.sheet.
    place.instance->LastModified = context.now;
    MarkSheetsChanged(place.instance);
    if (place.isNew) {
        place.instance->SendStatus = 0;
        place.instance->STS.clear();
    }
    result.touched.insert(place.instance);
    ++result.linesStored;
}

void RemoveWhenBlank(SheetPlace& place, bool condition)
{
    if (condition) {
        RemoveScan(place.instance, place.sheet);
        // Cleared so that nothing after this reaches the removed sheet.
        place.sheet = nullptr;
    }
}

// A blank line for a pupil whose sheet holds answers is set aside, counted.
bool KeepsEarlierAnswers(const SheetPlace& place, std::u16string_view lineAnswers, OpticalReadResult& result)
{
    // False for a sheet just made, so the early exit in the callers cannot leave an empty new
    // sheet in the sitting.
    const bool keep = !place.isNew && BlankReadKeepsSheet(place.sheet, lineAnswers);
    if (keep) ++result.blankKept;
    return keep;
}

// The sheet's answer record at (section, index), fill-in or open-ended: the
// one stored there, else a new one of `type`; it takes `answer`.
template <class Record, class Append>
void StoreAnswerRecord(ChildList<Record>& records, Record* (*make)(), Append append, int section, int index, int type,
                       std::u16string_view answer)
{
    // Section and index identify a record. Reading the same line again replaces its answer and
    // adds no second record; the type is set only when the record is made.
    Record* record = FindFirst(records, [&](const Record& r) { return r.Section == section && r.Index == index; });
    if (record == nullptr) {
        record = make();
        record->Section = section;
        record->Index = index;
        record->Type = type;
        append(record);
    }
    record->Answer.assign(answer);
}

void StoreEssayRecord(Scan* sheet, int section, int index, int type, std::u16string_view answer)
{
    StoreAnswerRecord(
        sheet->essays, NewEssay, [sheet](Essay* e) { AppendScanEssay(sheet, e); }, section, index, type, answer);
}

// A record line: section, index (2), type, then the answer. The exports
// write open-ended records in the fill-in records' shape; the exam's item
// at that place tells which the record is.
void ReadItemLine(const Exam* exam, Scan* sheet, std::u16string_view content, std::size_t sectionAt)
{
    // With "2051ABC" from sectionAt on, this is section 2, index 5, type 1 and the answer "ABC".
    // The answer is cut at ten characters.
    const int section = Number(content, sectionAt, 1);
    const int index = Number(content, sectionAt + 1, 2);
    const int type = Number(content, sectionAt + 3, 1);
    // substr throws when it starts past the end, so a short line is held to its own length and
    // gives an empty answer.
    const std::size_t from = std::min(content.size(), sectionAt + 4);
    const std::u16string_view answer = content.substr(from, 10);
    // Open-ended only when the exam has such an item at that place and no fill-in item; in the
    // other cases the record is stored as fill-in.
    if (FindFibQuestion(exam, section, index) == nullptr && FindEssayQuestion(exam, section, index) != nullptr) {
        StoreEssayRecord(sheet, section, index, type, answer);
        return;
    }
    StoreAnswerRecord(
        sheet->fibs, NewFib, [sheet](Fib* f) { AppendScanFib(sheet, f); }, section, index, type, answer);
}

// The sections a catalogue line of part `part` carries and where: with
// `fixedWidth` 0 in the exam's own fields, else in fields all that wide.
struct LineSections {
    int first = 1;
    int last = 0;
    CatalogueLineLayout layout;
};

LineSections LineLayout(const Exam* exam, int part, int fixedWidth)
{
    LineSections line{1, exam->sections.count, {}};
    // The range starts as the whole exam and the call sets it for the part; the layout then covers
    // just those sections.
    GetSessionSectionRange(exam, part, 1, line.first, line.last);
    line.layout = CatalogueLineLayoutOf(exam, line.first, line.last, fixedWidth);
    return line;
}

// The reader into a selected exam takes fields of 40 from a long line and
// of 20 otherwise; a line of 20-wide fields that carries its tail is long
// for that tail alone.
int SelectedFieldWidth(const Exam* exam, int part, std::u16string_view content, std::size_t lineLength)
{
    // Four fields of 40 end at column 180; the names bring the line to 208 characters, and "\r\n"
    // to 210.
    if (lineLength < 210) return 20;
    const CatalogueLineLayout narrow = LineLayout(exam, part, 20).layout;
    // A 20-wide line with a tail of 40 also has 168 + 40 = 208 characters. When the length fits
    // the narrow layout exactly, the narrow reading wins.
    return narrow.tailLength > 0 && content.size() == narrow.carryingLength() ? 20 : 40;
}

// The read answers as a sheet holds them; what the line does not carry
// counts as blank.
std::u16string AsRead(std::u16string_view carried)
{
    std::u16string answers(carried);
    for (char16_t& c : answers) c = c == u'\0' ? u'_' : Stored(c);
    return answers;
}

// Stores the carried answers; a question the line does not carry keeps
// what the sheet held.
void ReadCatalogueAnswers(Exam* exam, Scan* sheet, bool isNew, const LineSections& line, std::u16string_view carried,
                          char16_t bookletLetter)
{
    int booklet = BookletOf(bookletLetter);
    if (booklet == 0) {
        // Detected over the line's sections.
        Scan probe{};
        // The detection takes a Scan, so the line's answers go into a temporary one and the real
        // sheet stays as it was. They are cut to what its Answers field can hold.
        probe.Set = sheet->Set;
        probe.Answers.assign(AsRead(carried).substr(0, decltype(probe.Answers)::capacity));
        booklet = DetectBookletSetInRange(exam, &probe, line.first, line.last);
    }
    // A booklet without an answer key cannot be scored: with two keys, letter C (3) sets 0. A new
    // sheet takes the line's booklet; an existing one keeps its own.
    if (exam->answerKeys.count < booklet)
        sheet->Set = 0;
    else if (isNew)
        sheet->Set = booklet;
    // Happens when a later line of the same pupil has another booklet. If the sheet is A and this
    // line is B, its answers are moved to their places in A, so the sheet stays in one order.
    const bool convert = sheet->Set != booklet && booklet != 0 && sheet->Set != 0;

    std::u16string answers = sheet->Answers.str();
    // k walks `carried` and must move for each question, stored or not. It stands in the loop
    // header so that `continue` cannot put it out of step with the layout.
    std::size_t k = 0;
    for (const OpticalSectionPlace& place : line.layout.sections) {
        for (int p = 0; p < place.count; ++p, ++k) {
            const char16_t c = carried[k];
            // Leaves the sheet's earlier answer, such as one from the line of another part.
            if (c == u'\0') continue;
            const int q =
                convert ? MapQuestionToBooklet(exam, place.section->SectionID, place.offset + p, booklet, sheet->Set)
                        : p;
            const int question = place.offset + q;
            // The booklet mapping may give a place outside the sheet; such an answer is dropped.
            if (question < 0 || question >= kMaxKeyQuestions) continue;
            const auto target = static_cast<std::size_t>(question);
            // The gap is filled with nulls, not '_', to mark places that no line has written yet.
            if (answers.size() <= target) answers.resize(target + 1, u'\0');
            answers[target] = Stored(c);
        }
    }
    int total = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) total += std::max(0, s->NumQS);
    // The sheet runs to the exam's full length, up to kMaxKeyQuestions, even when this line
    // carried a single part.
    const std::size_t end = static_cast<std::size_t>(std::min(kMaxKeyQuestions, total));
    if (answers.size() < end) answers.resize(end, u'\0');
    // Places still unwritten become blanks, so AllBlank recognises a sheet that holds no answer.
    for (std::size_t i = 0; i < end; ++i)
        if (answers[i] == u'\0') answers[i] = u'_';
    sheet->Answers.assign(answers);
}

int PartOf(char16_t c, int previous)
{
    if (c == u' ') return 0;
    // A digit from 1 to 6 names the part and a blank means 0. An unexpected character keeps the
    // previous part, so after '3' an '8' still reads as 3.
    if (c >= u'1' && c <= u'6') return c - u'0';
    if (c == u'?') return -1;
    return previous;
}

} // namespace

void ReadCatalogueOpticalLines(ListRegistry& lists, const std::vector<std::u16string>& lines,
                               const OpticalReadContext& context, Exam* selectedExam, School* selectedSchool,
                               OpticalReadResult& result)
{
    const bool selected = selectedExam != nullptr;
    const PupilsByNumber pupils(lists);
    // Lives across the lines, because PartOf falls back on the part of the line before.
    int part = 0;
    int lineNumber = 0;
    for (const std::u16string& line : lines) {
        ++lineNumber;
        const std::u16string_view content = LineContent(line);
        // With an exam selected, the ids in the line are ignored and the selection decides; no
        // selected school gives -1. Otherwise columns 0 to 5 hold the school and 6 to 11 the exam.
        const int schoolId = selected ? (selectedSchool != nullptr ? selectedSchool->ScID : -1) : Number(content, 0, 6);
        Exam* exam = selected ? selectedExam : FindExamByInstanceId(lists, Number(content, 6, 6));
        School* school = FindSchool(lists, schoolId);
        // Exam and school are reported together or not at all, so a half-known line clears both.
        result.lastExam = exam != nullptr && school != nullptr ? exam : nullptr;
        result.lastSchool = result.lastExam != nullptr ? school : nullptr;
        if (exam == nullptr || school == nullptr) {
            ++result.noExam;
            continue;
        }
        // Exported answer lines have a digit in column 15 as well, so the length decides. A record
        // has 18 + 5 columns, up to ten of answer and "\r\n", which makes 35.
        const bool fibLine = IsDigit(At(content, 15)) && line.size() <= 39;
        if (!fibLine) part = PartOf(At(content, 18), part);

        ExamInstance* instance = SittingForRead(exam, context.selectedInstance, context.now, context.instanceTimeText);
        const Student* student = PupilOfLine(pupils, Number(content, 14, 4), schoolId, lineNumber, result);
        if (student == nullptr) continue;
        // Checked only for a selected exam, where the line's own exam id plays no part.
        if (selected && !GradeMatches(lists, student, exam)) {
            ++result.otherGrade;
            continue;
        }
        SheetPlace place = FindOrMakeSheet(instance, student);
        LineSections sections;
        std::u16string carried;
        if (!fibLine) {
            sections = LineLayout(exam, part, selected ? SelectedFieldWidth(exam, part, content, line.size()) : 0);
            carried = CarriedAnswers(sections.layout, content);
            // Comes before the writes to ECode, Set and Answers, so a line set aside leaves those
            // as they were.
            if (KeepsEarlierAnswers(place, AsRead(carried), result)) continue;
        }
        place.sheet->ECode.assign(content.substr(0, std::min<std::size_t>(14, content.size())));
        if (fibLine) {
            // Column 18 holds the part, so the section starts at 19.
            ReadItemLine(exam, place.sheet, content, 19);
        } else {
            ReadCatalogueAnswers(exam, place.sheet, place.isNew, sections, carried, At(content, 19));
            // Looks at the merged sheet and not at this line alone: a blank second part does not
            // remove the answers of the first.
            RemoveWhenBlank(place, AllBlank(place.sheet->Answers.view()));
        }
        Stamp(place, context, result);
    }
}

// An own-exam file's open-ended record: the school (5 digits), the exam
// (5), the pupil's number (4), then part, section, index (2), type and the
// answer, as the own-exam export writes it. Stored on the pupil's sheet of
// the sitting; false when the line is not one.
bool ReadOwnEssayLine(ListRegistry& lists, const PupilsByNumber& pupils, std::u16string_view content,
                      const OpticalReadContext& context, Exam* myExam, int lineNumber, OpticalReadResult& result)
{
    // Nineteen characters cover the fixed columns, so the substr at 19 below stays in range; a
    // line of just that length has an empty answer.
    if (content.size() < 19 || Number(content, 5, 5) != myExam->IID) return false;
    const int schoolId = Number(content, 0, 5);
    School* school = schoolId >= 0 ? FindSchool(lists, schoolId) : nullptr;
    if (school == nullptr) return false;
    result.lastExam = myExam;
    result.lastSchool = school;
    const Student* student = PupilOfLine(pupils, Number(content, 10, 4), schoolId, lineNumber, result);
    // True means the line was recognised, not that it was stored. False here would make the caller
    // stop the whole read.
    if (student == nullptr) return true;
    if (!GradeMatches(lists, student, myExam)) {
        ++result.otherGrade;
        return true;
    }
    ExamInstance* instance = SittingForRead(myExam, context.selectedMyInstance, context.now, context.instanceTimeText);
    SheetPlace place = FindOrMakeSheet(instance, student);
    StoreEssayRecord(place.sheet, Number(content, 15, 1), Number(content, 16, 2), Number(content, 18, 1),
                     content.substr(19, 50));
    Stamp(place, context, result);
    return true;
}

void ReadMyExamOpticalLines(ListRegistry& lists, const std::vector<std::u16string>& lines,
                            const OpticalReadContext& context, Exam* myExam, OpticalReadResult& result)
{
    if (myExam == nullptr) return;
    const PupilsByNumber pupils(lists);
    int lineNumber = 0;
    for (const std::u16string& line : lines) {
        ++lineNumber;
        // Measured on the line with its line end: 20 + 5 columns, ten of answer and "\r\n" make
        // 37.
        const bool fibLine = IsDigit(At(line, 15)) && line.size() <= 37;
        // Padding works on the content: a last line without its line feed
        // keeps its last answer.
        const std::u16string_view content = LineContent(line);
        // The first eleven columns hold the national id, which is passed over; the pupil is found
        // by school and number.
        const int schoolId = Number(content, 11, 5);
        School* school = schoolId >= 0 ? FindSchool(lists, schoolId) : nullptr;
        if (school == nullptr) {
            // The export's open-ended records carry no national id in front.
            if (ReadOwnEssayLine(lists, pupils, content, context, myExam, lineNumber, result)) continue;
            // A line that fits neither shape ends the read. Sheets stored from earlier lines
            // remain, and the flag tells the caller that the rest was not read.
            result.stopped = true;
            return;
        }
        result.lastExam = myExam;
        result.lastSchool = school;
        ExamInstance* instance =
            SittingForRead(myExam, context.selectedMyInstance, context.now, context.instanceTimeText);
        const Student* student = PupilOfLine(pupils, Number(content, 16, 4), schoolId, lineNumber, result);
        if (student == nullptr) continue;
        if (!GradeMatches(lists, student, myExam)) {
            ++result.otherGrade;
            continue;
        }
        SheetPlace place = FindOrMakeSheet(instance, student);
        if (fibLine) {
            ReadItemLine(myExam, place.sheet, content, 21);
        } else {
            std::u16string answers;
            std::size_t at = 21;
            // Answers follow each other without gaps, so one running column serves all sections.
            // Columns past the line's end read as blanks.
            for (const Section* s = myExam->sections.head; s != nullptr; s = s->next)
                for (int p = 0; p < s->NumQS; ++p) answers += Stored(At(content, at++));
            if (answers.size() > 200) answers.resize(200);
            if (KeepsEarlierAnswers(place, answers, result)) continue;
            int booklet = BookletOf(At(content, 20));
            // A letter beyond the number of answer keys counts as no booklet.
            if (myExam->answerKeys.count < booklet) booklet = 0;
            place.sheet->Set = booklet;
            // Replaces the whole sheet; own-exam lines have no parts to merge.
            place.sheet->Answers.assign(answers);
            // A marked booklet keeps an otherwise blank new sheet: the pupil handed one in.
            RemoveWhenBlank(place, AllBlank(answers) && booklet == 0);
        }
        Stamp(place, context, result);
    }
}

void ReadOpticalLines2(ListRegistry& lists, const std::vector<std::u16string>& lines, const OpticalReadContext& context,
                       OpticalReadResult& result)
{
    const PupilsByNumber pupils(lists);
    int lineNumber = 0;
    for (const std::u16string& line : lines) {
        ++lineNumber;
        // Too short to reach the exam id, which ends at column 188. Such lines are passed over
        // without a count, though lineNumber still moves on so that reported numbers match the
        // file.
        if (line.size() < 188) continue;
        const std::u16string_view content = LineContent(line);
        const int schoolId = Number(content, 178, 5);
        Exam* exam = FindExamByInstanceId(lists, Number(content, 183, 5));
        School* school = FindSchool(lists, schoolId);
        result.lastExam = exam != nullptr && school != nullptr ? exam : nullptr;
        result.lastSchool = result.lastExam != nullptr ? school : nullptr;
        if (exam == nullptr || school == nullptr) {
            ++result.noExam;
            continue;
        }
        ExamInstance* instance = SittingForRead(exam, context.selectedInstance, context.now, context.instanceTimeText);
        const Student* student = PupilOfLine(pupils, Number(content, 7, 4), schoolId, lineNumber, result);
        if (student == nullptr) continue;
        SheetPlace place = FindOrMakeSheet(instance, student);
        std::u16string answers;
        std::size_t field = 49;
        // Sections stand 25 columns apart whatever their question count: the first at 49, the
        // second at 74, the third at 99.
        for (const Section* s = exam->sections.head; s != nullptr; s = s->next, field += 25)
            for (int p = 0; p < s->NumQS; ++p) answers += Stored(At(content, field + static_cast<std::size_t>(p)));
        if (answers.size() > 200) answers.resize(200);
        if (KeepsEarlierAnswers(place, answers, result)) continue;
        Scan* sheet = place.sheet;
        sheet->ECode.assign(content.substr(178, 10));
        // A blank date field leaves the date the sheet already has.
        if (At(content, 41) != u' ') sheet->BDate.assign(content.substr(41, 8));
        const int booklet = BookletOf(At(content, 39));
        sheet->Set = booklet;
        sheet->Answers.assign(answers);
        RemoveWhenBlank(place, AllBlank(answers) && booklet == 0);
        Stamp(place, context, result);
    }
}

std::u16string SharedNumberLinesText(std::u16string_view fileName, const std::vector<int>& lines)
{
    std::u16string numbers;
    for (int line : lines) {
        if (!numbers.empty()) numbers += u", ";
        numbers += FormatIntU(line);
    }
    return FormatUiText(GetText("NoForm", "ImportDetails", 46), {std::u16string(fileName), numbers});
}

OpticalReadResult ReadCatalogueOpticalFile(ListRegistry& lists, const std::filesystem::path& path,
                                           const OpticalReadContext& context, Exam* selectedExam,
                                           School* selectedSchool)
{
    OpticalReadResult result;
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return result;
    // Set once the bytes are there, so the caller can tell an unreadable file from one that gave
    // no sheets.
    result.opened = true;
    ReadCatalogueOpticalLines(lists, DecodeOpticalFileLines(*bytes), context, selectedExam, selectedSchool, result);
    return result;
}

OpticalReadResult ReadMyExamOpticalFile(ListRegistry& lists, const std::filesystem::path& path,
                                        const OpticalReadContext& context, Exam* myExam)
{
    OpticalReadResult result;
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return result;
    result.opened = true;
    ReadMyExamOpticalLines(lists, DecodeOpticalFileLines(*bytes), context, myExam, result);
    return result;
}

OpticalReadResult ReadOpticalFile2(ListRegistry& lists, const std::filesystem::path& path,
                                   const OpticalReadContext& context)
{
    OpticalReadResult result;
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return result;
    result.opened = true;
    // This kind of file is split as UTF-16 directly, while the other two go through
    // DecodeOpticalFileLines.
    ReadOpticalLines2(lists, SplitOpticalUtf16Lines(*bytes), context, result);
    return result;
}

} // namespace zembrik
