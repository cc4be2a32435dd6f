// The exam summary, the topic and subsection details, the comparison and
// the full reports on the report cards' generated data: rows and their
// order, colours, widths, every click's request, the groups a page covers
// and the selectors and listed ids the full reports rewrite.

#include "app/support/card_fixture.h"
#include "report_model/build_steps.h"

#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/frame_rules.h"
#include "report_model/full_reports.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/score_lists.h"
#include "report_model/student_card.h"

#include "model/exam_links.h"
#include "model/record_copies.h"
#include "model/topic_maps.h"
#include "model/topic_trees.h"
#include "model/utf.h"
#include "scoring/instance_evaluation.h"
#include "scoring/rollups.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

using Pages = CardData;

// The pointers refer to frames stored inside the page, in page order, so the page must outlive the
// result and its frame list must not be changed while they are in use. A class name that does not
// occur gives an empty vector.
std::vector<const FrameModel*> Of(const StackedPage& page, std::string_view cls)
{
    std::vector<const FrameModel*> out;
    for (const PageFrame& f : page.frames)
        if (f.frame.className == cls) out.push_back(&f.frame);
    return out;
}

// ---- exam summary

TEST_F(Pages, SummaryRowsOldestFirstInAlternatingColoursThenFiftyPixels)
{
    const Student* st = sitter(twice);
    ReportInputs in = inputs(twice);
    // The same student is listed twice, with the student without results in between, to pin down
    // that the page follows the list as given: a repeated id gives a repeated block, not a merged
    // one.
    in.listedIds = {{st->SID, 0, 0}, {none->SID, 0, 0}, {st->SID, 0, 0}};
    ReportRequest request{};
    const StackedPage page = BuildStudentExamSummaryReport(in, request);
    // Two heading frames, then four rows: one each for the generic and the national exam, and two
    // for the exam sat twice.
    const std::vector<std::string> block = {"TStExamSummaryHdrFrm",     "TStudentExamSummaryHeaderFrame",
                                            "TStudentExamSummaryFrame", "TStudentExamSummaryFrame",
                                            "TStudentExamSummaryFrame", "TStudentExamSummaryFrame"};
    // The whole page comes to 6 + 2 + 6 = 14 frames. The fixed indexes used further down rest on
    // this: rows at 2 to 5, the empty student's headings at 6 and 7, and the repeated block from
    // 8.
    std::vector<std::string> expected = block;
    expected.insert(expected.end(), {"TStExamSummaryHdrFrm", "TStudentExamSummaryHeaderFrame"});
    expected.insert(expected.end(), block.begin(), block.end());
    ASSERT_EQ(Classes(page), expected);
    // The exam sat twice stands here twice because each sitting has its own row. The sittings
    // array runs in parallel and tells the two apart, the head of the instance list before its
    // tail.
    const std::vector<const Exam*> order = {generic, ygs, twice, twice};
    const ExamInstance* sittings[] = {generic->instances.head, ygs->instances.head, twice->instances.head,
                                      twice->instances.tail};
    for (int i = 0; i < 4; ++i) {
        // The first row is at index 2, after the two heading frames of the block.
        const FrameModel& row = page.frames[2 + static_cast<std::size_t>(i)].frame;
        const Exam* exam = order[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.item("ExamNameText")->caption, exam->ExamName.str()) << i;
        EXPECT_EQ(row.background, i % 2 == 0 ? colours::kWhite : colours::kBtnFace) << i;
        // The row's date, click and figures are all its sitting's own: the
        // exam sat twice shows two dates.
        EXPECT_EQ(row.item("ExamDate")->caption, FirstChars(sittings[i]->ITS.view(), 10));
        EXPECT_EQ(row.request.InstanceID, sittings[i]->InstanceID);
        EXPECT_EQ(row.request.Kind, 6);
        EXPECT_EQ(row.request.ClassSel, st->CID);
        EXPECT_EQ(row.request.SchoolSel, st->ScID);
        // The head of the section list is the record for the whole exam. Its correct answers are
        // kept in two counts, Correct and FibCorrect, and the row shows their sum: 30 and 4 would
        // give "34".
        const EvalSect* whole = FindEval(sittings[i], st->SID)->sections.head;
        EXPECT_EQ(row.item("NumCorr")->caption, Utf8ToUtf16(std::to_string(whole->Correct + whole->FibCorrect)));
        EXPECT_EQ(row.item("Score")->caption, FrameNumber(whole->Score, 4, 2));
        // The name joins student, exam and sitting ids, so the two rows of the exam sat twice
        // still get different names. Ids 12, 3 and 4 would give "StSI12_3_4".
        EXPECT_EQ(row.objectName, "StSI" + std::to_string(st->SID) + "_" + std::to_string(exam->EID) + "_" +
                                      std::to_string(sittings[i]->InstanceID));
    }
    // The student without results: his header's bottom is the next title's top.
    const FrameModel& emptyHeader = page.frames[7].frame;
    EXPECT_EQ(page.frames[8].frame.y, emptyHeader.y + emptyHeader.h);
    // After rows 50 pixels.
    const FrameModel& lastRow = page.frames[5].frame;
    EXPECT_EQ(page.frames[6].frame.y, lastRow.y + lastRow.h + 50);
}

