/*
 * Builds the pages that lead a user to a report and reads back what was ticked on them.
 * PageTemplate turns the current selections into a request; the catalogue gives each report row a
 * copy, with Kind 9 where the select page comes first, and SubKind then says what that page lists.
 * BuildSelectPage puts SubKind into the Kind of its own rows, so a click there asks for the report
 * itself. Select rows are stored as an id, a shared request and a slice of one text buffer, and
 * become frames only when read. A selector of -1 stands for "the ticked rows", which TickedRows
 * collects and AsksForNoTickedRow checks.
 */
#include "report_model/select_pages.h"

#include "report_model/build_steps.h"
#include "report_model/comparison_reports.h"
#include "report_model/frame_classes.h"
#include "report_model/full_reports.h"
#include "report_model/record_index.h"

#include "model/text_helpers.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/instance_evaluation.h"

#include <charconv>

namespace zembrik {

namespace {

// "%04d" written onto the end of `out`, without the C library's formatter,
// which a roll of many thousand rows feels.
void AppendFour(std::u16string& out, int n)
{
    // Sixteen characters hold the longest int, "-2147483648", which takes 11, so to_chars cannot
    // run out of room.
    char buf[16];
    const char* end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    const char* digits = buf;
    // The sign goes out before the padding, as printf does: -5 becomes "-005", not "00-5".
    if (n < 0) {
        out.push_back(u'-');
        ++digits;
    }
    // The width counts the sign, since `buf` still includes it: 42 gets two zeros, -5 also two,
    // and 12345 none and is not cut.
    for (auto width = end - buf; width < 4; ++width) out.push_back(u'0');
    for (const char* p = digits; p < end; ++p) out.push_back(static_cast<char16_t>(*p));
}

std::u16string Num(int n) { return Utf8ToUtf16(std::to_string(n)); }

// The class and school rows read the sitting's statistics: they are made
// again first unless they are current.
void EvaluateWhenStale(Exam* exam, ExamInstance* instance, const ScoringContext* scoring)
{
    // Without a scoring context nothing can be made again, so the statistics stay as they are; a
    // sitting without scans has nothing to evaluate.
    if (exam == nullptr || instance == nullptr || scoring == nullptr || instance->scans.count == 0) return;
    if (!StatisticsCurrent(exam, *instance)) EvaluateExamInstance(exam, instance, exam->MyType != 0 ? 1 : 0, *scoring);
}

} // namespace

ReportRequest PageTemplate(const PageSelections& s)
{
    // Selections that are not set become 0, so a request never carries an id left over from an
    // earlier page.
    ReportRequest r{};
    r.Session = 0;
    r.StudentSel = 0;
    r.ClassSel = s.cls != nullptr ? s.cls->CID : 0;
    r.SchoolSel = s.school != nullptr ? s.school->ScID : 0;
    r.TeacherID = s.teacher != nullptr ? s.teacher->TcID : 0;
    // A user's own exam wins over a listed one, and the other id is set to 0: at most one of
    // ExamID and MyExamID is non-zero.
    if (s.myExam != nullptr) {
        r.MyExamID = s.myExam->EID;
        r.ExamID = 0;
    } else {
        r.ExamID = s.exam != nullptr ? s.exam->EID : 0;
        r.MyExamID = 0;
    }
    // The sitting is chosen by the same rule, but independently of the exam: it looks at
    // `myInstance`, not at `myExam`.
    if (s.myInstance != nullptr) {
        r.MyInstanceID = s.myInstance->InstanceID;
        r.InstanceID = 0;
    } else {
        r.InstanceID = s.instance != nullptr ? s.instance->InstanceID : 0;
        r.MyInstanceID = 0;
    }
    return r;
}

std::vector<FrameModel> BuildReportCatalogue(const PageSelections& s, int schoolCount)
{
    // One catalogue row: `k` picks its texts, `kind` and `subKind` go into its request, and the
    // flags decide where and whether it is offered.
    struct Row {
        int k, kind, subKind;
        bool pdf, excel;
        bool manySchoolsSelect; // with many schools the row opens the select page
        bool adminOnly;
        bool needsComparedTree; // offered only when the comparison has a tree to show
    };
    // The rows appear in the table's order, which is not the order of `k`; moving an entry moves
    // it on the page and changes nothing else.
    static constexpr Row kRows[] = {
        {0, 1, 1, false, false, false, false, false},    {1, 9, 2, false, false, false, false, false},
        {2, 6, 6, false, false, false, false, false},    {3, 9, 7, false, false, false, false, false},
        {17, 9, 21, false, false, false, false, false},  {4, 9, 3, true, false, false, false, false},
        {5, 9, 4, false, false, false, false, false},    {13, 16, 16, true, true, true, false, false},
        {6, 11, 11, true, true, true, false, false},     {7, 9, 5, false, false, false, false, false},
        {8, 9, 10, false, false, false, false, false},   {19, 9, 22, false, false, false, false, true},
        {9, 12, 12, true, false, true, false, false},    {12, 14, 14, false, true, false, true, false},
        {14, 15, 15, true, false, false, true, false},   {15, 17, 18, false, false, false, false, false},
        {23, 27, 26, false, false, false, false, false}, {22, 25, 25, false, false, true, false, false},
    };
    ReportRequest templ = PageTemplate(s);
    // The same preference as in PageTemplate, so the comparison test below looks at the exam the
    // request names.
    const Exam* looked = s.myExam != nullptr ? s.myExam : s.exam;
    std::vector<FrameModel> rows;
    int top = 10;
    for (const Row& row : kRows) {
        if (row.adminOnly && s.context.userType != 8) continue;
        // The row with `k` 13 asks for Kind 16 directly when there is one school; with two or more
        // it asks for Kind 9 with SubKind 16, and the select page offers the schools first.
        templ.Kind = static_cast<std::int8_t>(row.manySchoolsSelect && schoolCount > 1 ? 9 : row.kind);
        templ.SubKind = static_cast<std::int8_t>(row.subKind);
        // Each `k` owns a pair of neighbouring texts: `k` 13 reads entries 26 and 27. `templ` is
        // reused from row to row, so Kind and SubKind must both be set before this call.
        FrameModel f =
            FillRootReportFrame(GetText("NoForm", "ReportItems", 2 * row.k),
                                GetText("NoForm", "ReportItems", 2 * row.k + 1), templ, 0, top, row.pdf, row.excel);
        // The row keeps its place and height and only its items are disabled. With no exam
        // selected there is nothing to test, and the row stays enabled.
        if (row.needsComparedTree && looked != nullptr && !ComparedTreesOf(*looked).any())
            for (FrameItem& i : f.items) i.enabled = false;
        top += f.h;
        rows.push_back(std::move(f));
    }
    return rows;
}

FrameModel SelectPageRows::operator[](std::size_t i) const
{
    // The heading, when set, takes index 0 and shifts the rows by one: index 3 then reads
    // rows_[2]. The index must be below size().
    if (heading_) {
        if (i == 0) return *heading_;
        --i;
    }
    const Row& row = rows_[i];
    // A row stores only where its text ends; it starts where the previous one ended. With the
    // texts "AB" and "CDE" the ends are 2 and 5, so row 1 is the slice from 2 of length 3.
    const std::uint32_t start = i == 0 ? 0 : rows_[i - 1].textEnd;
    const Request& shared = requests_[row.request];
    // A copy, because the stored request is shared by many rows; only this row's id is written
    // into it, in the one field the request names.
    ReportRequest r = shared.request;
    switch (shared.field) {
    case SelectRowField::None:
        break;
    case SelectRowField::Student:
        r.StudentSel = row.id;
        break;
    case SelectRowField::Class:
        r.ClassSel = row.id;
        break;
    case SelectRowField::School:
        r.SchoolSel = row.id;
        break;
    case SelectRowField::Session:
        r.Session = row.id;
        break;
    }
    return FillSelectItemFrame(0, row.itemType, row.top, 0, r, row.box, row.id,
                               texts_.substr(start, row.textEnd - start));
}

SelectPageRows::operator std::vector<FrameModel>() const
{
    std::vector<FrameModel> frames;
    frames.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) frames.push_back((*this)[i]);
    return frames;
}

