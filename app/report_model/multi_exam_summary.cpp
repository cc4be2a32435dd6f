/*
 * Builds a page that compares pupils across several exams: one table for the whole exam and one
 * per section, each a header frame followed by a row frame per pupil. BuildMultiExamSummaryReport
 * sorts the exams by sitting date, indexes their records once, and collects section and average
 * records into flat arrays. The row filler reads slices of those arrays, or looks the records up
 * itself when called without them. Exams, sittings and record indexes run in parallel, so one exam
 * number serves all three and also picks the column group.
 */
#include "report_model/multi_exam_summary.h"

#include "report_model/build_steps.h"
#include "report_model/combined_frames.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/score_lists.h"
#include "report_model/student_card.h"

#include "model/exam_lookups.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/exam_ranking.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace zembrik {

namespace {

// Three sub-columns with their dividing pixels less one: 3 * (60 + 1) - 1 = 182. An exam's title
// then spans exactly its three sub-columns, so the two widths have to change together.
constexpr int kExamColumnWidth = 182;
constexpr int kSubColumnWidth = 60;

// TColor values of the chart's series, as RGB.
constexpr FrameColor kStudentBar{255, 128, 64};
constexpr FrameColor kClassLine{128, 128, 255};
constexpr FrameColor kGeneralLine{255, 128, 0};

struct SeriesDesign {
    const char* name;
    const char16_t* title;
    FrameColor colour;
};
// The names are the keys by which the row filler finds a series to add points or switch it off; a
// name changed here must change there too, as the result of find is used without a null check.
constexpr SeriesDesign kSeries[] = {{"Series3", u"Öğrenci", kStudentBar},
                                    {"Series1", u"Şube Ort.", kClassLine},
                                    {"Series2", u"Okul Ort.", colours::kMaroon},
                                    {"Series4", u"G. Ort.", kGeneralLine}};

// The format may take two or three numbers; printf ignores a surplus argument. Three ints of up to
// 11 characters and two dashes make 35, well within the buffer.
std::u16string Ints(const char* format, int a, int b, int c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return Utf8ToUtf16(text);
}

const Exam* Lookup(const ListRegistry& lists, const SummaryExam& e)
{
    return e.own != 0 ? FindMyExam(lists, e.id) : FindExam(lists, e.id);
}

FrameItem Name(std::string name, int x, int w, int h, std::u16string caption, FrameAlign align = FrameAlign::Centre)
{
    return PartItem(std::move(name), ControlType::StaticText, x, 1, w, h, std::move(caption), FrameFont(11, true),
                    align);
}

// Grows a grid to n columns of the default width and the frame by the grid's gain.
void WidenGrid(FrameModel& f, GridModel& g, int columns, int width, bool growFrame)
{
    // Read before the resize, so the frame can change by the difference. With three exams the
    // titles take 3 * 183 = 549 and the sub-columns 9 * 61 = 549, which lets both grids end on the
    // same edge.
    const int old = g.w;
    g.resize(columns, g.rowCount(), width, g.rowHeights.empty() ? 19 : g.rowHeights.front());
    g.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Centre);
    g.w = columns * (width + 1);
    if (growFrame) f.w += g.w - old;
}

// Each listed pupil's records of the sections 0..`sections` in the index's
// exams, at [(section * pupils + pupil) * exams + exam]: one walk of each
// pupil's records for all the tables, where each row walking them again
// left the cache at every step on a page of ten thousand pupils.
std::vector<const EvalSect*> SectionRecords(const SummaryIndex& index, const std::vector<int>& students, int sections)
{
    const std::size_t exams = index.exams.size(), pupils = students.size();
    // The slots start as null, which later means that the pupil has no record of that section in
    // that exam.
    std::vector<const EvalSect*> out(static_cast<std::size_t>(sections + 1) * pupils * exams);
    for (std::size_t p = 0; p < pupils; ++p)
        for (std::size_t gi = 0; gi < exams; ++gi) {
            const Eval* eval = index.records[gi]->eval(students[p]);
            for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next) {
                // An id outside the range would index past the table, so such a record is passed
                // over.
                if (r->SectionID < 0 || r->SectionID > sections) continue;
                // With 100 pupils and 2 exams, section 1 of pupil 3 in exam 1 lands at (1 * 100 +
                // 3) * 2 + 1 = 207. All exams of one pupil lie side by side, so a row can take
                // them as one span.
                const EvalSect*& slot = out[(static_cast<std::size_t>(r->SectionID) * pupils + p) * exams + gi];
                // The first record of a section wins when the list holds it twice.
                if (slot == nullptr) slot = r;
            }
        }
    return out;
}

