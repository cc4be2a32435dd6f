/*
 * Builds the answer report pages by stacking frames downwards: Place appends a frame and returns
 * its bottom edge, which the caller passes on as the top of the next. The page builders collect
 * the students, count or list per booklet, and hand each frame filler a request template adjusted
 * for that frame. Builders that go through students or groups first call Indexed, so that their
 * look-ups share one record index. AnswerReportDrillDown works the other way: it takes the request
 * kept in a clicked frame and turns it into the request of the next report.
 */
#include "report_model/answer_reports.h"

#include "report_model/answer_list_frames.h"
#include "report_model/build_steps.h"
#include "report_model/difficulty_frames.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/item_frames.h"
#include "report_model/item_stats.h"

#include "model/record_copies.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Through the build's index when it has one: a page of every group looks
// each one up.
const School* SchoolById(const AnswerReportInputs& in, int id)
{
    // Selectors use 0 and below for something other than a single record, so such ids give null
    // without a search.
    if (id <= 0) return nullptr;
    return in.index != nullptr ? in.index->school(id) : FindSchool(*in.lists, id);
}
const Class* ClassById(const AnswerReportInputs& in, int id)
{
    if (id <= 0) return nullptr;
    return in.index != nullptr ? in.index->cls(id) : FindClass(*in.lists, id);
}
const Teacher* TeacherById(const AnswerReportInputs& in, int id)
{
    if (id <= 0) return nullptr;
    return in.index != nullptr ? in.index->teacher(id) : FindTeacher(*in.lists, id);
}

// Returns the bottom of this frame, while page.bottom keeps the lowest edge of all frames so far.
// The two differ when frames stand side by side. A frame at y 100 with height 40 returns 140, even
// if the page already reaches 150.
int Place(AnswerReportPage& page, FrameModel frame)
{
    const int bottom = frame.y + frame.h;
    page.frames.push_back(std::move(frame));
    page.bottom = std::max(page.bottom, bottom);
    return bottom;
}

// The instance must not be null, since its date is read here. School, class and teacher may be
// null and then show as dashes.
ReportHeaderInfo Header(int kind, int number, const Exam* exam, const ExamInstance* instance, int booklet,
                        const School* school, const Class* cls, const Teacher* teacher)
{
    ReportHeaderInfo h;
    h.nameNumber = number;
    h.kind = kind;
    h.examTitle = ReportExamText(exam, booklet);
    h.schoolClass = ReportSchoolClassText(school, cls);
    h.teacher = ReportTeacherText(teacher);
    h.date = instance->ITS.str();
    return h;
}

// Kind and SubKind are 8-bit fields, so a report kind must stay within 127. Callers then change
// single fields of the returned copy.
ReportRequest Template(const AnswerReportInputs& in, int kind)
{
    ReportRequest r = PageTemplate(in.selections);
    r.Kind = static_cast<std::int8_t>(kind);
    r.SubKind = static_cast<std::int8_t>(kind);
    return r;
}

std::vector<int> Students(const AnswerReportInputs& in, const ExamInstance* instance, int schoolSel, int classSel)
{
    return CollectReportStudentIds(in.population, instance, schoolSel, classSel);
}

// The inputs with the build's look-ups, made once for all its groups.
AnswerReportInputs Indexed(const AnswerReportInputs& in, const ExamInstance* instance)
{
    // Works on a copy, so the caller's inputs keep their own index.
    AnswerReportInputs out = in;
    out.index = IndexFor(in.index, *in.lists, instance);
    // The population has an index pointer of its own. Without this line the students would be
    // collected through whatever the caller left there.
    out.population.index = out.index;
    return out;
}

// ---- item analysis