TEST_F(Pages, SummaryWidthAndOverallOrderByUserTypeAndTheClickOpensTheStatistics)
{
    const Student* st = sitter(twice);
    ReportRequest request{};
    request.StudentSel = st->SID;
    // User type 8 sees the GeneralOrder column and gets frames 55 pixels wider, 729 against 674.
    // Header and row must change together, or their columns would no longer line up.
    for (int userType : {0, 8}) {
        const StackedPage page = BuildStudentExamSummaryReport(inputs(twice, userType), request);
        for (const char* cls : {"TStudentExamSummaryHeaderFrame", "TStudentExamSummaryFrame"})
            for (const FrameModel* f : Of(page, cls)) {
                EXPECT_EQ(f->w, userType == 8 ? 729 : 674);
                EXPECT_EQ(f->item("GeneralOrder")->visible, userType == 8);
            }
        const FrameModel* row = Of(page, "TStudentExamSummaryFrame").front();
        // The front row belongs to the generic exam, the oldest one, which is why its id is
        // expected in the request. The return value tells whether the clicked item opens anything:
        // the exam name does, the score does not.
        ReportRequest to{};
        ASSERT_TRUE(ExamSummaryDrillDown(*row, "ExamNameText", to));
        EXPECT_EQ(to.Kind, 6);
        EXPECT_EQ(to.ExamID, generic->EID);
        EXPECT_EQ(to.ClassSel, st->CID);
        EXPECT_FALSE(ExamSummaryDrillDown(*row, "Score", to));
    }
    // With no student selected and no ids put into the list here, the page has no frames at all,
    // not even a title.
    request.StudentSel = 0;
    EXPECT_TRUE(BuildStudentExamSummaryReport(inputs(twice), request).frames.empty());
}

TEST_F(Pages, SummaryRowWithoutAWholeExamRecordKeepsItsSamples)
{
    const Student* st = sitter(twice);
    // This record has no sections, so there is no whole-exam entry to read figures from. The exam
    // name comes from the exam itself and is filled in all the same.
    Eval empty{};
    const FrameModel row = FillStudentExamSummaryFrame(0, 0, {}, colours::kBtnFace, &empty, *st, twice->instances.head,
                                                       *twice, twice->instances.head, 0);
    EXPECT_EQ(row.item("ExamNameText")->caption, twice->ExamName.str());
    EXPECT_EQ(row.item("NumCorr")->caption, u"87");
    // The row was asked for in kBtnFace, yet this item stays white: without a whole-exam record
    // neither its figure nor its colour is touched.
    EXPECT_EQ(row.item("NumCorr")->background, colours::kWhite);
}

// ---- detail pages

struct DetailCase {
    int userType;
    bool byClass;
};

// Looks at the second level of the tree alone, the children of the roots, and returns the first
// one with at least three questions. The map must not be null; when no child qualifies the result
// is null, so callers check it before use.
const Topic* NodeWithQuestions(const ExamTreeMap* map)
{
    for (const Topic* r = map->firstRoot; r != nullptr; r = r->next)
        for (const Topic* c = r->firstChild; c != nullptr; c = c->next)
            if (c->QuestionCount >= 3) return c;
    return nullptr;
}

// The second sitting of the twice-sat exam, chosen by the teacher: the
// card's chart ends with that sitting's score and groups, the figures its
// table shows, and the combined summary reads that sitting too.
TEST_F(Pages, TheChosenSittingIsWhatTheCardChartAndTheCombinedSummaryShow)
{
    ExamInstance* second = twice->instances.tail;
    const Student* st = nullptr;
    const Eval* mine = nullptr;
    // Rounds halves up by adding 0.5 and cutting off the fraction: 72.4 becomes 72 and 72.5
    // becomes 73. The chart's points hold whole numbers, so expected values must go through the
    // same step.
    const auto whole = [](double v) { return static_cast<double>(static_cast<long long>(std::trunc(v + 0.5))); };
    // A pupil whose two sittings' scores differ even when rounded.
    for (int skip = 0; st == nullptr && skip < 30; ++skip) {
        // At most 30 pupils are tried, and a null result means there are no more. If the two
        // rounded scores were equal, the chart checks below would pass even when the wrong sitting
        // had been read.
        const Student* s = sitter(twice, skip);
        if (s == nullptr) break;
        const Eval* a = FindEval(twice->instances.head, s->SID);
        const Eval* b = FindEval(second, s->SID);
        if (a != nullptr && b != nullptr && whole(a->sections.head->Score) != whole(b->sections.head->Score)) {
            st = s;
            mine = b;
        }
    }
    ASSERT_NE(st, nullptr);
    const double score = mine->sections.head->Score;

    StudentExamResults results;
    const int count = CollectStudentExamResults(st, results, twice->Evaluation, Lists(), data.context);
    // At least two results are needed: with a single one, the last point of the chart could not
    // show which of the sittings it ends on.
    ASSERT_GE(count, 2);
    FrameModel card = FillStudentCard(0, 0, mine, FindScan(second, st->SID), st, second, twice, false, {1, 1, 0, 1, 0},
                                      {&results, count});
    ChartModel& chart = *card.chart("Chart1");
    ASSERT_FALSE(chart.find("Series3")->points.empty());
    // Series3 carries the pupil's own scores and Series1 the class averages. In both, the last
    // point must come from the second sitting, which was handed to the card above.
    EXPECT_EQ(chart.find("Series3")->points.back().value, whole(score));
    const EvalClass* cls = FindEvalClass(second, st->CID, 0);
    ASSERT_NE(cls, nullptr);
    ASSERT_FALSE(chart.find("Series1")->points.empty());
    EXPECT_EQ(chart.find("Series1")->points.back().value, whole(cls->AvrScore));

    const std::vector<SummaryExam> exams = {{twice->EID, 0}};
    // The chosen sitting reaches the combined summary through this index alone, as the exam list
    // holds just the exam's id. The row is filled from the index by pointer, so the index must
    // exist until that call is done.
    const SummaryIndex index = IndexSummaryExams(Lists(), exams, second);
    const FrameModel row =
        FillCombinedExamSummaryFrame(Lists(), exams, *st, colours::kWhite, {}, 0, 0, 2, 0, 8, &index);
    const GridModel& g = row.grids.front();
    // The first grid argument picks the figure, 0 for score and 1 for net, and the second picks
    // whose figure it is, 0 for the pupil and 2 for the class.
    EXPECT_EQ(g.text(0, 0), FixedNumber(score, 6, 3, true));
    EXPECT_EQ(g.text(1, 0), FixedNumber(mine->sections.head->Net, 5, 2));
    EXPECT_EQ(g.text(0, 2), FixedNumber(cls->AvrScore, 6, 3, true));
}

