/*
 * Builds the frames of an answer list: headers that label up to 25 questions with number and key
 * letter, and pupil rows that show the marks on a coloured grid. QuestionChunks cuts a run of
 * questions into such pieces, and header and row take the same AnswerChunk, whose base turns a
 * question number within a section into a position in the key. The class and school forms share
 * one builder for headers and one for rows. A header keeps its section in its fields, from which
 * HeaderClickQuestion turns a clicked label back into a question number counted over the whole
 * exam.
 */
#include "report_model/answer_list_frames.h"

#include "report_model/answer_marks.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_texts.h"
#include "report_model/item_stats.h"
#include "report_model/student_card.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "scoring/sheet_scoring.h"

#include <charconv>

namespace zembrik {

namespace {

// Used only for an exam without any answer key; otherwise the grid has as many columns as the
// chunk has questions.
constexpr int kColumns = 50;
// A chunk is at most this many questions; a header labels no more, though
// its grid rows keep the design's 50 columns.
constexpr int kChunkQuestions = 25;
// Shared by header labels and grid cells so that they stay in line: question n's number starts at
// 263 + 18(n - 1), its cell at 260 + 18(n - 1).
constexpr int kPitch = 18;
constexpr int kGridLeft = 260;

enum class HeaderForm { Class, School };

// Lays out all 25 label pairs hidden, then fills and shows those the chunk uses. groupId is the
// class or school id and goes only into the object name.
FrameModel FillTextFrame(HeaderForm form, const Exam* exam, int groupId, const ReportRequest& request, int left,
                         int top, const AnswerChunk& chunk, const std::u16string& sectionName, int userType)
{
    const bool school = form == HeaderForm::School;
    FrameModel f;
    f.className = school ? frame_class::kSchoolTextFrame : frame_class::kClassTextFrame;
    f.w = 1172;
    f.h = 57;
    // Four leading items and 25 pairs make 54, the full count of the school form; the class form
    // has one item fewer.
    f.items.reserve(4 + 2 * kChunkQuestions);
    const FontSpec title = FrameFont(13, true);
    if (school)
        f.add(PartItem("ClassNameText", ControlType::StaticText, 0, 10, 37, 20, u"Şube", title, FrameAlign::Centre));
    f.add(PartItem("StNoText", ControlType::StaticText, school ? 40 : 0, 10, 37, 20, u"No", title, FrameAlign::Centre));
    FrameItem name =
        PartItem("StudentNameText", ControlType::StaticText, school ? 80 : 40, 10, 102, 20, u"Adı ve Soyadı", title);
    name.autoSize = true;
    f.add(std::move(name));
    FrameItem section =
        PartItem("SectNameText", ControlType::StaticText, 263, 10, school ? 56 : 37, 20, u"Sorular", title);
    section.autoSize = true;
    f.add(std::move(section));
    // Question n's number and key letter are items firstQuestion + 2(n - 1) and the one after it.
    const std::size_t firstQuestion = f.items.size();
    for (int n = 1; n <= kChunkQuestions; ++n) {
        // The name carries the column within the chunk, not the question number;
        // HeaderClickQuestion looks the label up by it.
        FrameItem ql = PartItem("QL" + std::to_string(n), ControlType::Label, 263 + kPitch * (n - 1), 28, 16, 13, {},
                                FrameFont(11, true, true), FrameAlign::Centre);
        ql.color = colours::kNavy;
        ql.visible = false;
        ql.link = true;
        f.add(std::move(ql));
        FrameItem qa = PartItem("QA" + std::to_string(n), ControlType::Label, 262 + kPitch * (n - 1), 42, 16, 13, {},
                                FrameFont(11, true), FrameAlign::Centre);
        qa.visible = false;
        qa.link = true;
        f.add(std::move(qa));
    }
    // Runs before the section's name is set below, so a general text for SectNameText cannot
    // replace that name.
    ApplyFrameTexts(f, school ? "SchoolTextFrame" : "ClassTextFrame", userType);
    f.keepRequest(request);
    f.fields.ExamId = exam->EID;
    f.fields.SectionId = chunk.sectionId;
    f.fields.FirstQuestion = chunk.first;
    f.fields.LastQuestion = chunk.last;
    f.fields.QuestionBase = chunk.base;
    f.fields.BookletSet = chunk.booklet;
    // Exam 12, class 5, questions 26 to 50 of section 3 in booklet 1 give CT12_5_26_3_1.
    f.objectName = NameOf("CT%d_%d_%d_%d_%d", exam->EID, groupId, chunk.first, chunk.sectionId, chunk.booklet);
    f.item("SectNameText")->caption = sectionName;
    f.x = left;
    f.y = top;
    const AnswerKey* key = KeyOfBooklet(exam, chunk.booklet);
    // Without a key for the booklet the header keeps its titles, its height of 57 and hidden
    // question labels.
    if (key == nullptr) return f;
    f.h = 58;
    for (int j = chunk.first; j <= chunk.last; ++j) {
        const int n = j - chunk.first + 1;
        if (n > kChunkQuestions) break;
        // j counts within the section and q within the key: with base 41, question 3 of the
        // section is at position 43.
        const int q = chunk.base + j - 1;
        // In the school form four items come first, so question 3 of the chunk has items 8 and 9.
        // The pointers hold because nothing is added to the items any more.
        FrameItem* ql = &f.items[firstQuestion + 2 * static_cast<std::size_t>(n - 1)];
        FrameItem* qa = ql + 1;
        ql->caption = IntText(j);
        ql->visible = qa->visible = true;
        const char16_t letter = CharAt(key->Answers, q);
        // Tested first, so a cancelled question shows the star whatever its type. Being disabled,
        // its number also makes HeaderClickQuestion return 0.
        if (IsCancelledQuestion(*key, q)) {
            qa->caption = u"*";
            ql->enabled = qa->enabled = false;
            ql->link = qa->link = false;
        } else if (FindFibAtKeyPosition(exam, *key, q) != nullptr) {
            qa->caption = school ? u"BD" : u"AU";
        } else if (FindEssayAtKeyPosition(exam, *key, q) != nullptr) {
            qa->caption = u"AU";
        } else {
            // A position without a key letter gets an empty caption, though its number stays
            // visible and linked.
            qa->caption = letter != 0 ? std::u16string(1, letter) : std::u16string();
        }
        // Two letters fit the 16-pixel column only a size smaller.
        if (qa->caption.size() > 1) qa->font.pixelSize = 9;
    }
    return f;
}

// Writes to row 0, the only row these grids have; the grid must be resized before the call.
void SetCell(GridModel& grid, int col, std::u16string text, FrameColor background)
{
    FrameCell& cell = grid.cell(col, 0);
    cell.text = std::move(text);
    cell.hasBackground = true;
    cell.background = background;
}

// The marks of one chunk in booklet A's question order.
void FillAnswerCells(GridModel& grid, const Exam* exam, Scan* sheet, const AnswerChunk& chunk, KeyReadings* readings)
{
    // The key comes from the booklet of the sheet, not from chunk.booklet, since the marks were
    // made in that booklet's order.
    const AnswerKey* key = BookletOfSheet(exam, sheet).key;
    if (key == nullptr) return; // a booklet without a key: nothing to judge the marks by
    KeyReadings own(exam);
    // A caller filling many rows can pass one KeyReadings for all of them; with null, a local one
    // serves this call alone.
    KeyReadings& read = readings != nullptr ? *readings : own;
    for (int j = chunk.first; j <= chunk.last; ++j) {
        // Columns count from 0 at the chunk's start: in questions 26 to 50, question 30 goes into
        // column 4.
        const int c = j - chunk.first;
        const KeyReadings::Question question = read.of(*key, chunk.base + j - 1);
        // The position in the pupil's own booklet. Verdict and letter must both use it, or a cell
        // would show one question's letter in another's colour.
        const int q = question.position;
        const AnswerMark m = MarkOfVerdict(JudgeQuestion(exam, read.items(), *key, *sheet, q));
        const char16_t mark = CharAt(sheet->Answers, q);
        // A missing character is drawn as an underscore, so a judged cell does not appear empty.
        const std::u16string letter(1, mark != 0 ? mark : u'_');
        switch (m.kind) {
        case ShownMark::Right:
            // Questions with a fib entry show a fixed two-letter mark, here and for Wrong, instead
            // of the single character from the sheet.
            SetCell(grid, c, question.fib != nullptr ? u"DY" : letter, colours::kLime);
            break;
        case ShownMark::Wrong:
            SetCell(grid, c, question.fib != nullptr ? u"YY" : letter, colours::kRed);
            break;
        case ShownMark::Blank:
            SetCell(grid, c, u"_", colours::kWhite);
            break;
        case ShownMark::Credit: {
            SetCell(grid, c, IntText(m.credit), CreditBackground(m.credit));
            FrameCell& cell = grid.cell(c, 0);
            cell.hasFont = true;
            // Copies the grid's font, which FillItemsRow has already made bold, and changes only
            // the size.
            cell.font = grid.font;
            cell.font.pixelSize = PointsToPixels(6);
            break;
        }
        // The cell keeps neither text nor background of its own.
        case ShownMark::None:
            break;
        }
    }
}

// `cls` is the pupil's class on the school form; `school` false: the class form.
FrameModel FillItemsRow(bool school, const Class* cls, const Exam* exam, const Student& student, Scan* sheet,
                        int instanceId, const ReportRequest& request, int left, int top, const AnswerChunk& chunk,
                        KeyReadings* readings)
{
    FrameModel f;
    f.items.reserve(school ? 3 : 2);
    f.className = school ? frame_class::kSchoolItemsFrame2 : frame_class::kClassItemsFrame2;
    f.w = 1170;
    f.h = 21;
    const FontSpec linkFont = FrameFont(13, true, true);
    auto link = [&](std::string name, ControlType type, int x, int w, int h, FrameAlign align) {
        FrameItem i = PartItem(std::move(name), type, x, 2, w, h, {}, linkFont, align);
        i.color = colours::kNavy;
        i.link = true;
        return i;
    };
    if (school) f.add(link("ClassNameText", ControlType::StaticText, 0, 40, 17, FrameAlign::Centre));
    f.add(link("StNoText", ControlType::StaticText, school ? 41 : 0, 40, 20, FrameAlign::Right));
    FrameItem name =
        link("StudentNameText", ControlType::Label, school ? 85 : 45, school ? 176 : 216, 17, FrameAlign::Left);
    name.wordWrap = true;
    f.add(std::move(name));
    GridModel grid;
    grid.name = "ScoresGrid";
    grid.x = kGridLeft;
    grid.y = 1;
    grid.w = 901;
    grid.h = 18;
    grid.font = FrameFont(11);
    // With a key the grid is sized for the chunk below.
    if (exam->answerKeys.head == nullptr) grid.resize(kColumns, 1, kPitch, 17);
    f.grids.push_back(std::move(grid));
    f.keepRequest(request);
    f.fields.ExamId = exam->EID;
    f.fields.InstanceId = instanceId;
    // The sheet is read here before any key is looked for, so even an exam without keys needs one.
    f.fields.SheetStudentId = sheet->SID;
    f.fields.StudentId = student.SID;
    f.fields.SectionId = chunk.sectionId;
    f.fields.FirstQuestion = chunk.first;
    f.fields.LastQuestion = chunk.last;
    f.fields.QuestionBase = chunk.base;
    f.fields.BookletSet = chunk.booklet;
    // Pupil 731 with questions 26 to 50 of section 3 in booklet 1 gives C731_26_3_1.
    f.objectName = NameOf("C%d_%d_%d_%d", student.SID, chunk.first, chunk.sectionId, chunk.booklet);
    f.x = left;
    f.y = top;
    f.item("StNoText")->caption = IntText(student.ZembrikID);
    f.item("StudentNameText")->caption = AnswerListName(student);
    if (school) {
        f.item("ClassNameText")->caption = cls != nullptr ? cls->ClassName.str() : u"-";
    }
    // Without any key nothing can be judged: the row keeps its height of 21 and its 50 empty
    // columns.
    if (exam->answerKeys.head == nullptr) return f;
    f.h = 18;
    // The local grid was moved into the frame, so from here on the frame's own copy must be used.
    GridModel& g = f.grids.front();
    const int columns = chunk.last - chunk.first + 1;
    // Comes before the alignment and the cells, which both rely on the new column count: questions
    // 51 to 60 give 10 columns.
    g.resize(columns, 1, kPitch, 17);
    g.font.bold = true;
    g.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Centre);
    FillAnswerCells(g, exam, sheet, chunk, readings);
    return f;
}

} // namespace