int ShowItemAnalysis(const AnswerReportInputs& in, AnswerReportPage& page, const Exam* exam,
                     const ExamInstance* instance, const ItemStatsTable& table, int booklet,
                     const ReportRequest& request, int top)
{
    top = Place(page, FillReportsHdrFrm(Header(1, booklet, exam, instance, booklet, SchoolById(in, request.SchoolSel),
                                               ClassById(in, request.ClassSel), TeacherById(in, request.TeacherID)),
                                        0, top, in.selections.context));
    // One request serves all items; only Session, the question number, changes from frame to
    // frame.
    ReportRequest drill = Template(in, 5);
    drill.StudentSel = 0;
    int left = 0;
    int rowBottom = top;
    // The items fill two columns. With frames 300 wide and 120 high from top 80, the first stands
    // at (0, 80), the second at (330, 80) and the third at (0, 200). The top moves on only after a
    // right-hand frame and by that frame's bottom, so the layout counts on both frames of a row
    // being equally high. An odd last item stands alone on the left, and its bottom is returned.
    for (const ItemStats& row : table.rows) {
        drill.Session = row.question;
        FrameModel f = FillItemsFrame(row, booklet, drill, left, top, in.selections.context.userType);
        const int width = f.w;
        rowBottom = Place(page, std::move(f));
        if (left == 0) {
            left = width + 30;
        } else {
            left = 0;
            top = rowBottom;
        }
    }
    return rowBottom;
}

// ---- answer lists

enum class ListGroup { Class, School };

// Places the title block, then for each chunk of each section a header and a row per listed
// student, so a student appears once per chunk. Booklet 0 means a single list for every sheet. An
// unknown class or school adds no frame and gives back the top unchanged.
int ShowAnswerList(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                   ListGroup group, int groupId, const std::vector<int>& students, int booklet, int left, int top)
{
    const ListRegistry& lists = *in.lists;
    const bool school = group == ListGroup::School;
    const PageSelections& s = in.selections;
    ReportRequest request = Template(in, 5);
    ReportHeaderInfo header;
    if (school) {
        const School* sc = SchoolById(in, groupId);
        if (sc == nullptr) return top;
        // The title's number is the group's id, multiplied by the booklet when there is one:
        // school 7 with booklet 2 gives 14.
        header =
            Header(16, booklet > 0 ? booklet * groupId : groupId, exam, instance, booklet, nullptr, nullptr, nullptr);
        // The header was made without records and would read "- / -", so the school's name alone
        // replaces that text.
        header.schoolClass = StripBracketPrefix(sc->Name.view());
        header.teacher = u"-";
        request.SchoolSel = s.school != nullptr ? s.school->ScID : groupId;
    } else {
        const Class* cls = ClassById(in, groupId);
        if (cls == nullptr) return top;
        header = Header(2, booklet > 0 ? booklet * groupId : groupId, exam, instance, booklet,
                        SchoolById(in, cls->ScID), cls, TeacherById(in, cls->TcID));
        request.ClassSel = s.cls != nullptr ? s.cls->CID : groupId;
    }
    top = Place(page, FillReportsHdrFrm(header, left, top, s.context));
    // A booklet without a key keeps its title block but gets no question headers or rows.
    if (booklet > 0 && KeyOfBooklet(exam, booklet) == nullptr) return top;
    const RecordIndexPtr index = IndexFor(in.index, lists, instance);
    // Each pupil's records are looked up once for all the chunks, and the
    // first chunk asks for those of the row kFetchAhead on: a school's pupils
    // lie all over a large roll.
    struct Row {
        Scan* sheet;
        const Student* student;
        // Looked up in the school form only, and null in the class form, whose rows are filled
        // without it.
        const Class* cls;
    };
    std::vector<Row> rows;
    rows.reserve(students.size());
    for (int sid : students) {
        Scan* sheet = index->scan(sid);
        const Student* student = index->student(sid);
        // A student without a sheet or without a record gets no row.
        if (sheet == nullptr || student == nullptr) continue;
        // With booklets, a sheet is listed only under the one it reads as, so the lists of the
        // other booklets leave it out.
        if (booklet > 0 && BookletOfSheet(exam, sheet).set != booklet) continue;
        rows.push_back({sheet, student, school ? index->cls(student->CID) : nullptr});
    }
    // One object serves the rows of all chunks, so it has to be made before the section loop.
    KeyReadings readings(exam);
    bool firstChunk = true;
    // Counts the questions of the finished sections. With sections of 40 and 20 questions, the
    // first gives chunks (1, 25) and (26, 40) with base 0, the second gives (1, 20) with base 40.
    int base = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
        for (auto [first, last] : QuestionChunks(section->NumQS)) {
            const AnswerChunk chunk{first, last, section->SectionID, base, booklet};
            // Header and rows share one request. The kind and the student must be set again for
            // each chunk, because the rows of the chunk before left kind 3 and their last student
            // in it.
            request.Kind = request.SubKind = 5;
            request.StudentSel = 0;
            const std::u16string name = section->Name.str();
            top = Place(
                page, school ? FillSchoolTextFrame(exam, groupId, request, left, top, chunk, name, s.context.userType)
                             : FillClassTextFrame(exam, groupId, request, left, top, chunk, name, s.context.userType));
            request.Kind = request.SubKind = 3;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                // The bound keeps the look-ahead inside the rows, so the last kFetchAhead rows ask
                // for nothing. Prefetching is only a hint to the processor and changes no result.
                if (firstChunk && k + kFetchAhead < rows.size()) {
                    const Row& ahead = rows[k + kFetchAhead];
                    FetchStudent(ahead.student, true);
                    __builtin_prefetch(&ahead.sheet->Answers);
                }
                const Row& row = rows[k];
                request.StudentSel = row.student->SID;
                top = Place(page,
                            school ? FillSchoolItemsFrame2(row.cls, exam, *row.student, row.sheet, instance->InstanceID,
                                                           request, left, top, chunk, &readings)
                                   : FillClassItemsFrame2(exam, *row.student, row.sheet, instance->InstanceID, request,
                                                          left, top, chunk, &readings));
            }
            firstChunk = false;
        }
        // Added after all chunks of the section, since they share the same base.
        base += section->NumQS;
    }
    return top;
}

