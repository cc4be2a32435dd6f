/*
 * Builds the exam summary of the selected students: for each one a title block, a column header
 * and a row per exam result. BuildStudentExamSummaryReport first counts the frames to reserve
 * room, then walks the students again to make them. Header and rows are laid out from one column
 * table, and the rows are filled by position in it. FitStudentExamSummaryScores works on finished
 * frames, widening the score column when a score needs more room. ExamSummaryDrillDown passes on
 * the request stored in a row, which names the exam and sitting of that row.
 */
#include "report_model/exam_summary.h"

#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/record_index.h"
#include "report_model/student_card.h"

#include "model/ui_text_tables.h"
#include "scoring/instance_evaluation.h"
#include "scoring/statistics_formulas.h"

#include <optional>
#include <unordered_map>

namespace zembrik {

namespace {

// The widths follow the last visible column: GeneralOrder ends at 672 + 55 = 727 and SchoolOrder
// at 615 + 55 = 670.
constexpr int kWideRow = 729, kNarrowRow = 674;

// One column as header and rows share it. The name becomes the item's name, by which the score
// column is found later; left and width are in pixels.
struct Column {
    const char* name;
    int left, width;
    const char16_t* caption;
};
// A row's items stand in the columns' order: a row fills them by place.
enum ColumnAt : std::size_t {
    kExamNameAt,
    kExamDateAt,
    kNumCorrAt,
    kNumWrongAt,
    kNumEmptyAt,
    kNetAt,
    kScoreAt,
    kClassOrderAt,
    kSchoolOrderAt,
    kGeneralOrderAt,
};
constexpr Column kColumns[] = {
    {"ExamNameText", 0, 156, u" Sınavlar"},
    {"ExamDate", 162, 116, u"Tarih"},
    {"NumCorr", 279, 55, u"Doğru"},
    {"NumWrong", 335, 55, u"Yanlış"},
    {"NumEmpty", 391, 55, u"Boş"},
    {"Net", 447, 55, u"Net"},
    {"Score", 503, 55, u"Puan"},
    {"ClassOrder", 558, 55, u"Şube"},
    {"SchoolOrder", 615, 55, u"Okul"},
    {"GeneralOrder", 672, 55, u"Genel"},
};

// Catches a column added to the table or the enum alone. It cannot notice two columns in a
// different order, which would put figures under the wrong title.
static_assert(std::size(kColumns) == kGeneralOrderAt + 1);

FrameItem Caption(std::string name, int x, int y, int w, std::u16string text)
{
    return PartItem(std::move(name), ControlType::StaticText, x, y, w, 18, std::move(text), FrameFont(13, true));
}

FrameItem Value(std::string name, int x, int y, int w, std::u16string text)
{
    FrameItem i = PartItem(std::move(name), ControlType::Label, x, y, w, 18, std::move(text), FrameFont(13));
    i.wordWrap = true;
    return i;
}

// Needs all the columns in the frame, as it reaches the last one by index. The item is hidden
// rather than removed, so the places of ColumnAt stay valid for each user type.
void GeneralColumn(FrameModel& f, int userType)
{
    const bool all = ShowsGeneralResults(userType);
    f.w = all ? kWideRow : kNarrowRow;
    f.items[kGeneralOrderAt].visible = all;
}

// The result for the whole exam is the section record with id 0; the others in the list belong to
// single sections. Returns null for a null eval or when there is no such record.
const EvalSect* WholeExam(const Eval* eval)
{
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next)
        if (r->SectionID == 0) return r;
    return nullptr;
}

} // namespace