// Pairs are 1-based and inclusive: 60 questions give 1 to 25, 26 to 50 and 51 to 60. Zero
// questions give an empty list.
std::vector<std::pair<int, int>> QuestionChunks(int n)
{
    std::vector<std::pair<int, int>> out;
    for (int start = 1; start <= n; start += kChunkQuestions)
        out.emplace_back(start, start + std::min(kChunkQuestions, n - start + 1) - 1);
    return out;
}

// Adds the sizes of the sections before the given one. With sections 1, 2 and 3 of 20, 15 and 10
// questions, question 4 of section 3 becomes 39. The list must be in ascending id order, since the
// walk stops at the first id that is not smaller.
int QuestionOffset(const Exam* exam, int sectionId, int n)
{
    for (const Section* s = exam->sections.head; s != nullptr && s->SectionID < sectionId; s = s->next) n += s->NumQS;
    return n;
}

// column runs from 1 within the chunk. The result is 0 when there is no question to open: an
// unknown or hidden label, a cancelled question or no exam.
int HeaderClickQuestion(const FrameModel& header, const Exam* exam, int column)
{
    const FrameItem* ql = header.item("QL" + std::to_string(column));
    if (ql == nullptr || !ql->visible || !ql->enabled || exam == nullptr) return 0;
    // The caption holds the question's number within its section: column 3 of a chunk starting at
    // 26 reads 28. It is narrowed to char because from_chars does not take UTF-16.
    const std::string digits(ql->caption.begin(), ql->caption.end());
    int j = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), j).ec != std::errc{}) return 0;
    return QuestionOffset(exam, header.fields.SectionId, j);
}