// A national score the pupil's nets do not qualify for is no score: the
// summaries and the card say so and rank nothing.
TEST_F(Pages, AScoreNotComputedShowsAsSuchWithoutARank)
{
    const Student* st = sitter(generic);
    ASSERT_NE(st, nullptr);
    ExamInstance* instance = ygs->instances.head;
    // A second pupil is looked up here because the one who sat the generic exam need not have sat
    // this one.
    const Student* taker = sitter(ygs);
    ASSERT_NE(taker, nullptr);
    Eval* eval = FindEval(instance, taker->SID);
    EvalSect* whole = eval->sections.head;
    whole->Score = kNoScore;
    // The ranks are set to 1 on purpose. An empty rank caption can then come just from the score
    // being kNoScore, not from a rank that was absent anyway.
    whole->ClassOrder = whole->SchoolOrder = whole->GeneralOrder = 1;
    const FrameModel row =
        FillStudentExamSummaryFrame(0, 0, {}, colours::kWhite, eval, *taker, instance, *ygs, instance, 8);
    EXPECT_EQ(row.item("Score")->caption, Marker("NoForm", "SittingScoreTexts", 0));
    for (const char* order : {"ClassOrder", "SchoolOrder", "GeneralOrder"})
        EXPECT_TRUE(row.item(order)->caption.empty()) << order;
    // The net is still shown: a score that was not computed hides the ranks but leaves the pupil's
    // other figures alone.
    EXPECT_EQ(row.item("Net")->caption, FrameNumber(whole->Net, 4, 2));
    // A computed score of 0 is a score.
    Eval* other = FindEval(generic->instances.head, st->SID);
    // Zero must not be taken for "no score". Code that tested the score for being non-zero, rather
    // than comparing it with kNoScore, would fail on this row.
    other->sections.head->Score = 0.0;
    const FrameModel zero = FillStudentExamSummaryFrame(0, 0, {}, colours::kWhite, other, *st, generic->instances.head,
                                                        *generic, generic->instances.head, 8);
    EXPECT_EQ(zero.item("Score")->caption, FrameNumber(0.0, 4, 2));
    EXPECT_FALSE(zero.item("ClassOrder")->caption.empty());
}

