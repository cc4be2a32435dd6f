/*
 * Sorts a population's students under the answer each gave to a question and stacks the result as
 * page frames. BuildQuestionDetailReport makes one pass per booklet, or a single pass with booklet
 * 0, and hands the bottom of one pass to the next as its top. Within a pass CollectAndShow sizes
 * one row per key position, Collect files the students into the rows' lists, and ShowRow then
 * writes the rows out. Collect must finish first, since the captions carry the lists' counts. All
 * frames go through one DetailWriter, which keeps the running top.
 */
#include "report_model/answer_reports.h"

#include "report_model/frame_parts.h"
#include "report_model/item_stats.h"

#include "model/exam_lookups.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "scoring/sheet_scoring.h"

namespace zembrik {

namespace {

// The names are copied out of the student record. `number` is what the line prints, while `sid` is
// what its link carries.
struct DetailStudent {
    int sid = 0;
    int number = 0;
    std::u16string first, last;
};

// Lists: A-E, empty, invalid.
constexpr int kEmptyList = 5;
// A to E take lists 0 to 4, so a mark's list is its distance from A, and these two follow directly
// after.
constexpr int kInvalidList = 6;

// The lists change meaning with the kind of question. A fill-in uses 0 for grade 1, 1 for grade 2
// and the empty list for any other grade; choice and open-ended questions use the letter marked.
struct DetailRow {
    int question = 0;
    int numberInSection = 0;
    char16_t key = 0;
    int sectionId = 0;
    std::u16string sectionName;
    int fillIn = 0, openEnded = 0;
    const Essay* essay = nullptr;
    const Fib* fib = nullptr;
    std::vector<DetailStudent> lists[7];
    int count(int list) const { return static_cast<int>(lists[list].size()); }
};

// Rows sized by the key, so questions past 100 and long section names fit.
struct QuestionWork {
    // Indexed by question number less one, even when a single question is asked for.
    std::vector<DetailRow> rows;
};

// Turns a question number counted from 1 into row indexes counted from 0; zero or less means the
// whole key. With 40 questions, 3 gives {2}, 0 gives 0 to 39, and 41 gives nothing rather than an
// index past the rows.
std::vector<int> Range(int question, int count)
{
    std::vector<int> out;
    if (question > 0) {
        if (question <= count) out.push_back(question - 1);
        return out;
    }
    for (int i = 0; i < count; ++i) out.push_back(i);
    return out;
}

// Fills the rows of `range` from the students' sheets. With booklet 0 all sheets count and each is
// read through its own key; with a booklet number only that booklet's sheets count, read in that
// booklet's order.
void Collect(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance, const AnswerKey& key, int booklet,
             const std::vector<int>& range, const std::vector<int>& students, QuestionWork& work)
{
    const RecordIndexPtr index = IndexFor(in.index, *in.lists, instance);
    for (int i : range) {
        DetailRow& row = work.rows[static_cast<std::size_t>(i)];
        for (int sid : students) {
            const Student* student = index->student(sid);
            Scan* sheet = index->scan(sid);
            if (student == nullptr || sheet == nullptr) continue;
            auto [set, sheetKey] = BookletOfSheet(exam, sheet);
            row.question = i + 1;
            if (const Section* s = FindSectionOfQuestion(exam, i + 1)) {
                int before = 0;
                // Subtracting the questions of the sections before gives the place within the
                // section: with sections of 20 and 20, question 25 has 20 before it and is number
                // 5.
                for (const Section* t = exam->sections.head; t != s; t = t->next) before += t->NumQS;
                row.numberInSection = i + 1 - before;
                row.sectionId = s->SectionID;
                row.sectionName = s->Name.str();
            }
            if (booklet > 0) {
                // The number and section are already set here, so the row keeps its heading when
                // the students' sheets are all of other booklets.
                if (set != booklet) continue;
                sheetKey = &key;
            }
            if (sheetKey == nullptr) continue; // a booklet without a key: its marks cannot be placed
            // A booklet's own report numbers questions as that booklet prints them, so the index
            // is the position. Otherwise the same question may sit elsewhere in each sheet's
            // booklet and must be looked up before any mark is read.
            const int k = booklet > 0 ? i : KeyPositionOf(*sheetKey, i);
            const Fib* fib = FindFibAtKeyPosition(exam, *sheetKey, k);
            if (const Essay* essay = FindEssayAtKeyPosition(exam, *sheetKey, k)) {
                row.openEnded = 1;
                row.essay = essay;
            }
            const DetailStudent entry{student->SID, student->ZembrikID, student->Name.str(), student->Last.str()};
            if (fib != nullptr) {
                row.fillIn = 1;
                row.fib = fib;
                const Fib* answer = FindScanFibAnswer(exam, sheet, *fib);
                // A sheet with no answer for this blank counts as grade 0 and so lands in the
                // empty list.
                const int grade = answer != nullptr ? CheckFibAnswer(*answer, *fib) : 0;
                row.lists[grade == 1 ? 0 : grade == 2 ? 1 : kEmptyList].push_back(entry);
            } else {
                // Open-ended questions come this way too, their letter standing for the credit
                // given. A character other than A to E, `_` or `?` puts the student in no list.
                const char16_t mark = CharAt(sheet->Answers, k);
                if (mark == u'_')
                    row.lists[kEmptyList].push_back(entry);
                else if (mark == u'?')
                    row.lists[kInvalidList].push_back(entry);
                else if (mark >= u'A' && mark <= u'E')
                    row.lists[mark - u'A'].push_back(entry);
            }
            // ShowRow tests this letter before writing groups: a fill-in has to carry A, an
            // open-ended question E. The line is reached only through a sheet with a key, so a row
            // without one keeps 0 and gets no groups.
            row.key = fib != nullptr         ? u'A'
                      : row.essay != nullptr ? BestEssayChoice(*row.essay)
                                             : CharAt(sheetKey->Answers, k);
        }
    }
}

// Counters for header names and for line ids, kept apart and carried through all rows of one pass
// so that neither repeats within it.
struct Numbering {
    int title = 0;
    int line = 0;
};

// Stacks frames downwards on the page it refers to, so the page must outlive it.
class DetailWriter {
public:
    DetailWriter(AnswerReportPage& page, const ReportRequest& request, int top)
        : page_(page), request_(request), top_(top)
    {}