FrameModel FillClassTextFrame(const Exam* exam, int classId, const ReportRequest& request, int left, int top,
                              const AnswerChunk& chunk, const std::u16string& sectionName, int userType)
{
    return FillTextFrame(HeaderForm::Class, exam, classId, request, left, top, chunk, sectionName, userType);
}

FrameModel FillSchoolTextFrame(const Exam* exam, int schoolId, const ReportRequest& request, int left, int top,
                               const AnswerChunk& chunk, const std::u16string& sectionName, int userType)
{
    return FillTextFrame(HeaderForm::School, exam, schoolId, request, left, top, chunk, sectionName, userType);
}

FrameModel FillClassItemsFrame2(const Exam* exam, const Student& student, Scan* sheet, int instanceId,
                                const ReportRequest& request, int left, int top, const AnswerChunk& chunk,
                                KeyReadings* readings)
{
    // The class form has no class column, so no class is passed.
    return FillItemsRow(false, nullptr, exam, student, sheet, instanceId, request, left, top, chunk, readings);
}

// A null cls is allowed and shows as a dash in the class column.
FrameModel FillSchoolItemsFrame2(const Class* cls, const Exam* exam, const Student& student, Scan* sheet,
                                 int instanceId, const ReportRequest& request, int left, int top,
                                 const AnswerChunk& chunk, KeyReadings* readings)
{
    return FillItemsRow(true, cls, exam, student, sheet, instanceId, request, left, top, chunk, readings);
}

std::u16string AnswerListName(const Student& student)
{
    std::u16string name = student.Name.str() + u" " + student.Last.str();
    // Names of up to 28 characters stay whole. Longer ones are cut to their first 29 and marked
    // with dots, which keeps the result within 33.
    if (name.size() >= 29) name = FirstChars(name, 29) + u" ...";
    return name;
}

} // namespace zembrik