std::uint16_t SelectPageRows::addRequest(const ReportRequest& request, SelectRowField field)
{
    // The returned index is what rows refer to, and it has 16 bits: add a request once per group
    // of rows, not once per row.
    requests_.push_back({request, field});
    return static_cast<std::uint16_t>(requests_.size() - 1);
}

void SelectPageRows::reserve(std::size_t rows, std::size_t textUnits)
{
    // Both counts are on top of what is already held, so the rows added earlier do not eat into
    // the room asked for.
    rows_.reserve(rows_.size() + rows);
    texts_.reserve(texts_.size() + textUnits);
}

void SelectPageRows::add(std::u16string_view text, int id, int itemType, bool box, int top, std::uint16_t request)
{
    texts_.append(text);
    endRow(id, itemType, box, top, request);
}

void SelectPageRows::endRow(int id, int itemType, bool box, int top, std::uint16_t request)
{
    // Whatever was appended to the buffer since the previous row becomes this row's text, so the
    // text must be complete before this call.
    rows_.push_back(
        {id, top, static_cast<std::uint32_t>(texts_.size()), request, static_cast<std::int8_t>(itemType), box});
}

namespace {

// Adds rows to the page while keeping three things in step: the compact rows, the vertical
// position of the next one and the list of ids that can be picked.
struct PageBuilder {
    SelectPage page;
    int top = 0;