// An exam with SUC 0 gets one list with booklet 0. Otherwise each key gets its own list, numbered
// from 1, and each list starts where the one before ended.
int ShowGroupLists(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                   ListGroup group, int groupId, const std::vector<int>& students, int left, int top)
{
    if (exam->SUC == 0) return ShowAnswerList(in, page, exam, instance, group, groupId, students, 0, left, top);
    for (int b = 1; b <= exam->answerKeys.count; ++b)
        top = ShowAnswerList(in, page, exam, instance, group, groupId, students, b, left, top);
    return top;
}

// The groups' lists, the frames made for all of them at once: a list of
// every school holds a frame per student and chunk, and a page that grew by
// its own doubling moved them all at each growth, half a second at a time
// with no step between.
struct ListedGroup {
    // A class or a school id, depending on the ListGroup passed along with the groups.
    int id;
    std::vector<int> students;
};

int ShowGroupsLists(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                    ListGroup group, const std::vector<ListedGroup>& groups, int top)
{
    // Counts the frames before any is made. Each booklet takes one title block, and each chunk one
    // header and a row per student: 2 booklets, 3 chunks and 30 students give 2 * (1 + 3 * 31) =
    // 188. This is an upper bound, as students without a sheet or with another booklet get no row.
    std::size_t chunks = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next)
        chunks += QuestionChunks(section->NumQS).size();
    const std::size_t booklets = exam->SUC == 0 ? 1 : static_cast<std::size_t>(exam->answerKeys.count);
    std::size_t frames = page.frames.size();
    for (const ListedGroup& g : groups) frames += booklets * (1 + chunks * (1 + g.students.size()));
    page.frames.reserve(frames);
    BuildCount count(static_cast<int>(groups.size()));
    for (const ListedGroup& g : groups) {
        count.Step();
        // Leaves a gap of 50 below each group.
        top = ShowGroupLists(in, page, exam, instance, group, g.id, g.students, 0, top) + 50;
    }
    return top;
}