TEST_F(Pages, DetailRowsByLevelAndStudentsBySuccessBothWays)
{
    ExamInstance* instance = twice->instances.head;
    // The map is stored on the exam and shared by whoever needs it next, so it is built just when
    // absent. Building it again without this check would drop the pointer to the existing map.
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    const Topic* node = NodeWithQuestions(twice->topicMap);
    ASSERT_NE(node, nullptr);
    const Student* st = sitter(twice);
    const Class* cls = FindClass(Lists(), st->CID);
    // Four combinations of user type and selection, each in both sort orders, give eight pages.
    for (const DetailCase& c : {DetailCase{8, true}, DetailCase{0, true}, DetailCase{8, false}, DetailCase{0, false}}) {
        for (int order : {0, 1}) {
            ReportRequest request{};
            request.Kind = 23;
            request.NodeID = node->ID;
            request.SchoolSel = cls->ScID;
            // A class selection of 0 widens the page to the whole school. The school itself is
            // always given here.
            request.ClassSel = c.byClass ? cls->CID : 0;
            request.OrderOption = order;
            const StackedPage page =
                BuildDetailReport(inputs(twice, c.userType), TreeMapKind::Topics, twice, instance, request, 0);
            ASSERT_GE(page.frames.size(), 4u);
            EXPECT_EQ(page.frames[0].frame.className, "TReportsHdrFrm");
            // The second frame names the node by its path, followed by its question count in
            // brackets; a node with four questions ends in " [4]".
            EXPECT_EQ(page.frames[1].frame.item("FrameText")->caption,
                      TopicNodePath(node) + Utf8ToUtf16(" [" + std::to_string(node->QuestionCount) + "]"));
            const auto levels = Of(page, "TTopicItemDetailFrame");
            std::vector<int> rows;
            rows.reserve(levels.size());
            for (const FrameModel* f : levels) rows.push_back(f->fields.ItemType);
            // Item types 1, 2 and 3 stand for the overall, school and class rows. User type 8 with
            // a class selected gives 1, 2, 3, while user type 0 with a whole school gives 2 alone.
            std::vector<int> want;
            if (c.userType == 8) want.push_back(1);
            want.push_back(2);
            if (c.byClass) want.push_back(3);
            EXPECT_EQ(rows, want);
            // Without the overall row the school row is white and measured against nothing.
            const FrameModel* schoolRow = levels[c.userType == 8 ? 1 : 0];
            EXPECT_EQ(schoolRow->background, c.userType == 8 ? colours::kBtnFace : colours::kWhite);
            if (c.userType != 8) {
                // The overall figure is not shown to this user type, so the gauge falls back on
                // the sign of the row's own difference text: red when it begins with a minus,
                // silver otherwise.
                EXPECT_EQ(schoolRow->gauges.front().color,
                          schoolRow->item("TDiffTxt")->caption.front() == u'-' ? colours::kRed : kSilver);
            }
            // The students, independently: their roll-up on the node, sorted.
            RollUpList* ref = c.byClass ? RollUpTopicSubtreeForClass(twice->topicMap, instance, cls->CID, node->ID)
                                        : RollUpTopicSubtreeForSchool(twice->topicMap, instance, cls->ScID, node->ID);
            // Students are measured against the narrowest group on the page, the class if one is
            // selected and the school if not. The ratio has to be read before the list is freed on
            // the next line.
            const double threshold = EvalTopicSuccessRatio(*ref->cells.head, twice->NumWPT);
            FreeRollUpList(ref);
            std::vector<std::pair<double, int>> expected;
            // Walks the answer sheets of the sitting, so students who did not sit it are left out.
            // Sheets whose student is not on the roster, or belongs to another school or class,
            // are skipped before a roll-up is allocated.
            for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) {
                const Student* who = FindStudent(Lists(), s->SID);
                if (who == nullptr || who->ScID != cls->ScID || (c.byClass && who->CID != cls->CID)) continue;
                RollUpList* up = RollUpTopicSubtreeForStudent(twice->topicMap, instance, who->SID, node->ID);
                expected.emplace_back(EvalTopicSuccessRatio(*up->cells.head, twice->NumWPT), who->SID);
                FreeRollUpList(up);
            }
            const auto students = Of(page, "TTopicDetailFrame");
            ASSERT_EQ(students.size(), expected.size());
            std::vector<double> shown;
            for (std::size_t i = 0; i < students.size(); ++i) {
                const FrameModel* f = students[i];
                // Rows are matched by student id, not by position, because students with equal
                // ratios may come in either order. The sort itself is checked afterwards on the
                // collected ratios.
                const auto it = std::find_if(expected.begin(), expected.end(),
                                             [&](const auto& e) { return e.second == f->fields.StudentId; });
                ASSERT_NE(it, expected.end());
                shown.push_back(it->first);
                // The comparison is strict: a student exactly at the group's ratio counts as not
                // below it and keeps the lime bar.
                const bool below = it->first < threshold;
                EXPECT_EQ(f->gauges.front().color, below ? colours::kRed : colours::kLime);
                EXPECT_EQ(f->item("TDiffTxt")->color, below ? colours::kRed : colours::kBlack);
                // Colours by sorted position: the first and last rows white either way when the count is odd.
                const std::size_t k = order == 0 ? i : students.size() - 1 - i;
                // Colours belong to the ascending position and turn round with it. With four
                // students in descending order, the first row has k = 3 and is kBtnFace, and the
                // last has k = 0 and is white.
                EXPECT_EQ(f->background, k % 2 == 0 ? colours::kWhite : colours::kBtnFace);
                // One class: the number column at the left edge.
                if (c.byClass) {
                    EXPECT_EQ(f->item("StNoText")->x, 0);
                }
            }
            // Descending order is checked by reading the ratios backwards. Equal neighbours pass
            // in both directions.
            EXPECT_TRUE(order == 0 ? std::is_sorted(shown.begin(), shown.end())
                                   : std::is_sorted(shown.rbegin(), shown.rend()));
        }
    }
}

// The detail of every pupil of the sitting counts its pupils, one step each,
// so its dialog shows how far it is and Cancel acts between two pupils.
TEST_F(Pages, DetailOfEveryPupilCountsItsPupils)
{
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    const Topic* node = NodeWithQuestions(twice->topicMap);
    ASSERT_NE(node, nullptr);
    // Neither school nor class is selected, which makes the page cover the pupils of the entire
    // sitting.
    ReportRequest request{};
    request.Kind = 23;
    request.NodeID = node->ID;
    std::vector<std::string> calls;
    StackedPage page;
    {
        // The object is never passed to the report: its existence is what lets the build reach
        // these callbacks. The inner block ends it right after the build, and the call log is
        // declared outside so that it survives.
        const BuildSteps steps([] {}, [&] { calls.emplace_back("pupil"); },
                               [&](int total) { calls.push_back("total " + std::to_string(total)); });
        page = BuildDetailReport(inputs(twice), TreeMapKind::Topics, twice, twice->instances.head, request, 0);
    }
    const std::size_t pupils = Of(page, "TTopicDetailFrame").size();
    ASSERT_GT(pupils, 2u);
    // After the walk that collects the pupils school by school.
    std::vector<std::string> expected = {"total " + std::to_string(pupils)};
    // For three pupils the log must end in "total 3", three times "pupil", then "total 0". The
    // closing zero marks the counted stretch as finished.
    expected.insert(expected.end(), pupils, "pupil");
    expected.emplace_back("total 0");
    // Earlier steps may have logged calls of their own, so just the tail is compared. This check
    // must stop the test first, or the iterator on the next line would point before the start of
    // the log.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(expected.size()), calls.end()),
              expected);
}