    std::uint16_t request(const ReportRequest& r, SelectRowField field = SelectRowField::None)
    {
        return page.frames.addRequest(r, field);
    }
    void add(std::u16string_view text, int id, bool box, std::uint16_t request, int itemType)
    {
        page.frames.add(text, id, itemType, box, top, request);
        added(id, itemType);
    }
    // The row whose text was written onto page.frames.appendText().
    void addWritten(int id, bool box, std::uint16_t request, int itemType)
    {
        page.frames.endRow(id, itemType, box, top, request);
        added(id, itemType);
    }
    // Room for `rows` more rows of about `units` text units each.
    void reserve(std::size_t rows, std::size_t units)
    {
        page.frames.reserve(rows, rows * units);
        page.listed.reserve(page.listed.size() + rows);
    }

private:
    void added(int id, int itemType)
    {
        // Ids 0 and 9999 belong to the "all" and "ticked" rows, which name no record and so stay
        // out of `listed`.
        if (id != 0 && id != 9999) page.listed.push_back({id, itemType, 0});
        top += kSelectItemFrameHeight;
        // A row is a step of the build, as a frame made is.
        BuildStep();
    }
};

int ExamGrade(const PageSelections& s)
{
    // The own exam comes first, as in PageTemplate; 0 means that no exam is selected.
    if (s.myExam != nullptr) return s.myExam->GradeID;
    if (s.exam != nullptr) return s.exam->GradeID;
    return 0;
}

} // namespace