// Drops the entries' type. The callers look each id up as a class or as a school, according to the
// report they build.
std::vector<int> TickedIds(const AnswerReportInputs& in)
{
    std::vector<int> ids;
    for (const ReportId& r : in.tickedIds) ids.push_back(r.id);
    return ids;
}

// ---- difficulty

int ShowDifficulty(const AnswerReportInputs& in, AnswerReportPage& page, const Exam* exam, const ExamInstance* instance,
                   const ItemStatsTable& table, const std::vector<int>& order, int orderUsed,
                   const ReportRequest& request, int top, int booklet)
{
    const PageSelections& s = in.selections;
    const School* school = SchoolById(in, request.SchoolSel);
    const Class* cls = ClassById(in, request.ClassSel);
    // Missing records count as 0 in the title's number: booklet 1, school 5 and class 12 give 18.
    const int number = booklet + (school != nullptr ? school->ScID : 0) + (cls != nullptr ? cls->CID : 0);
    top = Place(page, FillReportsHdrFrm(
                          Header(10, number, exam, instance, booklet, school, cls, TeacherById(in, request.TeacherID)),
                          0, top, s.context));
    ReportRequest drill = Template(in, 5);
    drill.StudentSel = 0;
    drill.ClassSel = s.cls != nullptr ? s.cls->CID : cls != nullptr ? cls->CID : 0;
    drill.SchoolSel = s.school != nullptr ? s.school->ScID : school != nullptr ? school->ScID : 0;
    // Carries the order really used, which may differ from the requested one, so that a drill-down
    // from these frames can pass it on.
    drill.OrderOption = orderUsed;
    top = Place(page,
                FillQuestionDifficultyHeaderFrame(booklet, top, 0, drill, colours::kInfoBk, *exam, s.context.userType));
    // The order holds positions in table.rows, not question numbers; the question number comes
    // from the row itself.
    for (int r : order) {
        const ItemStats& row = table.rows[static_cast<std::size_t>(r)];
        drill.Session = row.question;
        top = Place(page, FillQuestionDifficultyFrame(booklet, top, 0, drill, row, *exam));
    }
    return top;
}

// Counts, computes the difficulty and then sorts, in that order, since each step works on the
// table the one before filled. When nothing can be counted, no frame is added and the top comes
// back unchanged.
int DifficultyReport(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                     ReportRequest& request, int top, int booklet)
{
    const std::vector<int> students = Students(in, instance, request.SchoolSel, request.ClassSel);
    ItemStatsTable table;
    if (!CountItemStats(exam, instance, booklet, students, table, in.index.get()) || table.rows.empty()) return top;
    ComputeDifficulty(table);
    int used = request.OrderOption;
    // Only orders 0 to 2 exist here, and others sort as 0. The request itself is rewritten only
    // for a booklet and only above 2: order 4 becomes 0 at booklet 1, and booklet 2 then finds 0.
    // Without booklets the request keeps its 4, and a negative order is kept in both cases.
    if (used < 0 || used > 2) {
        if (booklet > 0 && used > 2) request.OrderOption = 0;
        used = 0;
    }
    return ShowDifficulty(in, page, exam, instance, table, DifficultyOrder(table, used), used, request, top, booklet);
}