TEST_F(Pages, DetailOfAMissingNodeOrMapShowsTheTitleAloneAndNoStudentsNothing)
{
    ReportRequest request{};
    request.SchoolSel = Lists().Schools.head->ScID;
    // An id that is not in the map. The school does have pupils in the sitting, so the title is
    // still shown.
    request.NodeID = 99999;
    const StackedPage missing =
        BuildDetailReport(inputs(twice), TreeMapKind::Topics, twice, twice->instances.head, request, 0);
    EXPECT_EQ(Classes(missing), std::vector<std::string>{"TReportsHdrFrm"});
    request.NodeID = 1;
    const StackedPage noMap =
        BuildDetailReport(inputs(generic), TreeMapKind::Topics, generic, generic->instances.head, request, 0);
    EXPECT_EQ(Classes(noMap), std::vector<std::string>{"TReportsHdrFrm"});
    // No student belongs to this school id. Unlike a missing node, a selection without students
    // gives no title either.
    request.SchoolSel = 424242;
    const StackedPage nobody =
        BuildDetailReport(inputs(twice), TreeMapKind::Topics, twice, twice->instances.head, request, 0);
    EXPECT_TRUE(nobody.frames.empty());
}

TEST_F(Pages, SubsectionDetailUsesTheSectionMap)
{
    if (twice->sectionMap == nullptr) twice->sectionMap = BuildSubsectionMap(twice);
    const Topic* section = twice->sectionMap->firstRoot;
    ASSERT_NE(section, nullptr);
    ReportRequest request{};
    request.NodeID = section->ID;
    request.SchoolSel = Lists().Schools.head->ScID;
    const StackedPage page =
        BuildDetailReport(inputs(twice), TreeMapKind::Subsections, twice, twice->instances.head, request, 0);
    ASSERT_GE(page.frames.size(), 5u);
    // The request's kind was not set, so the 24 in the title follows from asking for the
    // subsection tree.
    EXPECT_EQ(page.frames[0].frame.fields.Kind, 24);
    EXPECT_EQ(page.frames[1].frame.item("FrameText")->caption,
              TopicNodePath(section) + Utf8ToUtf16(" [" + std::to_string(section->QuestionCount) + "]"));
}

TEST_F(Pages, DetailLevelBarsByThreshold)
{
    EvalTopic cell{};
    // Six correct out of 6 + 2 + 2 = 10 questions. The level row shows this as the percentage
    // "60.00", while a student's row further down shows the bare count "6".
    cell.NCorr = 6;
    cell.NWrong = 2;
    cell.NEmpty = 2;
    // The ratio is taken from the scoring function, so the cases below sit exactly on the boundary
    // and 0.01 to either side of it, whatever the exam's NumWPT is.
    const double s = EvalTopicSuccessRatio(cell, twice->NumWPT);
    struct Case {
        double threshold;
        FrameColor bar, text;
    };
    // A threshold of 0 means there is nothing to measure against and gives the silver bar. At the
    // threshold or above it the bar is green; below it both the bar and the difference text turn
    // red.
    for (const Case& c :
         {Case{0, kSilver, colours::kBlack}, Case{s, colours::kGreen, colours::kBlack},
          Case{s + 0.01, colours::kRed, colours::kRed}, Case{s - 0.01, colours::kGreen, colours::kBlack}}) {
        const FrameModel f = FillTopicItemDetailFrame(0, 0, 3, c.threshold, kScopeOneClass, colours::kWhite, {},
                                                      nullptr, nullptr, cell, *twice);
        EXPECT_EQ(f.gauges.front().color, c.bar) << c.threshold;
        EXPECT_EQ(f.item("TDiffTxt")->color, c.text) << c.threshold;
        EXPECT_EQ(f.item("NCorr")->caption, u"60.00");
    }
    const Student* st = sitter(twice);
    const FrameModel row =
        FillTopicDetailFrame(Lists(), 0, 0, s, kScopeManySchools, colours::kWhite, {}, *st, cell, *twice);
    EXPECT_EQ(row.gauges.front().color, colours::kLime); // equal is not below
    EXPECT_EQ(row.item("NCorr")->caption, u"6");
}

TEST_F(Pages, DetailScopesShiftTheColumns)
{
    EvalTopic cell{};
    const Student* st = sitter(twice);
    struct Case {
        int scope, number, cls;
        bool schoolShown, classShown;
    };
    // Hiding the school and class columns moves the number column left: 242 with both shown, 41
    // without the school, 0 without either. The 202 in the one-class case is not checked, since
    // that column is hidden.
    for (const Case& c : {Case{kScopeOneClass, 0, 202, false, false}, Case{kScopeOneSchool, 41, 1, false, true},
                          Case{kScopeManySchools, 242, 202, true, true}}) {
        const FrameModel row = FillTopicDetailFrame(Lists(), 0, 0, 0, c.scope, colours::kWhite, {}, *st, cell, *twice);
        EXPECT_EQ(row.item("StNoText")->x, c.number) << c.scope;
        EXPECT_EQ(row.item("SchoolNameText")->visible, c.schoolShown);
        EXPECT_EQ(row.item("ClassNameText")->visible, c.classShown);
        if (c.classShown) {
            EXPECT_EQ(row.item("ClassNameText")->x, c.cls);
        }
        const FrameModel head = FillTopicDetailHeaderFrame(0, 0, c.scope, {}, colours::kInfoBk, *twice, 0);
        EXPECT_EQ(head.item("StNoText")->x, c.number) << c.scope;
        // The sort box moves left by as much as the number column does. That is 705 with both
        // columns shown, 705 - 201 = 504 for one school and 705 - 242 = 463 for one class.
        EXPECT_EQ(head.item("OrderDiff")->x, 705 - (242 - c.number));
    }
}