// The lines of a pupil's record that his row reads: the scores and counts,
// and his ranks further on.
void FetchSection(const EvalSect* r)
{
    // The address of a member must not be formed from a null record. The prefetches are hints and
    // change no result.
    if (r == nullptr) return;
    __builtin_prefetch(&r->Score);
    __builtin_prefetch(&r->Correct);
    __builtin_prefetch(&r->ClassOrder);
}

// Each listed pupil's class and school records of a section in every exam,
// at [pupil * exams + exam], and everyone's in every exam. Found in roll
// order, where a class's pupils come together and each group is looked up
// once: the rows go by rank, and would look one up at every row, anywhere in
// a large roll's memory.
struct AverageRecords {
    std::vector<const EvalClass*> classes;
    std::vector<const EvalSchool*> schools;
    std::vector<const EvalGeneral*> generals;
};

void FindAverageRecords(const SummaryIndex& index, const std::vector<const Student*>& listed, int section,
                        AverageRecords& out)
{
    // The arrays are cleared on each call, so one AverageRecords can serve table after table
    // without keeping the last section's pointers.
    const std::size_t exams = index.exams.size();
    out.classes.assign(listed.size() * exams, nullptr);
    out.schools.assign(listed.size() * exams, nullptr);
    out.generals.assign(exams, nullptr);
    for (std::size_t gi = 0; gi < exams; ++gi)
        out.generals[gi] = EvalGeneralOf(index.records[gi].get(), index.sittings[gi], 1, section);
    const Student* before = nullptr;
    std::size_t beforeAt = 0;
    for (std::size_t p = 0; p < listed.size(); ++p) {
        const Student* st = listed[p];
        // A pupil without a row keeps null entries and does not become the one compared with, so
        // the next pupil is still matched against the last listed one.
        if (st == nullptr) continue;
        const std::size_t at = p * exams;
        // Only the neighbour before is compared, so the order of the pupils affects the speed and
        // not the result: classes 7, 7, 9, 7 cost three look-ups per exam, and the last 7 is found
        // afresh.
        const bool sameClass = before != nullptr && before->CID == st->CID;
        const bool sameSchool = before != nullptr && before->ScID == st->ScID;
        for (std::size_t gi = 0; gi < exams; ++gi) {
            const RecordIndex* records = index.records[gi].get();
            const ExamInstance* sitting = index.sittings[gi];
            out.classes[at + gi] =
                sameClass ? out.classes[beforeAt + gi] : EvalClassOf(records, sitting, st->CID, section);
            out.schools[at + gi] =
                sameSchool ? out.schools[beforeAt + gi] : EvalSchoolOf(records, sitting, st->ScID, section);
        }
        before = st;
        beforeAt = at;
    }
}

// The line of a group's record that a row reads: its averages.
template <class Group>
void FetchAverages(const Group* g)
{
    if (g != nullptr) __builtin_prefetch(&g->AvrScore);
}

// The record index made among `made` for the sitting, else a new one: the
// exams read from one sitting, and the page's own, share its look-ups.
RecordIndexPtr IndexOfSitting(const std::vector<RecordIndexPtr>& made, const ListRegistry& lists,
                              const ExamInstance* sitting)
{
    // The caller gets a share in the existing index, so it lives as long as any holder needs it.
    for (const RecordIndexPtr& r : made)
        if (r->of(sitting)) return r;
    return std::make_shared<const RecordIndex>(lists, sitting);
}

} // namespace

// An exam that is not found is dropped, but the others keep their place in the given list as
// position. If the second of three is missing, the result holds positions 0 and 2: columns close
// up over the gap, while the chart keeps it.
std::vector<ResolvedExam> ResolveSummaryExams(const ListRegistry& lists, std::span<const SummaryExam> exams)
{
    std::vector<ResolvedExam> out;
    for (std::size_t x = 0; x < exams.size(); ++x)
        if (const Exam* e = Lookup(lists, exams[x])) out.push_back({e, static_cast<int>(x)});
    return out;
}