FrameModel FillStExamSummaryHdrFrm(int top, int left, const ReportTitleInfo& info, const FrameContext& context)
{
    FrameModel f;
    f.className = frame_class::kStExamSummaryHdrFrm;
    f.w = 713;
    f.h = 119;
    f.items.reserve(13); // the items below
    FrameItem header =
        PartItem("Header", ControlType::StaticText, 0, 0, 713, 29, u"Öğrenci Sınav Özeti", FrameFont(21, true));
    header.alignTop = true;
    header.align = FrameAlign::Centre;
    f.add(std::move(header));
    f.add(Caption("StaticText2", 5, 63, 81, u"Okul/Şube"));
    f.add(Caption("StaticText6", 93, 63, 9, u":"));
    f.add(Value("SchoolClassName", 102, 65, 349, u"Okul / Şube"));
    f.add(Caption("StaticText4", 465, 63, 77, u"Öğretmen"));
    f.add(Caption("StaticText8", 541, 63, 9, u":"));
    f.add(Value("TeacherName", 552, 63, 158, u"Öğretmen"));
    f.add(Caption("StaticText9", 5, 87, 60, u"Öğrenci"));
    f.add(Caption("StaticText10", 93, 87, 9, u":"));
    f.add(Value("StudentName", 102, 87, 349, u"Öğrenci"));
    f.add(Caption("StaticText12", 465, 87, 73, u"Numarası"));
    f.add(Caption("StaticText13", 541, 87, 9, u":"));
    f.add(Value("StudentNumber", 552, 87, 158, u"87"));
    ApplyFrameTexts(f, "StExamSummaryHdrFrm", context.userType);
    // The kind can replace the title, so this has to follow ApplyFrameTexts. Kinds other than 3
    // and 7 keep the title set before; the summary built below passes 7.
    if (info.kind == 3) f.item("Header")->caption = GetText("NoForm", "ReportItems", 8);
    if (info.kind == 7) f.item("Header")->caption = GetText("NoForm", "ReportItems", 6);
    f.objectName = NameOf("H_%d_%d", info.kind, info.id);
    f.fields.Kind = info.kind;
    f.fields.TitleId = info.id;
    // The captions the items were made with are replaced by the student's own data here, after the
    // frame's texts have been applied.
    f.item("SchoolClassName")->caption = info.schoolClass;
    f.item("TeacherName")->caption = info.teacher;
    f.item("StudentName")->caption = info.studentName;
    f.item("StudentNumber")->caption = info.studentNumber;
    f.x = left;
    f.y = top;
    return f;
}

FrameModel FillStudentExamSummaryHeaderFrame(int top, int left, FrameColor colour, const Student& student, int userType)
{
    FrameModel f;
    f.className = frame_class::kStudentExamSummaryHeaderFrame;
    f.h = 21;
    f.items.reserve(std::size(kColumns));
    for (const Column& c : kColumns) {
        const bool exam = std::string_view(c.name) == "ExamNameText";
        // The title over the exam names is set in by 5 pixels, and the one over GeneralOrder
        // starts a pixel before its column. The other titles stand exactly where the rows' items
        // do.
        const int x = exam ? 5 : std::string_view(c.name) == "GeneralOrder" ? 671 : c.left;
        f.add(PartItem(c.name, ControlType::StaticText, x, 0, c.width, 20, c.caption, FrameFont(13, true),
                       exam ? FrameAlign::Left : FrameAlign::Centre));
    }
    GeneralColumn(f, userType);
    ApplyFrameTexts(f, "StudentExamSummaryHeaderFrame", userType);
    f.objectName = NameOf("StS%d", student.SID);
    f.fields.StudentId = student.SID;
    f.x = left;
    f.y = top;
    // The Net title keeps the background it was made with.
    for (FrameItem& i : f.items)
        if (i.name != "Net") i.background = colour;
    return f;
}