SelectPage BuildSelectPage(const SelectPageInputs& in, Exam* exam, ExamInstance* instance, const ReportRequest& request)
{
    PageBuilder b;
    const PageSelections& s = in.selections;
    const ListRegistry& lists = *in.population.lists;
    // Every row's pupil, sheet, class and school, looked up in constant time;
    // the rows are chosen through the same index.
    RecordIndexPtr index = IndexFor(in.population.index, lists, instance);
    // A copy of the inputs that carries the index, so that the collecting functions use the same
    // one as the look-ups here.
    PopulationInputs indexed = in.population;
    indexed.index = index;
    const std::vector<int> candidates = CollectReportStudentIds(indexed, instance, request.SchoolSel, request.ClassSel);
    // With no candidates the page comes back empty, without even a heading. The move is spelled
    // out because `page` is a member of a local, which a plain return would copy.
    if (candidates.empty()) return std::move(b.page);

    const int sub = request.SubKind;
    // Maps a sub-kind to the number of its heading text; a sub-kind that is not in the table keeps
    // -1 and gets an empty heading.
    struct Title {
        int subKind, n;
    };
    static constexpr Title kTitles[] = {{3, 0},   {7, 1},   {21, 18}, {5, 2},  {2, 3},   {4, 4},
                                        {10, 19}, {22, 20}, {16, 9},  {11, 5}, {25, 21}, {12, 8}};
    int n = -1;
    for (const Title& t : kTitles)
        if (t.subKind == sub) n = t.n;
    ReportRequest templ = PageTemplate(s);
    // The sub-kind this page was opened with becomes the kind its rows ask for: a page asked for
    // with Kind 9 and SubKind 2 has rows of Kind 2.
    templ.Kind = static_cast<std::int8_t>(sub);
    templ.PdfFlag = request.PdfFlag;
    templ.ExcelFlag = request.ExcelFlag;
    FrameModel header =
        FillRootReportHeaderFrame(0, b.top, 0, n >= 0 ? GetText("SelectItemReport", "ListColumn", n) : u"");
    b.top += header.h;
    b.page.frames.setHeading(std::move(header));

    if (sub != 12) {
        // A copy, since `templ` is changed below for the "ticked" row and must not carry these
        // values back.
        ReportRequest all = templ;
        all.StudentSel = 0;
        all.Session = 0;
        all.GroupSel = 0;
        b.add(GetText("SelectItemReport", "ListColumn", 6), 0, false, b.request(all), 0);
    }
    static constexpr int kWithSelected[] = {2, 3, 4, 7, 10, 11, 16, 21, 22, 25};
    for (int k : kWithSelected)
        if (k == sub) {
            // These values stay in `templ` for the rows that follow, each of which overwrites only
            // its own selector. The step must therefore come after the "all" row and before the
            // row requests are registered.
            templ.StudentSel = -1;
            templ.Session = -1;
            templ.ClassSel = -1;
            templ.GroupSel = -1;
            if (sub == 11 || sub == 16 || sub == 25) templ.SchoolSel = -1;
            b.add(GetText("SelectItemReport", "ListColumn", 7), 9999, false, b.request(templ), 0);
        }

    // Must run before the class and school rows are chosen: they are listed only if the sitting
    // holds an evaluation record for them.
    EvaluateWhenStale(exam, instance, in.scoring);
    // Made again only when that evaluation ran.
    index = IndexFor(index, lists, instance);
    // `gradeClasses` collects through `indexed`, so the copy has to follow the index that may just
    // have been replaced.
    indexed.index = index;
    const int grade = ExamGrade(s);
    const std::uint16_t classRequest = b.request(templ, SelectRowField::Class);
    auto classRow = [&](const Class* c, bool withSchool, int itemType) {
        // A class without an evaluation record in this sitting has no figures to report and gets
        // no row.
        if (c == nullptr || instance == nullptr || EvalClassOf(index.get(), instance, c->CID, 0) == nullptr) return;
        std::u16string text = c->ClassName.str();
        if (withSchool)
            if (const School* sc = index->school(c->ScID)) text += u" (" + StripBracketPrefix(sc->Name.view()) + u")";
        b.add(text, c->CID, true, classRequest, itemType);
    };
    auto gradeClasses = [&](int schoolId, bool withSchool, int itemType) {
        // The grade is checked again on the record itself, so a class of another grade gets no row
        // whatever the collected ids hold.
        for (int cid : CollectSchoolClassIds(indexed, schoolId, grade)) {
            const Class* c = index->cls(cid);
            if (c != nullptr && c->GradeID == grade) classRow(c, withSchool, itemType);
        }
    };

    switch (sub) {
    case 3:
    case 7: {
        // The units are estimates per row, larger when the school and class names are added; a
        // longer text only makes the buffer grow.
        b.reserve(candidates.size(), s.school == nullptr ? 48 : 24);
        const std::uint16_t pupil = b.request(templ, SelectRowField::Student);
        // Each row's text is written straight into the page's one buffer.
        std::u16string& text = b.page.frames.appendText();
        // The roll comes school by school and class by class: their records
        // are looked up and their shown names made when the ids change.
        int lastSchool = 0, lastClass = 0;
        // Forces both look-ups on the first row: without it, a first pupil whose school or class
        // id is 0 would match the starting values and be shown without the names.
        bool named = false;
        std::u16string schoolName;
        std::u16string_view className;
        // Every candidate has a counted sheet: the roll is collected from them.
        // A large roll's look-ups miss the cache: made in one short pass
        // before the rows, they wait side by side instead of one per row.
        std::vector<const Student*> pupils(candidates.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) pupils[k] = index->student(candidates[k]);
        for (std::size_t k = 0; k < pupils.size(); ++k) {
            // The record some rows ahead is requested now, so it has arrived by the time its row
            // is written; the bound keeps the last rows from reaching past the end.
            if (k + kFetchAhead < pupils.size()) FetchStudent(pupils[k + kFetchAhead], true);
            const Student* st = pupils[k];
            // Skipped before anything is appended: text written for a pupil who gets no row would
            // end up at the front of the next row's text.
            if (st == nullptr) continue;
            // Pupil number 7 of class 8A reads "0007 Name Last (School-8A)"; the part in brackets
            // is left out when a school is already chosen.
            AppendFour(text, st->ZembrikID);
            text.append(u" ").append(st->Name.view()).append(u" ").append(st->Last.view());
            if (s.school == nullptr) {
                if (!named || st->ScID != lastSchool) {
                    lastSchool = st->ScID;
                    const School* sc = index->school(lastSchool);
                    schoolName = sc != nullptr ? StripBracketPrefix(sc->Name.view()) : std::u16string();
                }
                if (!named || st->CID != lastClass) {
                    lastClass = st->CID;
                    const Class* c = index->cls(lastClass);
                    className = c != nullptr ? c->ClassName.view() : std::u16string_view();
                }
                named = true;
                text.append(u" (").append(schoolName).append(u"-").append(className).append(u")");
            }
            // The shown number is ZembrikID, but the row carries SID, and that is what goes into
            // StudentSel.
            b.addWritten(st->SID, true, pupil, 0);
        }
        break;
    }
    case 21: {
        // The exams are found through the pupils' results, which need both; without them the page
        // keeps just its heading and the rows already added.
        if (in.scoring == nullptr || in.lists == nullptr) break;
        // The distinct exams found so far, compared by address, each with a flag telling whether
        // it is a user's own.
        std::vector<std::pair<const Exam*, bool>> kept;
        // A pupil's results may first be scored: a long walk for a large roll.
        BuildCount count(static_cast<int>(candidates.size()));
        for (int id : candidates) {
            count.Step();
            const Student* st = index->student(id);
            if (st == nullptr || index->scan(id) == nullptr) continue;
            StudentExamResults results;
            // Every kind of exam, the national ones too (the filter is a byte).
            const int count = CollectStudentExamResults(st, results, 0x80, *in.lists, *in.scoring, index.get());
            for (int i = 0; i < count; ++i) {
                bool seen = false;
                for (const auto& k : kept) seen |= k.first == results.exams[i];
                if (!seen) kept.emplace_back(results.exams[i], results.ownFlags[i] != 0);
            }
        }
        // No field is named here, so the exam's id does not enter the request; it travels only as
        // the row's id and item type.
        const std::uint16_t shared = b.request(templ);
        // The given ids set the order, and an exam missing from them is not shown. The flag is
        // matched along with the id because own and listed exams are told apart by it, not by
        // number.
        auto rows = [&](const std::vector<int>& order, bool own) {
            for (int eid : order)
                for (const auto& [e, isOwn] : kept)
                    if (isOwn == own && e->EID == eid) {
                        // The shown exam's date is the chosen sitting's.
                        const ExamInstance* sitting = e == exam ? instance : e->instances.head;
                        std::u16string text = e->ExamName.str() + u" " + (sitting ? sitting->ITS.str() : u"");
                        b.add(text, e->EID, true, shared, own ? 1 : 0);
                    }
        };
        rows(in.examRowIds, false);
        rows(in.myExamRowIds, true);
        break;
    }
    case 5: {
        // The number of questions comes from the first answer key; without an exam or a key it is
        // 0 and no question rows follow.
        const int count = exam != nullptr && exam->answerKeys.head != nullptr ? exam->answerKeys.head->Len : 0;
        // The question number, counted from 1, travels in the Session field; the "all" row above
        // leaves 0 there.
        const std::uint16_t question = b.request(templ, SelectRowField::Session);
        for (int q = 1; q <= count; ++q) {
            const QuestionSection place = FindSectionOfQuestion(in.population, q);
            b.add(Num(q) + u" (" + place.name + u" " + Num(place.index) + u")", q, false, question, 0);
        }
        break;
    }
    case 2:
    case 4:
        if (s.cls == nullptr) {
            // With no school chosen the id passed is 0 and each class name gets its school in
            // brackets, to tell apart classes of the same name.
            const int school = s.school != nullptr ? s.school->ScID : 0;
            gradeClasses(school, s.school == nullptr, 0);
        } else {
            classRow(s.cls, false, 0);
        }
        break;
    case 11:
    case 16:
    case 25:
    case 12: {
        // Sub-kind 12 picks a single school: its rows have no box, and it gets neither the "all"
        // nor the "ticked" row.
        const bool box = sub != 12;
        const std::uint16_t school = b.request(templ, SelectRowField::School);
        auto schoolRow = [&](const School* sc, bool strip) {
            if (instance == nullptr || EvalSchoolOf(index.get(), instance, sc->ScID, 0) == nullptr) return;
            b.add(strip ? StripBracketPrefix(sc->Name.view()) : sc->Name.str(), sc->ScID, box, school, 0);
        };
        if (s.school == nullptr) {
            const auto& ids = in.population.schoolIds;
            std::int64_t leftOut = 0;
            for (int id : ids) {
                const School* sc = index->school(id);
                if (sc == nullptr || exam == nullptr) continue;
                // The grade test applies only when there are several schools; a lone school is
                // listed whatever its type, provided it has statistics.
                if (ids.size() > 1 && !SchoolTakesGrade(sc->Type, exam->GradeID)) {
                    // Only a school the page would list otherwise is worth a word.
                    if (instance != nullptr && EvalSchoolOf(index.get(), instance, sc->ScID, 0) != nullptr) ++leftOut;
                    continue;
                }
                schoolRow(sc, true);
            }
            if (leftOut > 0) b.page.note = FormatUiText(GetText(kSchoolsLeftOutText), {leftOut});
        } else {
            schoolRow(s.school, false);
        }
        break;
    }
    case 10:
    case 22: {
        // ClassSel is set to 0 because `templ` holds -1 there: a school row asks for the whole
        // school, not for ticked classes.
        ReportRequest wholeSchool = templ;
        wholeSchool.ClassSel = 0;
        const std::uint16_t school = b.request(wholeSchool, SelectRowField::School);
        // Writes a school followed by its classes. Item type 1 marks the school and 2 a class, so
        // that equal ids of the two stay distinct when ticked. The classes are tried even if the
        // school has no row of its own.
        auto schoolBlock = [&](const School* sc, bool strip) {
            if (instance != nullptr && EvalSchoolOf(index.get(), instance, sc->ScID, 0) != nullptr)
                b.add(strip ? StripBracketPrefix(sc->Name.view()) : sc->Name.str(), sc->ScID, true, school, 1);
            if (s.cls != nullptr)
                classRow(s.cls, false, 2);
            else
                gradeClasses(sc->ScID, false, 2);
        };
        if (s.school == nullptr) {
            for (int id : in.population.schoolIds)
                if (const School* sc = index->school(id); sc != nullptr && exam != nullptr) schoolBlock(sc, true);
        } else {
            schoolBlock(s.school, false);
        }
        break;
    }
    default:
        break;
    }
    return std::move(b.page);
}