TEST_F(Pages, DetailHandlersAskForTheirRequests)
{
    const Student* st = sitter(twice);
    const Class* cls = FindClass(Lists(), st->CID);
    // The kept request holds values unlike those of the student, such as 77 for the school and 66
    // for the class. A field carried over can thus be told from one the click replaced.
    ReportRequest kept{};
    kept.Kind = 23;
    kept.NodeID = 5;
    kept.SchoolSel = 77;
    kept.ClassSel = 66;
    kept.StudentSel = 0;
    kept.TeacherID = 3;
    kept.ExamID = twice->EID;
    kept.InstanceID = 9;
    kept.OrderOption = 1;
    EvalTopic cell{};
    const FrameModel row =
        FillTopicDetailFrame(Lists(), 0, 0, 0, kScopeManySchools, colours::kWhite, kept, *st, cell, *twice);
    FrameModel head = FillTopicDetailHeaderFrame(0, 0, kScopeManySchools, kept, colours::kInfoBk, *twice, 0);
    // Choosing another entry in the sort box must replace the kept order of 1; it shows up as
    // OrderOption 2 in the new request.
    head.item("OrderDiff")->itemIndex = 2;
    // The level number decides which record a row needs: the school for 2, the class for 3 and
    // neither for 1. The other pointers may be null.
    const FrameModel schoolRow = FillTopicItemDetailFrame(0, 0, 2, 0, kScopeManySchools, colours::kWhite, kept,
                                                          FindSchool(Lists(), cls->ScID), nullptr, cell, *twice);
    const FrameModel classRow =
        FillTopicItemDetailFrame(0, 0, 3, 0, kScopeManySchools, colours::kWhite, kept, nullptr, cls, cell, *twice);
    const FrameModel allRow =
        FillTopicItemDetailFrame(0, 0, 1, 0, kScopeManySchools, colours::kWhite, kept, nullptr, nullptr, cell, *twice);
    struct Case {
        const FrameModel* frame;
        const char* item;
        int kind, classSel, schoolSel, studentSel, order;
    };
    for (const Case& c : {
             // A school link clears the class, while a class link sets both class and school. A
             // student link switches to kind 3 and names the student, and the overall row clears
             // every selector. The sort box alone leaves 66 and 77 as they were.
             Case{&row, "SchoolNameText", 23, 0, cls->ScID, 0, 1},
             Case{&row, "ClassNameText", 23, cls->CID, cls->ScID, 0, 1},
             Case{&row, "StudentNameText", 3, cls->CID, cls->ScID, st->SID, 1},
             Case{&row, "StNoText", 3, cls->CID, cls->ScID, st->SID, 1},
             Case{&head, "OrderDiff", 23, 66, 77, 0, 2},
             Case{&schoolRow, "ItemNameText", 23, 0, cls->ScID, 0, 1},
             Case{&classRow, "ItemNameText", 23, cls->CID, cls->ScID, 0, 1},
             Case{&allRow, "ItemNameText", 23, 0, 0, 0, 1},
         }) {
        ReportRequest to{};
        ASSERT_TRUE(DetailDrillDown(Lists(), *c.frame, c.item, to)) << c.item;
        EXPECT_EQ(to.Kind, c.kind) << c.item;
        EXPECT_EQ(to.ClassSel, c.classSel) << c.item;
        EXPECT_EQ(to.SchoolSel, c.schoolSel) << c.item;
        EXPECT_EQ(to.StudentSel, c.studentSel) << c.item;
        EXPECT_EQ(to.OrderOption, c.order) << c.item;
        // The node, teacher and exam must survive each click, or the page that opens would be
        // about something else.
        EXPECT_EQ(to.NodeID, 5) << c.item;
        EXPECT_EQ(to.TeacherID, 3) << c.item;
        EXPECT_EQ(to.ExamID, twice->EID) << c.item;
    }
    // A row whose student has no school or class opens nothing from those links.
    Student lost = *st;
    // These ids match nothing on the roster. The student's own id is still valid, yet the number
    // and name links must fail too, because their request also needs the class and school.
    lost.ScID = 424242;
    lost.CID = 424242;
    const FrameModel orphan =
        FillTopicDetailFrame(Lists(), 0, 0, 0, kScopeManySchools, colours::kWhite, kept, lost, cell, *twice);
    ReportRequest to{};
    for (const char* item : {"SchoolNameText", "ClassNameText", "StNoText", "StudentNameText"})
        EXPECT_FALSE(DetailDrillDown(Lists(), orphan, item, to)) << item;
    EXPECT_EQ(orphan.item("ClassNameText")->caption, u"Şube");
}

// ---- comparison