// Makes one exam's row. The date comes from instance, while the frame's name and its InstanceId
// field come from named; the caller here passes the same sitting for both. Either may be null.
FrameModel FillStudentExamSummaryFrame(int top, int left, const ReportRequest& request, FrameColor colour,
                                       const Eval* eval, const Student& student, const ExamInstance* instance,
                                       const Exam& exam, const ExamInstance* named, int userType)
{
    FrameModel f;
    f.className = frame_class::kStudentExamSummaryFrame;
    f.h = 20;
    // Sized once: a page of every pupil holds these rows by the ten thousand.
    f.items.reserve(std::size(kColumns));
    static const char16_t* const kSamples[] = {u"", u"01.01.2020", u"87", u"4", u"4", u"87", u"87", u"4", u"4", u"4"};
    int c = 0;
    for (const Column& col : kColumns) {
        const std::string_view name = col.name;
        // Picks out the score and the three rank columns, whose names all contain "Order".
        const bool bold = name == "Score" || name.find("Order") != std::string_view::npos;
        FrameItem i = PartItem(col.name, ControlType::StaticText, col.left, 0, col.width, 20, kSamples[c++],
                               FrameFont(13, bold), FrameAlign::Centre);
        // The exam's name is the row's link, and ExamSummaryDrillDown answers to this item name
        // alone.
        if (name == "ExamNameText") {
            i.type = ControlType::Label;
            i.font = FrameFont(13, true, true);
            i.color = colours::kNavy;
            i.link = true;
            i.align = FrameAlign::Left;
        }
        f.add(std::move(i));
    }
    GeneralColumn(f, userType);
    f.keepRequest(request);
    f.objectName = NameOf("StSI%d_%d_%d", student.SID, exam.EID, named != nullptr ? named->InstanceID : 0);
    f.fields.StudentId = student.SID;
    f.fields.ExamId = exam.EID;
    f.fields.InstanceId = named != nullptr ? named->InstanceID : 0;
    f.x = left;
    f.y = top;
    // Gives direct access to a caption by its column, without a search by name. It depends on the
    // items having been added in the order of kColumns.
    auto caption = [&f](ColumnAt at) -> std::u16string& { return f.items[at].caption; };
    caption(kExamNameAt) = exam.ExamName.str();
    const EvalSect* whole = WholeExam(eval);
    if (whole == nullptr) return f;
    caption(kNumCorrAt) = IntText(EvalSectRight(*whole));
    caption(kNumWrongAt) = IntText(EvalSectWrong(*whole));
    caption(kNumEmptyAt) = IntText(EvalSectBlank(*whole));
    // Keeps the first ten characters of the sitting's time text, the length of a date such as
    // 01.01.2020.
    caption(kExamDateAt) = instance != nullptr ? FirstChars(instance->ITS.view(), 10) : std::u16string();
    caption(kNetAt) = FrameNumber(whole->Net, 4, 2);
    if (ScoreComputed(exam, whole->Score)) {
        caption(kScoreAt) = FrameNumber(whole->Score, 4, 2);
        caption(kClassOrderAt) = IntText(whole->ClassOrder);
        caption(kSchoolOrderAt) = IntText(whole->SchoolOrder);
        caption(kGeneralOrderAt) = IntText(whole->GeneralOrder);
    } else {
        caption(kScoreAt) = GetText(kNoScoreText);
        // A rank means nothing without a score, so the three captions are emptied, which also
        // removes the text the items were made with.
        for (ColumnAt order : {kClassOrderAt, kSchoolOrderAt, kGeneralOrderAt}) caption(order).clear();
    }
    for (FrameItem& i : f.items) i.background = colour;
    f.background = colour;
    return f;
}