// The most frames one group's difficulty report makes: per booklet a title
// block, the header and a row per question.
std::size_t DifficultyFramesPerGroup(const Exam* exam)
{
    auto ofBooklet = [&](int booklet) -> std::size_t {
        const AnswerKey* key = KeyOfBooklet(exam, booklet);
        // The 2 stands for the title block and the column header, so a key of 40 questions gives
        // 42 frames. A negative length is raised to 0 first, because the cast to an unsigned type
        // would make it huge. A booklet without a key counts nothing.
        return key != nullptr ? 2 + static_cast<std::size_t>(std::max(KeyLength(*key), 0)) : 0;
    };
    if (exam->SUC == 0) return ofBooklet(0);
    std::size_t frames = 0;
    for (int b = 1; b <= exam->answerKeys.count; ++b) frames += ofBooklet(b);
    return frames;
}

// The same request goes through all booklets, so an order rewritten for one booklet holds for the
// next.
int OneDifficultyReport(const AnswerReportInputs& in, AnswerReportPage& page, Exam* exam, const ExamInstance* instance,
                        ReportRequest& request, int top)
{
    if (exam->SUC == 0) return DifficultyReport(in, page, exam, instance, request, top, 0);
    for (int b = 1; b <= exam->answerKeys.count; ++b) top = DifficultyReport(in, page, exam, instance, request, top, b);
    return top;
}

} // namespace

std::u16string ReportExamText(const Exam* exam, int booklet)
{
    std::u16string text = exam->Info.str();
    if (booklet > 0)
        text += u" (" + GetText("NoForm", "MiscItems", 16) + u" " + std::u16string(1, BookletLetter(booklet)) + u")";
    return text;
}

std::u16string ReportSchoolClassText(const School* school, const Class* cls)
{
    // Without a school the class is not shown either, even when one is given. With a school alone
    // the class part is a dash.
    if (school == nullptr) return u"- / -";
    const std::u16string name = StripBracketPrefix(school->Name.view());
    return cls != nullptr ? name + u" / " + cls->ClassName.str() : name + u" / -";
}

std::u16string ReportTeacherText(const Teacher* teacher)
{
    return teacher != nullptr ? teacher->Name.str() + u" " + teacher->Last.str() : u"-";
}

AnswerReportPage BuildItemAnalysisReport(const AnswerReportInputs& given, Exam* exam, const ExamInstance* instance,
                                         const ReportRequest& request, int top)
{
    const AnswerReportInputs in = Indexed(given, instance);
    AnswerReportPage page;
    // A page that gets no frames then ends where it starts.
    page.bottom = top;
    // Collected once, as the selection of students does not depend on the booklet.
    const std::vector<int> students = Students(in, instance, request.SchoolSel, request.ClassSel);
    // Returns the given top when a booklet has nothing to count, so the next booklet takes its
    // place without a gap.
    auto one = [&](int booklet, int at) {
        ItemStatsTable table;
        if (!CountItemStats(exam, instance, booklet, students, table, in.index.get()) || table.rows.empty()) return at;
        return ShowItemAnalysis(in, page, exam, instance, table, booklet, request, at);
    };
    if (exam->SUC != 0) {
        for (int b = 1; b <= exam->answerKeys.count; ++b) top = one(b, top);
    } else {
        one(0, top);
    }
    return page;
}

AnswerReportPage BuildClassItemsReport(const AnswerReportInputs& given, Exam* exam, const ExamInstance* instance,
                                       const ReportRequest& request, int top)
{
    const AnswerReportInputs in = Indexed(given, instance);
    AnswerReportPage page;
    page.bottom = top;
    if (exam->answerKeys.head == nullptr) return page;
    // The class selector has three cases: 1 and above is a single class, 0 is every class the
    // selector offers, and below 0 is the ticked ones.
    if (request.ClassSel >= 1) {
        const std::vector<int> students = Students(in, instance, request.SchoolSel, request.ClassSel);
        ShowGroupLists(in, page, exam, instance, ListGroup::Class, request.ClassSel, students, 0, top);
        return page;
    }
    const std::vector<int> ids = request.ClassSel == 0 ? in.classSelectIds : TickedIds(in);
    std::vector<ListedGroup> groups;
    for (int id : ids) {
        const Class* cls = ClassById(in, id);
        // Leaves out ids without a class record and, when a school is chosen, the classes of other
        // schools.
        if (cls == nullptr || (request.SchoolSel > 0 && cls->ScID != request.SchoolSel)) continue;
        std::vector<int> students = Students(in, instance, request.SchoolSel, id);
        // Groups without students are dropped here and get no title block, unlike a single chosen
        // class, whose title and headers appear even without rows. The students are gathered for
        // all groups before any frame is made, because ShowGroupsLists needs their numbers to
        // reserve space.
        if (!students.empty()) groups.push_back({id, std::move(students)});
    }
    ShowGroupsLists(in, page, exam, instance, ListGroup::Class, groups, top);
    return page;
}