TEST_F(Pages, ComparisonGroupsFromSelectorsAndTickedEntries)
{
    const Student* st = sitter(twice);
    const Class* cls = FindClass(Lists(), st->CID);
    const Class* other = nullptr;
    // There is no break, so the last other class of the same school is the one used. The test
    // needs a school with at least two classes.
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
        if (c->CID != cls->CID && c->ScID == cls->ScID) other = c;
    ASSERT_NE(other, nullptr);
    // Each group shows its subsection view first and its topic view second. Which pair is used
    // depends on whether the group is the whole sitting, a school or a class.
    const std::string coord = "TShowCoordCompSubsectResultsFrm", coordT = "TShowCoordCompTopicResultsFrm";
    const std::string school = "TShowSchoolCompSubsectResultsFrm", schoolT = "TShowSchoolCompTopicResultsFrm";
    const std::string cs = "TShowCSSubsectResultsFrm", csT = "TShowCSTopicResultsFrm";
    const std::string head = "TReportsHdrFrm";
    struct Case {
        int schoolSel, classSel;
        std::vector<ReportId> ticked;
        std::vector<std::string> classes;
        int lastSchool, lastClass;
    };
    // The second value tells what a ticked id refers to: 2 for a class and 1 for a school. An id
    // alone could mean either.
    const std::vector<ReportId> three = {{cls->CID, 2, 0}, {other->CID, 2, 0}, {cls->ScID, 1, 0}};
    for (const Case& c : {
             // A class selector of -1 expands the ticked entries, one group each in the order
             // ticked, and the request ends up holding the selectors of the last group. A school
             // selector of -1 does not expand them: the page stays empty and the request
             // unchanged.
             Case{0, 0, {}, {head, coord, coordT}, 0, 0},
             Case{cls->ScID, 0, {}, {head, school, schoolT}, cls->ScID, 0},
             Case{0, cls->CID, {}, {head, cs, csT}, 0, cls->CID},
             Case{0, -1, three, {head, cs, csT, head, cs, csT, head, school, schoolT}, cls->ScID, 0},
             Case{-1, 0, three, {}, -1, 0},
             Case{0, -1, {}, {}, 0, -1},
         }) {
        ReportInputs in = inputs(twice);
        in.tickedIds = c.ticked;
        ReportRequest request{};
        request.SchoolSel = c.schoolSel;
        request.ClassSel = c.classSel;
        const StackedPage page = BuildComparisonReport(in, twice, twice->instances.head, request, 0);
        EXPECT_EQ(Classes(page), c.classes) << c.schoolSel << "/" << c.classSel;
        EXPECT_EQ(request.SchoolSel, c.lastSchool);
        EXPECT_EQ(request.ClassSel, c.lastClass);
        for (const PageFrame& f : page.frames) {
            if (f.frame.className == head) {
                EXPECT_EQ(f.frame.fields.Kind, 22);
                continue;
            }
            // Every view 50 pixels below the previous frame.
            const auto at =
                std::find_if(page.frames.begin(), page.frames.end(), [&](const PageFrame& p) { return &p == &f; });
            // Taking the previous frame is valid because each expected group opens with a title,
            // so a view is never the first frame on the page.
            const FrameModel& prev = std::prev(at)->frame;
            EXPECT_EQ(f.frame.y, prev.y + prev.h + 50);
        }
    }
}

// ---- full reports

TEST_F(Pages, SchoolFullReportStacksItsPiecesAndRewritesSelectorsAndListedIds)
{
    const School* school = Lists().Schools.head;
    ReportInputs in = inputs(twice);
    // With these two pieces switched off, the title kinds collected below reduce to the fixed
    // sequence the test spells out.
    in.options.showSubsects = in.options.showSubjectAnalysis = 0;
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
        if (c->ScID == school->ScID) in.classSelectIds.push_back(c->CID);
    // The entry count is one higher than the number of class ids, so it must not be used as an
    // index limit for the id list.
    in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
    // What an earlier select page left: three schools' rows and a ticked one.
    in.listedIds = {{school->ScID, 0, 7}, {school->ScID, 0, 7}, {school->ScID, 0, 7}};
    in.tickedIds = {{school->ScID, 1, 0}};
    ReportRequest request{};
    request.Kind = 12;
    request.SchoolSel = school->ScID;
    request.ClassSel = -1;
    request.StudentSel = -1;
    // The build changes both its inputs and its request: the list of ids is rewritten and the
    // selectors of -1 come back as 0. Both are therefore checked after the call.
    const StackedPage page = BuildSchoolFullReport(in, twice, twice->instances.head, false, request);
    EXPECT_EQ(request.ClassSel, 0);
    EXPECT_EQ(request.StudentSel, 0);
    // The pieces in order, each title block's kind: score list, statistics,
    // difficulty once per booklet or once, one answer list per class, then the cards.
    std::vector<int> kinds;
    for (const PageFrame& f : page.frames)
        if (f.frame.className == "TReportsHdrFrm" || f.frame.className == "TStReportsHdrFrm")
            kinds.push_back(f.frame.fields.Kind);
    std::vector<int> students;
    for (const Scan* s = twice->instances.head->scans.head; s != nullptr; s = s->next) {
        const Student* who = FindStudent(Lists(), s->SID);
        if (who != nullptr && who->ScID == school->ScID) students.push_back(who->SID);
    }
    // With two answer keys under a non-zero SUC, three classes and thirty students, the kinds
    // would be 11, 6, 10, 10, 2, 2, 2 and then thirty times 3.
    std::vector<int> want = {11, 6};
    const int difficulty = twice->SUC != 0 ? twice->answerKeys.count : 1;
    want.insert(want.end(), static_cast<std::size_t>(difficulty), 10);
    want.insert(want.end(), in.classSelectIds.size(), 2);
    want.insert(want.end(), students.size(), 3);
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(Of(page, "TQuestionDifficultyHeaderFrame").size(), static_cast<std::size_t>(difficulty));
    // Listed: the school's students with a sheet (class, then number), ids
    // written over the entries that were there.
    ASSERT_EQ(in.listedIds.size(), students.size());
    std::vector<int> listed;
    for (const ReportId& r : in.listedIds) listed.push_back(r.id);
    // The expected ids were gathered in the order of the answer sheets, the listed ones follow
    // class and number. Sorted copies compare who is listed without depending on order.
    std::vector<int> sortedListed = listed, sortedStudents = students;
    std::sort(sortedListed.begin(), sortedListed.end());
    std::sort(sortedStudents.begin(), sortedStudents.end());
    EXPECT_EQ(sortedListed, sortedStudents);
    // The 7 left from before shows that just the id of an existing entry is overwritten. Entries
    // added beyond the first three start with 0, so with more than three students the last one
    // holds 0.
    EXPECT_EQ(in.listedIds[0].extra, 7);
    EXPECT_EQ(in.listedIds.back().extra, students.size() > 3 ? 0 : 7);
    // The cards must follow the rewritten list one for one, in the same order.
    std::vector<int> carded;
    for (const FrameModel* f : Of(page, "TStReportsHdrFrm")) carded.push_back(f->fields.TitleId);
    EXPECT_EQ(carded, listed);
    // One frame under the other.
    for (std::size_t i = 1; i < page.frames.size(); ++i)
        EXPECT_GE(page.frames[i].frame.y, page.frames[i - 1].frame.y) << page.frames[i].frame.className;
}