SummaryIndex IndexSummaryExams(const ListRegistry& lists, std::span<const SummaryExam> exams,
                               const ExamInstance* chosen)
{
    SummaryIndex out;
    out.exams = ResolveSummaryExams(lists, exams);
    for (const ResolvedExam& e : out.exams) {
        // The sitting goes in first because the next line reads it back. Each pass adds one entry
        // to both lists, which keeps them in step with the exams.
        out.sittings.push_back(SittingOf(e.exam, chosen));
        out.records.push_back(IndexOfSitting(out.records, lists, out.sittings.back()));
    }
    return out;
}

// Three columns per exam on top of a fixed part that depends on the scope: four exams give 12 + 9
// = 21 for scope 0, 22 for scope 1 and 25 otherwise.
int MultiExamColumnCount(int scope, int n) { return 3 * n + (scope == 0 ? 9 : scope == 1 ? 10 : 13); }

// The frame is first laid out for three exams, then both grids are fitted to the number that
// resolves. Without a section the titles are the exam names; with one, each exam's own name for
// that section id is added.
FrameModel FillCombinedExamSummaryHeaderFrame(const ListRegistry& lists, const School* school, const Class* cls,
                                              std::span<const SummaryExam> exams, FrameColor colour,
                                              const ReportRequest& request, int left, int top, const Section* section)
{
    FrameModel f;
    f.className = frame_class::kCombinedExamSummaryHeaderFrame;
    f.w = 1238;
    f.h = 43;
    f.add(Name("SchoolNameText", 1, 144, 41, u"Okul"));
    f.add(Name("ClassNameText", 145, 40, 41, u"Şube"));
    f.add(Name("StNoText", 186, 40, 41, u"No"));
    f.add(Name("StudentNameText", 227, 100, 41, u"Adı ve Soyadı"));
    f.add(Name("TrendGraphs", 328, 350, 41, u"Başarı Grafiği"));
    auto grid = [](std::string name, int y, int columns, int width) {
        GridModel g;
        g.name = std::move(name);
        g.x = 679;
        g.y = y;
        g.w = 554;
        g.h = 20;
        g.font = FrameFont(11, true);
        g.resize(columns, 1, width, 19);
        g.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Centre);
        return g;
    };
    f.grids.push_back(grid("ScoresGrid", 1, 3, kExamColumnWidth));
    f.grids.push_back(grid("SubHeaderGrid", 21, 9, kSubColumnWidth));
    ApplyFrameTexts(f, "TCombinedExamSummaryHeaderFrame", 0);
    f.keepRequest(request);
    // Section id 0 stands for the whole exam, here as in the rows.
    const int s = section != nullptr ? section->SectionID : 0;
    f.fields.SectionId = s;
    const int scope = cls != nullptr ? kScopeOneClass : school != nullptr ? kScopeOneSchool : kScopeManySchools;
    f.objectName = NameOf("CombExamSummaryReportS%d_%d",
                          cls != nullptr      ? cls->CID
                          : school != nullptr ? school->ScID
                                              : 1,
                          s);
    ApplyListScope(f, scope, "SchoolNameText", "ClassNameText");
    f.x = left;
    f.y = top;
    // Column groups are numbered over the exams that resolve, as in the rows.
    const std::vector<ResolvedExam> found = ResolveSummaryExams(lists, exams);
    const int n = static_cast<int>(found.size());
    GridModel& titles = f.grids[0];
    GridModel& sub = f.grids[1];
    WidenGrid(f, titles, std::max(n, 1), kExamColumnWidth, true);
    // The frame was already resized with the titles. This grid lies under them over the same
    // width, so counting its gain too would widen the frame twice.
    WidenGrid(f, sub, std::max(3 * n, 1), kSubColumnWidth, false);
    f.background = colour;
    for (FrameItem& i : f.items) i.background = colour;
    for (GridModel* g : {&titles, &sub}) g->rowColor.clear();
    for (int g = 0; g < n; ++g) {
        const Exam* e = found[static_cast<std::size_t>(g)].exam;
        std::u16string text = e->ExamName.str();
        if (s > 0) {
            // An exam that lacks the section gets an empty title but keeps its three columns,
            // because the rows below number their columns over the same exams.
            const Section* own = FindSectionById(e, s);
            if (own != nullptr)
                text.append(u" -- ").append(own->Name.str());
            else
                text.clear();
        }
        titles.cell(g, 0).text = std::move(text);
        for (int k = 0; k < 3; ++k)
            sub.cell(3 * g + k, 0).text = GetText("TCombinedExamSummaryHeaderFrame", "ListColumn", k);
    }
    return f;
}