// Goes over the frames twice: once to find the widest score, then to widen the score column in
// each row and header by the same amount, so that titles and figures stay aligned.
void FitStudentExamSummaryScores(std::vector<PageFrame>& frames, const CaptionWidth& widthOf)
{
    // The growth is reckoned from this designed width, not from a frame's present one. A second
    // run over the same frames would therefore widen them again.
    const int designed = kColumns[kScoreAt].width;
    // A few pixels of paper between a score and the rank beside it.
    constexpr int kGap = 4;
    // A page of every pupil holds hundreds of thousands of scores: where the
    // font's digits share one advance, as the frames' font's do, scores of
    // one shape ("000.00") share one measure.
    std::optional<FontSpec> font;
    bool tabular = false;
    // Widths already measured, by shape. With digits of equal width "412.50" and "387.25" both
    // become "000.00", so only the first of them is measured.
    std::unordered_map<std::u16string, int> byShape;
    int widest = 0;
    for (const PageFrame& p : frames) {
        if (p.frame.className != frame_class::kStudentExamSummaryFrame || p.frame.items.size() <= kScoreAt) continue;
        const FrameItem& score = p.frame.items[kScoreAt];
        // A shape's width is valid for one font only, so a new font empties the table and has its
        // digits checked again. The widest value found so far is kept, as one growth serves all
        // the frames.
        if (!font || !(*font == score.font)) {
            font = score.font;
            byShape.clear();
            const int zero = widthOf(score.font, u"0");
            tabular = true;
            // Compares each digit with the zero and stops measuring at the first one that differs.
            for (char16_t d = u'1'; d <= u'9'; ++d) tabular = tabular && widthOf(score.font, {&d, 1}) == zero;
        }
        // When the digits differ in width the caption itself is the key, so only identical scores
        // share a measurement.
        std::u16string shape = score.caption;
        if (tabular)
            for (char16_t& c : shape)
                if (c >= u'0' && c <= u'9') c = u'0';
        // The entry goes in with 0 and is measured only if it was new; otherwise the stored width
        // is used.
        auto [at, added] = byShape.try_emplace(std::move(shape), 0);
        if (added) at->second = widthOf(score.font, score.caption);
        widest = std::max(widest, at->second);
    }
    // A widest score of 58 gives 58 + 4 - 55 = 7 pixels to add. At 51 the result is 0 and nothing
    // moves, and a page without score rows gives a negative number and also stops here.
    const int grow = widest + kGap - designed;
    if (grow <= 0) return;
    for (PageFrame& p : frames) {
        FrameModel& f = p.frame;
        if (f.className != frame_class::kStudentExamSummaryFrame &&
            f.className != frame_class::kStudentExamSummaryHeaderFrame)
            continue;
        FrameItem* score = f.item("Score");
        if (score == nullptr) continue;
        // The score ends at 503 + 55 = 558, just where ClassOrder starts; the one-pixel allowance
        // also takes in a column that overlaps the edge by a pixel. With a growth of 7, ClassOrder
        // moves to 565 and GeneralOrder's rows to 679. The edge must be read before the score is
        // widened.
        const int after = score->x + score->w;
        for (FrameItem& i : f.items)
            if (i.x >= after - 1 && &i != score) i.x += grow;
        score->w += grow;
        f.w += grow;
    }
}