TEST_F(Pages, SchoolFullReportOfTheNationalFormatStartsWithItsList)
{
    const School* school = Lists().Schools.head;
    ReportInputs in = inputs(ygs);
    ReportRequest request{};
    request.Kind = 12;
    request.SchoolSel = school->ScID;
    const StackedPage page = BuildSchoolFullReport(in, ygs, ygs->instances.head, false, request);
    ASSERT_GE(page.frames.size(), 2u);
    EXPECT_EQ(page.frames[0].frame.fields.Kind, 11);
    // Despite its name, this frame stands directly under the title and not at the end of the list.
    EXPECT_EQ(page.frames[1].frame.className, "TYGSFooterFrame");
    EXPECT_FALSE(Of(page, "TShowResultsSectionedYGSFrm").empty());
}

TEST_F(Pages, InstitutionFullReportListsTheSchoolsOfTheExamsLevel)
{
    struct Case {
        std::vector<int> offered;
        int type;
        std::vector<int> listed;
    };
    const std::vector<int> all = schoolIds();
    // Type 0: the level was never given (as in generated rosters).
    for (const Case& c :
         {Case{all, 5, all}, Case{all, 0, all}, Case{all, 3, {}}, Case{{all.front()}, 3, {all.front()}}}) {
        // This changes the roster itself, so the level must be set again for each school in every
        // pass, or the value of the previous case would remain.
        for (School* s = Lists().Schools.head; s != nullptr; s = s->next) s->Type = static_cast<std::int8_t>(c.type);
        ReportInputs in = inputs(twice, 8);
        in.schoolSelectIds = c.offered;
        // Two ticked ids that must have no effect here: neither the schools listed nor the number
        // of difficulty blocks may depend on them.
        in.tickedIds = {{all.front(), 1, 0}, {all.back(), 1, 0}};
        ReportRequest request{};
        request.Kind = 15;
        request.SchoolSel = -1;
        const StackedPage page = BuildInstitutionFullReport(in, twice, twice->instances.head, false, request);
        std::vector<int> listed;
        for (const ReportId& r : in.listedIds) listed.push_back(r.id);
        // The third and fourth cases differ in how many schools are offered. Level 3 does not fit
        // this exam and drops the schools when several are offered, but a single offered school is
        // listed regardless of its level.
        EXPECT_EQ(listed, c.listed) << c.type;
        EXPECT_EQ(request.SchoolSel, 0);
        // The title of kind 14 comes first even when no school is left to list.
        EXPECT_EQ(page.frames.front().frame.fields.Kind, 14);
        // The difficulty covers every student: one block, not one per ticked school.
        const int difficulty = twice->SUC != 0 ? twice->answerKeys.count : 1;
        EXPECT_EQ(Of(page, "TQuestionDifficultyHeaderFrame").size(), static_cast<std::size_t>(difficulty));
        EXPECT_TRUE(Of(page, "TStReportsHdrFrm").empty());
    }
    // Each pair brackets a limit: level 2 stops after grade 6 and level 4 after grade 10, while
    // level 5 takes 11 but not 10.
    EXPECT_TRUE(SchoolTakesGrade(2, 6));
    EXPECT_FALSE(SchoolTakesGrade(2, 7));
    EXPECT_TRUE(SchoolTakesGrade(4, 10));
    EXPECT_FALSE(SchoolTakesGrade(4, 11));
    EXPECT_TRUE(SchoolTakesGrade(5, 11));
    EXPECT_FALSE(SchoolTakesGrade(5, 10));
    // A school whose level was never given takes every grade.
    for (const int grade : {1, 6, 7, 10, 11, 12}) EXPECT_TRUE(SchoolTakesGrade(0, grade)) << grade;
}

} // namespace
} // namespace zembrik