FrameModel FillCombinedExamSummaryFrame(const ListRegistry& lists, std::span<const SummaryExam> exams,
                                        const Student& student, FrameColor colour, const ReportRequest& request,
                                        int left, int top, int scope, int sectionId, int userType,
                                        const SummaryIndex* index, std::span<const EvalSect* const> records,
                                        const SummaryAverages* averages)
{
    // Declared outside the test because index points into it until the function returns. This path
    // is for a single row; a page passes its own index so that the exams are not looked up again
    // for every pupil.
    std::optional<SummaryIndex> made;
    if (index == nullptr) index = &made.emplace(IndexSummaryExams(lists, exams));
    const std::vector<ResolvedExam>& found = index->exams;
    // A page holds hundreds of thousands of rows: each part is made at its
    // size, without growing or copying.
    const int columns = std::max(3 * static_cast<int>(found.size()), 1);
    FrameModel f;
    f.className = frame_class::kCombinedExamSummaryFrame;
    f.w = 1238;
    f.h = 97;
    f.keepRequest(request);
    // Two links, the number, the name and three average labels.
    f.items.reserve(7);
    auto link = [&](std::string name, int x, int w, FrameAlign align) {
        FrameItem& i = f.add(
            PartItem(std::move(name), ControlType::StaticText, x, 1, w, 95, {}, FrameFont(11, true, true), align));
        i.color = colours::kNavy;
        i.link = true;
    };
    link("SchoolNameText", 1, 144, FrameAlign::Left);
    link("ClassNameText", 145, 40, FrameAlign::Centre);
    // The number ends a few pixels before the name, as in the other lists.
    f.add(Name("StNoText", 186, 37, 95, {}, FrameAlign::Right));
    // The name's two lines, then the names of the average rows beside them,
    // so a row printed apart from the chart still says whose average it is.
    FrameItem& name = f.add(PartItem("StudentNameText", ControlType::Label, 227, 1, 100, 37, {}, FrameFont(11, true)));
    name.wordWrap = true;
    // Set on the line of the cells' text, which stands centred in its row.
    for (int k = 0; k < 3; ++k)
        f.add(PartItem(
            kSummaryAverageRows[k].item, ControlType::StaticText, 227, 4 + 19 * kSummaryAverageRows[k].gridRow, 100, 16,
            GetText("TCombinedExamSummaryHeaderFrame", "ListColumn", 3 + k), FrameFont(11), FrameAlign::Right));
    ChartModel& chart = f.charts.emplace_back();
    chart.name = "Chart1";
    chart.x = 328;
    chart.y = 1;
    chart.w = 350;
    chart.h = 95;
    chart.leftTitle = u"Puan";
    chart.series.reserve(4);
    for (const SeriesDesign& d : kSeries) {
        ChartSeries& s = chart.series.emplace_back();
        s.name = d.name;
        s.title = d.title;
        s.color = d.colour;
        // A series gets at most one point per exam.
        s.points.reserve(found.size());
    }
    GridModel& grid = f.grids.emplace_back();
    grid.name = "ScoresGrid";
    grid.x = 681;
    grid.y = 1;
    grid.h = 95;
    grid.font = FrameFont(11);
    grid.resize(columns, 5, kSubColumnWidth, 19);
    grid.colAlign.assign(static_cast<std::size_t>(columns), FrameAlign::Centre);
    // The design's nine columns are 557 wide; the frame grows with the grid.
    grid.w = columns * (kSubColumnWidth + 1);
    // Four exams make 12 * 61 = 732, so the frame becomes 1238 + 732 - 557 = 1413 wide.
    f.w += grid.w - 557;
    ApplyFrameTexts(f, "TCombinedExamSummaryFrame", userType);
    f.objectName = NameOf("CES%d_%d", student.SID, sectionId);
    f.x = left;
    f.y = top;
    // The ids stored in the fields are what a click works from: MultiExamDrillDown takes the
    // school from ItemExtra and the class from ItemId, not from the captions.
    f.fields.StudentId = student.SID;
    f.fields.SectionId = sectionId;
    f.fields.ItemType = scope;
    ApplyListScope(f, scope, "SchoolNameText", "ClassNameText");
    // A list already limited to one school or class has nothing narrower behind that name, and the
    // drill-down refuses an item whose link is off.
    if (scope == kScopeOneClass || scope == kScopeOneSchool) f.item("SchoolNameText")->link = false;
    if (scope == kScopeOneClass) f.item("ClassNameText")->link = false;
    // The first exam's index answers for school and class; the lists are searched only when no
    // exam resolved. If either is not found, its caption and id are left as they were.
    const RecordIndex* roll = index->records.empty() ? nullptr : index->records.front().get();
    if (const School* school = roll != nullptr ? roll->school(student.ScID) : FindSchool(lists, student.ScID)) {
        f.item("SchoolNameText")->caption = SchoolDisplayName(school->Name.view());
        f.fields.ItemExtra = school->ScID;
    }
    if (const Class* cls = roll != nullptr ? roll->cls(student.CID) : FindClass(lists, student.CID)) {
        f.item("ClassNameText")->caption = cls->ClassName.str();
        f.fields.ItemId = cls->CID;
    }
    f.item("StNoText")->caption = IntText(student.ZembrikID);
    f.item("StudentNameText")->caption = StudentDisplayName(student);
    GridModel& g = f.grids.front();
    f.background = colour;
    // Runs after the last item is added, so that none is missed.
    for (FrameItem& i : f.items) i.background = colour;
    ChartModel& c = f.charts.front();
    // Without the general results the series is switched off, the label hidden, the bottom grid
    // row left empty and the rank cut to class and school. A change to one of these has to be
    // carried to the others.
    const bool admin = ShowsGeneralResults(userType);
    if (!admin) c.find("Series4")->active = false;
    f.item(kSummaryAverageRows[2].item)->visible = admin;
    for (int k = 0; k < 9 && k < g.colCount(); ++k) {
        FrameCell& cell = g.cell(k, 1);
        cell.hasFont = true;
        cell.font = FrameFont(7);
    }
    for (std::size_t gi = 0; gi < found.size(); ++gi) {
        const Exam& exam = *found[gi].exam;
        // The chart uses the place in the given list and the grid the place among the resolved
        // exams. With the second of three exams missing, the third is drawn at x = 2 but fills
        // columns 3 to 5.
        const int x = found[gi].position;
        const int col = 3 * static_cast<int>(gi);
        for (int k = 0; k < 3; ++k) {
            FrameCell& cell = g.cell(col + k, 1);
            cell.hasFont = true;
            cell.font = FrameFont(7);
        }
        const ExamInstance* instance = index->sittings[gi];
        // A null inside the given records means that the pupil has no record there and is not
        // looked up again; only an exam beyond their end is.
        const EvalSect* mine =
            gi < records.size() ? records[gi] : FirstEvalSect(index->records[gi]->eval(student.SID), sectionId);
        // An exam the pupil has no record in stays blank in all five rows, averages included, and
        // adds no point to the chart.
        if (mine == nullptr) continue;
        const RecordIndex* records = index->records[gi].get();
        // Only the classes' length is tested, so the schools and generals passed with them must be
        // at least as long.
        const bool given = averages != nullptr && gi < averages->classes.size();
        const EvalClass* cls = given ? averages->classes[gi] : EvalClassOf(records, instance, student.CID, sectionId);
        const EvalSchool* school =
            given ? averages->schools[gi] : EvalSchoolOf(records, instance, student.ScID, sectionId);
        const EvalGeneral* general = given ? averages->generals[gi] : EvalGeneralOf(records, instance, 1, sectionId);
        // The averages' success rates go by the student's own questions.
        const int total = EvalSectQuestionCount(*mine);
        // A section without questions has no success to show.
        auto success = [&](double net, bool zeros) -> std::u16string {
            if (total == 0) return u"-";
            return FixedNumber(NetPercentScore(net, total), 5, 2, zeros);
        };
        // Each level is held against the one above it: pupil to class, class to school, school to
        // everyone. The success column is coloured by comparing nets, which is enough because all
        // its percentages use the same question count.
        auto red = [&](int column, int row, double value, double parent) {
            if (!BelowParent(value, parent)) return;
            FrameCell& cell = g.cell(column, row);
            cell.hasColor = true;
            cell.color = colours::kRed;
        };
        const double score = mine->Score;
        const bool computed = ScoreComputed(exam, score);
        // Grid rows from the top: the pupil's figures, his ranks and right-wrong-blank counts,
        // then the class, school and general averages. Within an exam the columns are score, net
        // and success.
        g.cell(col, 0).text = ListScoreText(exam, score);
        g.cell(col + 1, 0).text = FixedNumber(mine->Net, 5, 2);
        g.cell(col + 2, 0).text = success(mine->Net, false);
        // A rank means nothing without a score, so a dash replaces it. Otherwise 3rd in class,
        // 12th in school and 140th overall reads 3-12-140, or 3-12 without the general results.
        g.cell(col, 1).text = !computed ? u"-"
                              : admin   ? Ints("%d-%d-%d", mine->ClassOrder, mine->SchoolOrder, mine->GeneralOrder)
                                        : Ints("%d-%d", mine->ClassOrder, mine->SchoolOrder);
        g.cell(col + 1, 1).text = Ints("%d-%d-%d", EvalSectRight(*mine), EvalSectWrong(*mine), EvalSectBlank(*mine));
        g.cell(col + 2, 1).text.clear();
        const std::u16string label = FirstChars(exam.ExamName.view(), 25);
        const auto point = [&](const char* series, double net) {
            if (total == 0) return;
            c.find(series)->points.push_back({static_cast<double>(x), NetPercentScore(net, total), label});
        };
        point("Series3", mine->Net);
        if (cls != nullptr) {
            g.cell(col, 2).text = ListScoreText(exam, cls->AvrScore);
            g.cell(col + 1, 2).text = FixedNumber(cls->AvrNet, 5, 2, true);
            g.cell(col + 2, 2).text = success(cls->AvrNet, true);
            red(col, 0, score, cls->AvrScore);
            red(col + 2, 0, mine->Net, cls->AvrNet);
            point("Series1", cls->AvrNet);
        }
        if (school != nullptr) {
            g.cell(col, 3).text = ListScoreText(exam, school->AvrScore);
            g.cell(col + 1, 3).text = FixedNumber(school->AvrNet, 5, 2, true);
            g.cell(col + 2, 3).text = success(school->AvrNet, true);
            // Without a class record the school's averages are still shown, but there is nothing
            // to colour in the class row.
            if (cls != nullptr) {
                red(col, 2, cls->AvrScore, school->AvrScore);
                red(col + 2, 2, cls->AvrNet, school->AvrNet);
            }
            point("Series2", school->AvrNet);
        }
        if (general != nullptr) {
            if (admin) {
                g.cell(col, 4).text = ListScoreText(exam, general->AvrScore);
                g.cell(col + 1, 4).text = FixedNumber(general->AvrNet, 3, 2, true);
                g.cell(col + 2, 4).text = success(general->AvrNet, true);
                point("Series4", general->AvrNet);
            }
            // The colouring of the school row does not depend on the user type; only the general
            // figures above do.
            if (school != nullptr) {
                red(col, 3, school->AvrScore, general->AvrScore);
                red(col + 2, 3, school->AvrNet, general->AvrNet);
            }
        }
    }
    return f;
}