// Returns an empty page when no student is selected or there are no lists. Without scoring data
// each student still gets his title block and column header, but no rows.
StackedPage BuildStudentExamSummaryReport(const ReportInputs& in, const ReportRequest& request)
{
    StackedPage page;
    const std::vector<int> ids = SelectedIds(request.StudentSel, in);
    if (ids.empty() || in.lists == nullptr) return page;
    ListRegistry& lists = *in.lists;
    // One request is reused for all the rows, so a field that differs between exams has to be
    // written again for each row.
    ReportRequest row = PageTemplate(in.selections);
    row.Kind = 6;
    row.SubKind = 6;
    row.Session = 0;
    row.StudentSel = 0;
    const int userType = in.selections.context.userType;
    try {
        // Every pupil's records and his sheets in every sitting, looked up in
        // constant time.
        const RecordIndexPtr index = IndexFor(in.index, lists, in.selections.instance);
        // The frames are counted before any is made: a page of every pupil
        // that grew by its own doubling moved all its frames at each growth.
        // That walk reads every pupil's results as the frames' walk does
        // again, so the count covers both and Cancel acts in either.
        const bool counted = in.scoring != nullptr;
        // The two walks take one step per student each, so 500 students make 1000 steps; without
        // scoring data the first walk is left out and there are 500.
        BuildCount count(static_cast<int>(ids.size()) * (counted ? 2 : 1));
        if (counted) {
            std::size_t frames = page.frames.size();
            StudentExamResults results;
            for (int id : ids) {
                count.Step();
                // The 2 stands for the title block and the column header, so a student with five
                // results needs seven frames. An id without a record adds nothing, just as the
                // second walk skips it.
                if (const Student* student = index->student(id))
                    frames += 2 + static_cast<std::size_t>(CollectStudentExamResults(student, results, 0x80, lists,
                                                                                     *in.scoring, index.get()));
            }
            page.frames.reserve(frames);
        }
        for (int id : ids) {
            count.Step();
            const Student* student = index->student(id);
            if (student == nullptr) continue;
            const Class* cls = index->cls(student->CID);
            const School* school = index->school(student->ScID);
            // The teacher is the one recorded for the student's class, so a student without a
            // class has none in his title block.
            const Teacher* teacher = cls != nullptr ? index->teacher(cls->TcID) : nullptr;
            ReportTitleInfo info;
            info.id = student->SID;
            info.kind = 7;
            info.schoolClass = ReportSchoolClassText(school, cls);
            info.teacher = ReportTeacherText(teacher);
            info.studentName = StudentDisplayName(*student);
            info.studentNumber = IntText(student->ZembrikID);
            page.add(FillStExamSummaryHdrFrm(page.bottom, 0, info, in.selections.context));
            page.add(FillStudentExamSummaryHeaderFrame(page.bottom, 0, colours::kInfoBk, *student, userType));
            if (in.scoring == nullptr) continue;
            StudentExamResults results;
            const int n = CollectStudentExamResults(student, results, 0x80, lists, *in.scoring, index.get());
            if (n == 0) continue;
            for (int i = 0; i < n; ++i) {
                // The result arrays run parallel, and order holds positions in them. The same e
                // must be used for the exam, the sitting, the flag and the evaluation.
                const int e = results.order[i];
                const Exam* exam = results.exams[e];
                // Each row is the sitting its result comes from.
                const ExamInstance* sitting = results.instances[e];
                const int instanceId = sitting != nullptr ? sitting->InstanceID : 0;
                // An own exam goes into the My fields and any other into the plain ones, with the
                // opposite pair set to 0. An own exam 31 with sitting 4 gives MyExamID 31,
                // MyInstanceID 4 and zeros in ExamID and InstanceID. Clearing the other pair
                // matters because the previous row may have filled it.
                const bool own = results.ownFlags[e] != 0;
                row.ExamID = own ? 0 : exam->EID;
                row.InstanceID = own ? 0 : instanceId;
                row.MyExamID = own ? exam->EID : 0;
                row.MyInstanceID = own ? instanceId : 0;
                row.SchoolSel = student->ScID;
                row.ClassSel = student->CID;
                if (teacher != nullptr) row.TeacherID = teacher->TcID;
                const FrameColor colour = i % 2 == 0 ? colours::kWhite : colours::kBtnFace;
                page.add(FillStudentExamSummaryFrame(page.bottom, 0, row, colour, results.evals[e], *student, sitting,
                                                     *exam, sitting, userType));
            }
            // Leaves 50 pixels between this student's rows and the next title block.
            page.bottom += 50;
        }
    } catch (...) {
        // An exception from either walk ends here and marks the page, instead of passing to the
        // caller.
        page.fail();
    }
    return page;
}

// Answers only for the exam name of a result row that carries a request; in all other cases the
// target is left as it was.
bool ExamSummaryDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& to)
{
    if (frame.className != frame_class::kStudentExamSummaryFrame || item != "ExamNameText" || !frame.hasRequest)
        return false;
    CopyForDrillDown(frame.request, to);
    return true;
}

} // namespace zembrik