AnswerReportPage BuildSchoolItemsReport(const AnswerReportInputs& given, Exam* exam, const ExamInstance* instance,
                                        const ReportRequest& request, int top)
{
    const AnswerReportInputs in = Indexed(given, instance);
    AnswerReportPage page;
    page.bottom = top;
    if (exam->answerKeys.head == nullptr) return page;
    // As for classes: above 0 is one school, 0 is the selector's schools, and below 0 is the
    // ticked ones.
    if (request.SchoolSel > 0) {
        const std::vector<int> students = Students(in, instance, request.SchoolSel, 0);
        ShowGroupLists(in, page, exam, instance, ListGroup::School, request.SchoolSel, students, 0, top);
        return page;
    }
    const std::vector<int> ids = request.SchoolSel == 0 ? in.schoolSelectIds : TickedIds(in);
    std::vector<ListedGroup> groups;
    for (int id : ids) {
        if (SchoolById(in, id) == nullptr) continue;
        // Each school is collected under its own id with no class selected, as the request names
        // no single school here.
        std::vector<int> students = Students(in, instance, id, 0);
        if (!students.empty()) groups.push_back({id, std::move(students)});
    }
    ShowGroupsLists(in, page, exam, instance, ListGroup::School, groups, top);
    return page;
}

// Takes the inputs as given, without building an index: it needs only three look-ups, which search
// the lists directly when no index is there.
AnswerReportPage BuildExamStatsReport(const AnswerReportInputs& in, const Exam* exam, const ExamInstance* instance,
                                      const ReportRequest& request, int top)
{
    AnswerReportPage page;
    page.bottom = top;
    const School* school = SchoolById(in, request.SchoolSel);
    top = Place(page, FillReportsHdrFrm(Header(6, 1, exam, instance, 0, school, ClassById(in, request.ClassSel),
                                               TeacherById(in, request.TeacherID)),
                                        0, top, in.selections.context));
    // An unknown or unselected school is passed as 0.
    Place(page, FillExamStatsFrame(*exam, *instance, school != nullptr ? school->ScID : 0, 0, top,
                                   in.selections.context.userType));
    return page;
}

AnswerReportPage BuildQuestionDifficultyReport(const AnswerReportInputs& given, Exam* exam,
                                               const ExamInstance* instance, ReportRequest& request, int top)
{
    const AnswerReportInputs in = Indexed(given, instance);
    AnswerReportPage page;
    page.bottom = top;
    // Builds one report per entry and writes the entry's selectors into the caller's request,
    // which afterwards holds those of the last entry.
    auto entries = [&](const std::vector<ReportId>& list) {
        // Every school and class of a large roll: a page grown by its own
        // doubling would move each frame made so far at every growth.
        page.frames.reserve(list.size() * DifficultyFramesPerGroup(exam));
        for (const ReportId& entry : list) {
            // Type 1 is a school and clears the class. Type 2 is a class, and its school is taken
            // from the class record, or stays 0 when there is none. Any other type leaves the
            // selectors as they stand.
            if (entry.type == 1) {
                request.SchoolSel = entry.id;
                request.ClassSel = 0;
            } else if (entry.type == 2) {
                request.SchoolSel = 0;
                request.ClassSel = entry.id;
                if (const Class* cls = ClassById(in, entry.id)) request.SchoolSel = cls->ScID;
            }
            top = OneDifficultyReport(in, page, exam, instance, request, top);
        }
    };
    // Ticked entries come first, whatever the selectors say. Without them, class 0 means all
    // listed entries, and any other class makes a single report. A negative class with no school
    // chosen and nothing ticked leaves the page empty.
    if (!in.tickedIds.empty())
        entries(in.tickedIds);
    else if (request.ClassSel == 0)
        entries(in.listedIds);
    else if (request.SchoolSel > 0 || request.ClassSel > 0)
        OneDifficultyReport(in, page, exam, instance, request, top);
    return page;
}