// A click is accepted only on a visible school or class name whose link is on. Every test comes
// before the first write, so out is untouched when the answer is false.
bool MultiExamDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out)
{
    if (frame.className != frame_class::kCombinedExamSummaryFrame) return false;
    const FrameItem* clicked = frame.item(item);
    if (clicked == nullptr || !clicked->link || !clicked->visible) return false;
    if (item != "SchoolNameText" && item != "ClassNameText") return false;
    // Copied first, since the selections set below must replace what the copy brings along.
    CopyForDrillDown(frame.request, out);
    out.Kind = 21;
    out.GroupSel = frame.request.GroupSel;
    out.SchoolSel = frame.fields.ItemExtra;
    // A click on the school asks for all its classes, which is selection 0.
    out.ClassSel = item == "ClassNameText" ? frame.fields.ItemId : 0;
    return true;
}

// A positive group selection or a missing exam or sitting gives a page without frames and without
// a flag. An empty exam list sets noExams, and an exception sets failed.
MultiExamPage BuildMultiExamSummaryReport(const MultiExamInputs& in, const Exam* exam, const ExamInstance* instance,
                                          const School* school, const Class* cls, const ReportRequest& request)
{
    MultiExamPage page;
    if (request.GroupSel > 0 || exam == nullptr || instance == nullptr) return page;
    // A negative selection stands for the ticked exams, 0 for all listed ones.
    const std::vector<ReportId>& rows = request.GroupSel < 0 ? in.tickedIds : in.listedIds;
    if (rows.empty()) {
        page.noExams = true;
        return page;
    }
    const ListRegistry& lists = *in.lists;
    int top = 0;
    auto add = [&](FrameModel f) {
        // The bottom of the newest frame is where the next is placed, so frames have to be added
        // in display order.
        top = f.y + f.h;
        page.frames.push_back(std::move(f));
    };
    try {
        const int scope = cls != nullptr ? kScopeOneClass : school != nullptr ? kScopeOneSchool : kScopeManySchools;
        const int n = static_cast<int>(rows.size());
        struct Dated {
            SummaryExam exam;
            std::uint32_t date;
        };
        std::vector<Dated> dated;
        for (const ReportId& r : rows) {
            const SummaryExam e{r.id, r.type};
            const Exam* found = Lookup(lists, e);
            // One exam without a sitting fails the whole page instead of dropping out of it. The
            // code below relies on this when it uses the results of Lookup without testing them.
            if (found == nullptr || found->instances.head == nullptr)
                throw std::runtime_error("an exam of the list has no sitting");
            dated.push_back({e, SittingOf(found, instance)->CTS});
        }
        // Oldest sitting first, which sets the order of the columns and of the chart's points.
        // Exams of the same date keep their order in the list.
        std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });
        std::vector<SummaryExam> exams;
        exams.reserve(dated.size());
        for (const Dated& d : dated) exams.push_back(d.exam);
        ReportHeaderInfo info;
        info.nameNumber = cls != nullptr ? cls->CID : school != nullptr ? school->ScID : 1;
        info.kind = request.Kind;
        for (const SummaryExam& e : exams) info.examTitle += Lookup(lists, e)->Info.str() + u" ";
        if (school != nullptr && cls != nullptr)
            info.schoolClass = SchoolDisplayName(school->Name.view()) + u"/" + cls->ClassName.str();
        else if (school != nullptr)
            info.schoolClass = SchoolDisplayName(school->Name.view());
        else
            info.schoolClass = u"-";
        info.teacher = in.teacher != nullptr ? in.teacher->Name.str() + u" " + in.teacher->Last.str() : u"-";
        info.date = u"-";
        add(FillCombinedReportsHdrFrm(false, info, 0, top, MultiExamColumnCount(scope, n)));
        ReportRequest copy = request;
        copy.newer = copy.older = nullptr;
        const SummaryIndex index = IndexSummaryExams(lists, exams, instance);
        // Whether a pupil gets a row is decided by the sitting the page was opened for, which need
        // not be among those of the listed exams.
        const RecordIndexPtr own = IndexOfSitting(index.records, lists, instance);
        const std::vector<int> students =
            CollectReportStudentIds(in.population, instance, request.SchoolSel, request.ClassSel);
        // A row per pupil in the whole exam's table and in each section's.
        BuildCount count(static_cast<int>(students.size()) * (exam->sections.count + 1));
        // A header and a row per pupil for each table, made without moving the rows before.
        page.frames.reserve(page.frames.size() +
                            (students.size() + 1) * static_cast<std::size_t>(exam->sections.count + 1));
        // Every table lists the same pupils: each is looked up once.
        std::vector<const Student*> listed(students.size());
        for (std::size_t p = 0; p < students.size(); ++p) {
            const Eval* e = own->eval(students[p]);
            // A pupil without section records in this sitting stays null here and gets no row in
            // any table, whatever the other exams hold for him.
            if (e != nullptr && e->sections.head != nullptr) listed[p] = own->student(students[p]);
        }
        const std::size_t examCount = index.exams.size();
        // The section count serves as the highest section id, matching the loop below, which uses
        // k as the id.
        const std::vector<const EvalSect*> records = SectionRecords(index, students, exam->sections.count);
        std::vector<const Exam*> resolved;
        resolved.reserve(index.exams.size());
        // Same order as the exams within each record span, so that score and exam match when the
        // average is taken.
        for (const ResolvedExam& e : index.exams) resolved.push_back(e.exam);
        std::vector<double> averages(students.size());
        std::vector<int> order(students.size());
        AverageRecords groupRecords;
        for (int k = 0; k <= exam->sections.count; ++k) {
            const Section* section = k == 0 ? nullptr : FindSectionById(exam, k);
            // Skipped before the header is added, so an id without a section leaves no empty
            // table.
            if (k != 0 && section == nullptr) continue;
            add(FillCombinedExamSummaryHeaderFrame(lists, school, cls, exams, colours::kInfoBk, copy, 0, top, section));
            const auto recordsOf = [&](std::size_t p) {
                return records.data() + (static_cast<std::size_t>(k) * students.size() + p) * examCount;
            };
            // Ranked from the records found once for every table, not by
            // looking each pupil up again in every exam.
            for (std::size_t p = 0; p < students.size(); ++p)
                averages[p] = AcrossExamsAverage({recordsOf(p), examCount}, resolved);
            OrderByAverage(averages, order);
            // Refilled for every table, because the averages belong to one section; the rows below
            // must be built before the next pass overwrites them.
            FindAverageRecords(index, listed, k, groupRecords);
            // Counts the rows made, not the pupils passed, so that a pupil left out does not put
            // two rows of the same colour together.
            int row = 0;
            // Rows go by rank, so each reads records from anywhere in a large
            // roll: those of the row kFetchAhead on are asked for first.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                // Stepped before the test for a missing pupil, as the total was set from all
                // students.
                count.Step();
                // Keeps the iterator kFetchAhead places on inside the list. If that were 8, the
                // last eight rows would ask for nothing ahead.
                if (order.rend() - it > static_cast<std::ptrdiff_t>(kFetchAhead)) {
                    const auto ahead = static_cast<std::size_t>(*(it + kFetchAhead));
                    FetchStudent(listed[ahead], true);
                    for (std::size_t gi = 0; gi < examCount; ++gi) {
                        FetchSection(recordsOf(ahead)[gi]);
                        FetchAverages(groupRecords.classes[ahead * examCount + gi]);
                        FetchAverages(groupRecords.schools[ahead * examCount + gi]);
                    }
                }
                const auto p = static_cast<std::size_t>(*it);
                const Student* st = listed[p];
                if (st == nullptr) continue;
                // Set before the frame is filled, because the frame keeps the request it is given
                // and must name its own pupil.
                copy.StudentSel = students[p];
                // Views into the shared arrays, not copies; they hold as long as those arrays are
                // not resized.
                const std::span<const EvalSect* const> mine(recordsOf(p), examCount);
                const SummaryAverages theirs{{groupRecords.classes.data() + p * examCount, examCount},
                                             {groupRecords.schools.data() + p * examCount, examCount},
                                             groupRecords.generals};
                add(FillCombinedExamSummaryFrame(lists, exams, *st,
                                                 row++ % 2 == 0 ? colours::kWhite : colours::kBtnFace, copy, 0, top,
                                                 scope, k, in.userType, &index, mine, &theirs));
            }
        }
    } catch (const std::exception&) {
        // Frames added before the exception stay on the page. The failure is read inside the
        // handler, while the exception is still the current one.
        page.failed = true;
        page.failure = CurrentPageFailure();
    }
    // Also set after a failure, where it is the bottom of the last frame that was added.
    page.bottom = top;
    return page;
}

} // namespace zembrik