    // A student id other than 0 makes the line a link and travels in its request. The request is
    // copied per line, so one student's id does not reach the next line.
    void line(int id, std::u16string text, bool bold, int size, int studentId = 0)
    {
        TextItem item;
        item.id = id;
        item.bold = bold ? 1 : 0;
        item.size = size;
        item.link = studentId != 0 ? 1 : 0;
        item.value = studentId;
        item.text = std::move(text);
        ReportRequest r = request_;
        r.StudentSel = studentId;
        add(FillTextItemFrm(top_, 0, r, item));
    }
    void add(FrameModel f)
    {
        // The next top comes from the frame's own position and height, read before the frame is
        // moved away.
        top_ = f.y + f.h;
        page_.bottom = std::max(page_.bottom, top_);
        page_.frames.push_back(std::move(f));
    }
    int top() const { return top_; }

private:
    AnswerReportPage& page_;
    ReportRequest request_;
    int top_;
};

// `n` picks the caption: twice the letter's index for the right choice, one more for a wrong one,
// 10 empty, 11 invalid, 12 and 13 for fill-ins, 14 to 16 for open-ended questions.
std::u16string GroupCaption(int n, const std::vector<UiTextArg>& args)
{
    return FormatUiText(GetText("QuestionDetailReport", "ListColumn", n), args);
}

// An empty list still gets its caption, which then shows a count of 0.
void Group(DetailWriter& w, Numbering& num, int n, const std::vector<UiTextArg>& args,
           const std::vector<DetailStudent>& list)
{
    w.line(num.line++, GroupCaption(n, args), true, 10);
    for (const DetailStudent& s : list)
        w.line(num.line++, IntText(s.number) + u" " + s.first + u" " + s.last, false, 10, s.sid);
}

} // namespace

namespace {

// Writes one question: a report header of its own, the question line, then the groups its kind
// calls for.
void ShowRow(const AnswerReportInputs& in, const Exam* exam, const ExamInstance* instance, const DetailRow& row,
             int booklet, const ReportRequest& request, DetailWriter& w, Numbering& num)
{
    const ListRegistry& lists = *in.lists;
    const PageSelections& s = in.selections;
    ReportHeaderInfo h;
    h.nameNumber = num.title++;
    h.kind = 5;
    h.examTitle = ReportExamText(exam, booklet);
    const School* school = request.SchoolSel > 0 ? FindSchool(lists, request.SchoolSel) : nullptr;
    // The class is named only together with a school.
    h.schoolClass = ReportSchoolClassText(school, school != nullptr ? s.cls : nullptr);
    h.teacher = ReportTeacherText(request.TeacherID > 0 ? FindTeacher(lists, request.TeacherID) : nullptr);
    h.date = instance->ITS.str();
    w.add(FillReportsHdrFrm(h, 0, w.top(), s.context));

    w.line(num.line++,
           GetText("NoForm", "MiscItems", 7) + u" " + IntText(row.question) + u" (" + row.sectionName + u" " +
               IntText(row.numberInSection) + u")",
           true, 12);
    using Args = std::vector<UiTextArg>;
    auto count = [&](int list) { return static_cast<std::int64_t>(row.count(list)); };
    // Tested before the open-ended case, so a question flagged as both is shown as a fill-in.
    if (row.fillIn != 0) {
        if (row.key != u'A' || row.fib == nullptr) return;
        Group(w, num, 12, Args{row.fib->Answer.str(), count(0)}, row.lists[0]);
        Group(w, num, 13, Args{count(1)}, row.lists[1]);
        Group(w, num, 10, Args{count(kEmptyList)}, row.lists[kEmptyList]);
        return;
    }
    if (row.openEnded != 0) {
        if (row.key != u'E' || row.essay == nullptr) return;
        Group(w, num, 14, Args{count(4)}, row.lists[4]);
        // E went first under its own caption; the rest follow from D down to A, each with the
        // credit its letter earns.
        for (int l = 3; l >= 0; --l) {
            const std::int64_t credit = EssayChoiceCredit(*row.essay, static_cast<char16_t>(u'A' + l));
            Group(w, num, 15, Args{credit, count(l)}, row.lists[l]);
        }
        Group(w, num, 16, Args{count(kEmptyList)}, row.lists[kEmptyList]);
        return;
    }
    // The letter becomes a list index and a caption number below, so anything outside A to E has
    // to stop here.
    if (row.key < u'A' || row.key > u'E') return;
    const int right = row.key - u'A';
    // The right choice leads, the others follow in letter order. With key C, `right` is 2: caption
    // 4 comes first, then 1, 3, 7 and 9 for A, B, D and E.
    Group(w, num, 2 * right, Args{count(right)}, row.lists[right]);
    for (int l = 0; l < 5; ++l)
        if (l != right) Group(w, num, 2 * l + 1, Args{count(l)}, row.lists[l]);
    Group(w, num, 10, Args{count(kEmptyList)}, row.lists[kEmptyList]);
    if (count(kInvalidList) > 0) Group(w, num, 11, Args{count(kInvalidList)}, row.lists[kInvalidList]);
}

// Returns the top for the next booklet; a pass that stops early returns the one it was given, so
// it leaves no gap.
int CollectAndShow(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                   const ReportRequest& request, int booklet, int top)
{
    // For this report `Session` carries the question number, 0 meaning all of them.
    const int question = request.Session;
    if (in.selections.cls == nullptr && question == 0 && in.classSelectEntries > 1) {
        page.messages.push_back(31);
        page.refused = true;
        return top;
    }
    const AnswerKey* key = KeyOfBooklet(exam, booklet);
    if (key == nullptr) {
        page.messages.push_back(30);
        return top;
    }
    QuestionWork work;
    // The rows cover the whole key even for one question, because Collect and ShowRow index them
    // by question.
    const int n = KeyLength(*key);
    work.rows.resize(static_cast<std::size_t>(n));
    const std::vector<int> range = Range(question, n);
    const std::vector<int> students =
        CollectReportStudentIds(in.population, instance, request.SchoolSel, request.ClassSel);
    Collect(in, exam, instance, *key, booklet, range, students, work);

    ReportRequest lines = PageTemplate(in.selections);
    lines.Kind = lines.SubKind = 3;
    // The lines' links must not inherit the question number or a student; DetailWriter puts in the
    // student of each line.
    lines.Session = 0;
    lines.StudentSel = 0;
    DetailWriter w(page, lines, top);
    // Booklets share a page, so each starts its numbers in a range of its own: booklet 2 counts
    // headers from 2000 and lines from 2000000.
    Numbering num{booklet > 0 ? booklet * 1000 : 1, booklet > 0 ? booklet * 1000000 : 1};
    for (int i : range) ShowRow(in, exam, instance, work.rows[static_cast<std::size_t>(i)], booklet, request, w, num);
    return w.top();
}

} // namespace

AnswerReportPage BuildQuestionDetailReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                           const ReportRequest& request)
{
    AnswerReportPage page;
    // Zero means one pass over all sheets together; otherwise there is one pass per answer key,
    // numbered from 1.
    if (exam->SUC == 0) {
        CollectAndShow(in, page, exam, instance, request, 0, 0);
        return page;
    }
    int top = 0;
    for (int b = 1; b <= exam->answerKeys.count; ++b) top = CollectAndShow(in, page, exam, instance, request, b, top);
    return page;
}

} // namespace zembrik