// Decides by the frame's class first and by the item's name second. Every false return comes
// before the first write to `to`, so a click that opens nothing leaves it untouched.
bool AnswerReportDrillDown(const FrameModel& frame, const std::string& item, const Exam* exam, ReportRequest& to)
{
    const FrameItem* clicked = frame.item(item);
    // Items that are absent, hidden or disabled open nothing, nor do frames without a request.
    if (clicked == nullptr || !clicked->visible || !clicked->enabled || !frame.hasRequest) return false;
    const std::string& cls = frame.className;
    const ReportRequest& kept = frame.request;
    if (cls == frame_class::kItemsFrame || cls == frame_class::kQuestionDifficultyFrame) {
        if (item != "QNumText") return false;
        CopyForDrillDown(kept, to);
        // A difficulty row also hands on its order and score type, which an item analysis frame
        // does not do here.
        if (cls == frame_class::kQuestionDifficultyFrame) {
            to.OrderOption = kept.OrderOption;
            to.ScoreType = kept.ScoreType;
        }
        return true;
    }
    if (cls == frame_class::kClassTextFrame || cls == frame_class::kSchoolTextFrame) {
        // Header items are named by prefix and column, so "QL12" and "QA12" both mean column 12.
        // At least three characters are needed for a column to follow the prefix.
        if (item.size() < 3 || (item.compare(0, 2, "QL") != 0 && item.compare(0, 2, "QA") != 0)) return false;
        const int column = std::atoi(item.c_str() + 2);
        // The QA item decides for both: a click on QL7 is refused while QA7 is disabled, even if
        // QL7 itself is enabled.
        const FrameItem* letter = frame.item("QA" + std::to_string(column));
        if (letter == nullptr || !letter->enabled) return false;
        const int question = HeaderClickQuestion(frame, exam, column);
        if (question <= 0) return false;
        CopyForDrillDown(kept, to);
        // Set after the copy, so that the clicked question replaces the Session of the header's
        // own request. It is the running number over all sections: question 3 of a section that
        // follows 40 questions is 43.
        to.Session = question;
        return true;
    }
    if (cls == frame_class::kClassItemsFrame2 || cls == frame_class::kSchoolItemsFrame2) {
        // In the school form the kind is set to 3 explicitly, while the class form goes on with
        // what the copy brings.
        if (item == "StNoText" || item == "StudentNameText") {
            CopyForDrillDown(kept, to);
            if (cls == frame_class::kSchoolItemsFrame2) to.Kind = 3;
            return true;
        }
        if (item == "ClassNameText" && cls == frame_class::kSchoolItemsFrame2) {
            CopyForDrillDown(kept, to);
            to.Kind = 4;
            return true;
        }
        return false;
    }
    if (cls == frame_class::kQuestionDifficultyHeaderFrame && item == "OrderDiff") {
        CopyForDrillDown(kept, to);
        to.Kind = 10;
        // The clicked item's index is itself the new order, so the same report opens again sorted
        // by that column, with the score type kept.
        to.OrderOption = clicked->itemIndex;
        to.ScoreType = kept.ScoreType;
        return true;
    }
    return false;
}

} // namespace zembrik