bool AsksForNoTickedRow(const ReportRequest& request, const std::vector<ReportId>& ticked)
{
    // One ticked row is enough to answer any request, so the selectors matter only when the list
    // is empty.
    if (!ticked.empty()) return false;
    // The rows below the "ticked" row inherit its selectors of -1 and set only
    // their own: the selector the report reads tells the two apart.
    switch (request.Kind) {
    // For kind 3 the "ticked" row has StudentSel -1 and gives true; the row of pupil 57 has
    // StudentSel 57 and gives false, although its ClassSel is still -1.
    case 3:
    case 7:
        return request.StudentSel < 0;
    case 2:
    case 4:
        return request.ClassSel < 0;
    case 10:
    case 22:
        return request.ClassSel < 0 && request.SchoolSel <= 0;
    case 11:
    case 16:
    case 25:
        return request.SchoolSel < 0;
    default:
        return request.GroupSel < 0;
    }
}

std::vector<ReportId> TickedRows(const std::vector<const FrameModel*>& frames)
{
    std::vector<ReportId> out;
    for (const FrameModel* f : frames) {
        // Frames of other classes are passed over, so the caller can hand in a page's frames
        // unfiltered, heading included.
        if (f->className != frame_class::kSelectItemFrame) continue;
        const FrameItem* box = f->item("SelectedBox");
        // A hidden box does not count even if it is checked. The result keeps the order of the
        // frames, and each entry keeps the item type, which tells schools from classes in a mixed
        // list.
        if (box != nullptr && box->visible && box->checked)
            out.push_back({f->fields.ItemId, f->fields.ItemType, f->fields.ItemExtra});
    }
    return out;
}

} // namespace zembrik
