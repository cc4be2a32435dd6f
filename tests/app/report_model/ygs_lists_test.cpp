// The four-test national score list on an exam scored by the national
// engine with the shipped coefficient files: chooser and captions, the
// student rows' columns, the averages with their whole-number penalty, and
// the page's group order.

#include "app/support/report_fixture.h"

#include "report_model/build_steps.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/score_lists.h"
#include "report_model/ygs_lists.h"

#include "model/exam_lookups.h"
#include "model/number_text.h"
#include "model/record_list.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"
#include "scoring/statistics_formulas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// Always passes four ints, and a format with fewer placeholders ignores the rest, so one helper
// serves both the two-part and the three-part orders. Four ints take at most 44 characters, which
// leaves 20 of the 64 for the separators and the terminator.
std::u16string Printf(const char* format, int a, int b, int c = 0, int d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return Utf8ToUtf16(text);
}

// Tests below edit these records in place: they add a subsection, zero a sum or blank a class's
// answers. That stays inside one test because googletest makes a new fixture object for each and
// SetUp generates the data again.
struct YgsFixture : ::testing::Test {
    ReportData data;
    CoefficientTables tables;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;

    // A failed ASSERT here makes googletest skip the test body but still run TearDown. The bodies
    // can therefore use exam, instance and the whole-exam general figures without checking them
    // again.
    void SetUp() override
    {
        InstallMarkerTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        exam = ScoreTreeYgsExam(data, tables);
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        ASSERT_NE(FindEvalGeneral(instance, 1, 0), nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
    // The first section of a pupil's evaluation is the whole exam and the tests follow it in the
    // list. This is why look-ups of a single test start from the next entry. The result is null
    // for an evaluation with no sections.
    const EvalSect* whole(const Eval* e) const { return e->sections.head; }
};

TEST_F(YgsFixture, FooterAndHeaderNamesChooserAndSubsectionCaptions)
{
    const School* school = Lists().Schools.head;
    const Class* cls = Lists().Classes.head;
    struct Case {
        const Class* c;
        const School* s;
        std::string footer, header;
    };
    // The class id wins over the school id in both names. With a class but no school the two part
    // ways: the footer still takes the class id, while the header falls back to 1. With neither,
    // both end in 1.
    for (const Case& k :
         {Case{cls, school, "CF" + std::to_string(cls->CID), "YGSReportS" + std::to_string(cls->CID)},
          Case{nullptr, school, "CF" + std::to_string(school->ScID), "YGSReportS" + std::to_string(school->ScID)},
          Case{cls, nullptr, "CF" + std::to_string(cls->CID), "YGSReportS1"},
          Case{nullptr, nullptr, "CF1", "YGSReportS1"}}) {
        SCOPED_TRACE(k.footer);
        EXPECT_EQ(FillYGSFooterFrame(11, 2, 0, 0, {}, colours::kInfoBk, k.c, k.s, exam).objectName, k.footer);
        EXPECT_EQ(FillYGSHeaderFrame(11, 0, 0, {}, colours::kInfoBk, k.c, k.s, exam).objectName, k.header);
    }
    const FrameModel footer = FillYGSFooterFrame(11, 2, 0, 0, {}, colours::kInfoBk, nullptr, school, exam);
    const FrameItem& combo = *footer.item("YGSScoreType");
    EXPECT_EQ(combo.type, ControlType::ComboBox);
    // The chooser is zero-based while its captions count from 1, so the 2 passed to the footer
    // selects "YGS-3".
    ASSERT_EQ(combo.items.size(), 6u);
    EXPECT_EQ(combo.items[2], u"YGS-3");
    EXPECT_EQ(combo.itemIndex, 2);
    const FrameModel header = FillYGSHeaderFrame(11, 0, 0, {}, colours::kInfoBk, nullptr, school, exam);
    struct Sub {
        const char* place;
        int section, id;
    };
    // The last digits of an id give the place within its test: 302 is the second subsection of
    // test 3 and so sits at Sect_3_Sub_2_Text. One sample from each of tests 2, 3 and 4 covers the
    // mapping.
    for (const Sub& s :
         {Sub{"Sect_2_Sub_1_Text", 2, 201}, Sub{"Sect_3_Sub_2_Text", 3, 302}, Sub{"Sect_4_Sub_3_Text", 4, 403}}) {
        const SubSect* sub = FindSubSect(FindSectionById(exam, s.section), s.id);
        ASSERT_NE(sub, nullptr);
        // Only the footer adds the question count: a subsection of 12 questions reads as its name
        // followed by " [12]", while the header shows the bare name.
        EXPECT_EQ(footer.item(s.place)->caption,
                  sub->Name.str() + u" [" + Utf8ToUtf16(std::to_string(sub->NumQS)) + u"]");
        EXPECT_EQ(header.item(s.place)->caption, sub->Name.str());
    }
}

TEST_F(YgsFixture, ChoosingAScoreTypeAsksForTheSameListAgain)
{
    // The footer carries this request, and the drill-down starts from it. Most fields hold values
    // other than zero, so that a field the drill-down fails to carry over shows up against the
    // zeroed result below.
    ReportRequest shown{};
    shown.Kind = 11;
    shown.SchoolSel = 4;
    shown.ClassSel = -1;
    shown.StudentSel = 9;
    shown.TeacherID = 2;
    shown.ExamID = exam->EID;
    shown.InstanceID = instance->InstanceID;
    shown.OrderOption = 2;
    shown.ScoreType = 1;
    FrameModel footer = FillYGSFooterFrame(11, 1, 0, 0, shown, colours::kInfoBk, nullptr, nullptr, exam);
    footer.item("YGSScoreType")->itemIndex = 3; // the user picks "YGS-4"
    ReportRequest r{};
    // The new request takes its score type from the chooser's current index, 3, and not from the 1
    // the footer was filled with. The order option goes back from 2 to 0, and the selections
    // checked below stay as they were.
    ASSERT_TRUE(YgsDrillDown(footer, "YGSScoreType", r));
    EXPECT_EQ(r.Kind, 11);
    EXPECT_EQ(r.ScoreType, 3);
    EXPECT_EQ(r.OrderOption, 0);
    EXPECT_EQ(r.SchoolSel, 4);
    EXPECT_EQ(r.ClassSel, -1);
    EXPECT_EQ(r.StudentSel, 9);
    EXPECT_EQ(r.TeacherID, 2);
    EXPECT_EQ(r.ExamID, exam->EID);
}

TEST_F(YgsFixture, RowsHoldSixScoreTypesThenTestsSubsectionsAndTheWholeExam)
{
    PageSerials serials;
    const Eval* eval = nullptr;
    // Takes the first pupil who has a positive first score and is still on the roll. Without the
    // score condition the row could hold dashes alone, and the number and order checks would never
    // run. The loop ends once eval is set.
    for (const Eval* e = instance->evals.head; e != nullptr && eval == nullptr; e = e->next)
        if (whole(e)->Score[0] > 0 && FindStudent(Lists(), e->SID) != nullptr) eval = e;
    ASSERT_NE(eval, nullptr);
    const Student* st = FindStudent(Lists(), eval->SID);
    // User type 8 sees the order among everyone as a third part; type 3 gets the class and school
    // orders only.
    for (int userType : {8, 3}) {
        SCOPED_TRACE(userType);
        const FrameModel f = FillYGSFrame(serials, Lists(), 0, 0, {}, colours::kWhite, eval, st, exam, userType);
        const GridModel& g = *f.grid("ScoresGrid");
        // Six score types, test 1, test 2 with four subsections, test 3 with two, test 4 with
        // three, and the whole exam: 6 + 1 + 5 + 3 + 4 + 1 = 20.
        ASSERT_EQ(g.colCount(), 20);
        const EvalSect& w = *whole(eval);
        for (int k = 0; k < 6; ++k) {
            // A score type that came out at zero or below shows a dash, and its order text is not
            // checked.
            if (w.Score[k] <= 0) {
                EXPECT_EQ(g.text(k, 0), u"-");
                continue;
            }
            EXPECT_EQ(g.text(k, 0), FixedNumber(w.Score[k], 6, 3, true));
            EXPECT_EQ(g.text(k, 1), userType == 8 ? Printf("%d-%d-%d", w.ClassTypeOrders[k], w.SchoolTypeOrders[k],
                                                           w.GeneralTypeOrders[k])
                                                  : Printf("%d-%d", w.ClassTypeOrders[k], w.SchoolTypeOrders[k]));
        }
        // The standard shape: test 1 at 6, test 2 at 7 with 201-204 at 8-11, test 3 at 12, test 4 at 15.
        const EvalSect* test2 = FindEvalSectFrom(w.next, 2);
        ASSERT_NE(test2, nullptr);
        EXPECT_EQ(g.text(7, 0), FixedNumber(test2->Net, 5, 2));
        const EvalSubSect* c201 = FindEvalSectSubSect(test2, 201);
        ASSERT_NE(c201, nullptr);
        // A subsection shows its net, as the tests and the averages do.
        EXPECT_EQ(g.text(8, 0), FixedNumber(c201->NCorr - c201->NWrong / 4.0, 5, 2));
        EXPECT_EQ(g.text(8, 1), Printf("%d-%d-%d", c201->NCorr, c201->NWrong, c201->NEmpty));
        EXPECT_EQ(g.text(15, 0), FixedNumber(FindEvalSectFrom(w.next, 4)->Net, 5, 2));
        EXPECT_EQ(g.text(19, 0), FixedNumber(w.Net, 5, 2));
        EXPECT_EQ(g.text(19, 1), Printf("%d-%d-%d", w.Correct, w.Wrong, w.Empty));
    }
    // Another subsection in test 2 has no place of its own: it is left out
    // and the later tests keep theirs.
    SubSect* extra = NewSubSect();
    // The extra subsection goes into both the exam's definition and this pupil's results, so
    // neither side alone explains its absence from the grid. It is added after the loop because
    // the checks there describe the standard shape.
    extra->ID = 205;
    extra->NumQS = 1;
    AppendSubSect(FindSectionById(exam, 2), extra);
    EvalSubSect* cell = NewEvalSubSect();
    cell->ID = 205;
    cell->NCorr = 1;
    AppendEvalSectSubSect(FindEvalSectFrom(whole(eval)->next, 2), cell);
    const FrameModel wide = FillYGSFrame(serials, Lists(), 0, 0, {}, colours::kWhite, eval, st, exam, 8);
    EXPECT_EQ(wide.grid("ScoresGrid")->colCount(), 20);
    // Test 3 still sits at column 12; had 205 been given a column after 204, its net would have
    // moved to 13.
    EXPECT_EQ(wide.grid("ScoresGrid")->text(12, 0), FixedNumber(FindEvalSectFrom(whole(eval)->next, 3)->Net, 5, 2));
    // The same row filled again from the same PageSerials gets another name, since each fill takes
    // the next number.
    EXPECT_NE(FillYGSFrame(serials, Lists(), 0, 0, {}, colours::kWhite, eval, st, exam, 8).objectName, wide.objectName);
}

// The averages and student rows are named by their place on the page: each
// page counts from 0, so no two frames of a page share a name and a page
// built again (or after another) carries the same names.
TEST_F(YgsFixture, RowNamesCountOnEachPage)
{
    ScoreListInputs in;
    in.userType = 8;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    ReportRequest request{};
    request.Kind = 14;
    // Builds the whole page anew on each call and keeps the names of the averages and student rows
    // in page order, so two calls can be compared directly.
    auto names = [&] {
        std::vector<std::string> out;
        for (const PageFrame& p : BuildYgsScoresPage(in, request, nullptr, nullptr, 0)) {
            const std::string& cls = p.frame.className;
            if (cls == "TYGSAvrgFrame" || cls == "TYGSFrame") out.push_back(p.frame.objectName);
        }
        return out;
    };
    const std::vector<std::string> first = names();
    std::vector<std::string> expected;
    expected.reserve(first.size());
    int averages = 0, students = 0;
    // The prefix decides which of two separate counters numbers the expected name. Two averages
    // followed by two students must read Serial_0, Serial_1, SerialSt_0, SerialSt_1.
    for (const std::string& name : first)
        expected.push_back(name.starts_with("SerialSt_") ? "SerialSt_" + std::to_string(students++)
                                                         : "Serial_" + std::to_string(averages++));
    // At least two rows of each kind are needed, or a number stuck at 0 would pass as counting.
    ASSERT_GT(averages, 1);
    ASSERT_GT(students, 1);
    EXPECT_EQ(first, expected);
    // A counter that lived on between pages would give the second build higher numbers.
    EXPECT_EQ(names(), first);
}

// A teacher reads a subsection's average over the pupils' own figures in
// that column: the everyone row is their mean.
TEST_F(YgsFixture, SubsectionAveragesAreTheMeanOfThePupilsFigures)
{
    PageSerials serials;
    // With neither class nor school given, the frame is the row of everyone.
    const FrameModel all = FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, nullptr, instance, exam, 8);
    for (int id : {201, 202, 203, 204}) {
        double sum = 0;
        int pupils = 0;
        for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
            const Student* st = FindStudent(Lists(), e->SID);
            if (st == nullptr || whole(e) == nullptr) continue;
            const FrameModel row = FillYGSFrame(serials, Lists(), 0, 0, {}, colours::kWhite, e, st, exam, 8);
            // Subsections 201 to 204 stand in columns 8 to 11, so 203 is read from 8 + 203 - 201 =
            // 10.
            const std::u16string shown(row.grid("ScoresGrid")->text(8 + id - 201, 0));
            // A pupil with no figure in this column is left out of the count as well as the sum,
            // so the gap does not pull the mean down.
            if (shown.empty()) continue;
            sum += ParseDoubleLenient(shown);
            ++pupils;
        }
        ASSERT_GT(pupils, 1);
        char place[32];
        std::snprintf(place, sizeof place, "Sect_2_Sub_%d_Text", id - 200);
        // Both sides are read back from displayed, rounded text, so they are compared within a
        // tolerance and not for equality.
        EXPECT_NEAR(ParseDoubleLenient(all.item(place)->caption), sum / pupils, 0.01) << id;
    }
}

TEST_F(YgsFixture, AveragesShowTheGroupsNetPerPupilAndMarkStrictlyLowerGroups)
{
    PageSerials serials;
    // The expected nets below have the quarter penalty written in, so they hold only for an exam
    // where four wrong answers cost one right one.
    ASSERT_EQ(exam->NumWPT, 4);
    const EvalGeneral* test2 = FindEvalGeneral(instance, 1, 2);
    ASSERT_NE(test2, nullptr);
    const FrameModel all = FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, nullptr, instance, exam, 8);
    for (int id : {201, 202, 203, 204}) {
        const EvalSubSectSum* c = FindEvalGeneralSubSect(test2, id);
        ASSERT_NE(c, nullptr);
        // The three counts are summed over the group's pupils, so n is pupils times questions. Two
        // pupils on 10 questions with 12 right, 4 wrong and 4 empty give n = 20 and a net of 10 *
        // (12 - 1) / 20 = 5.5 per pupil.
        const int n = c->NCorr + c->NWrong + c->NEmpty;
        ASSERT_GT(n, 0);
        const int numQs = FindSubSect(FindSectionById(exam, 2), id)->NumQS;
        // Every wrong answer costs a quarter, as in each pupil's own net.
        const double net = numQs * (c->NCorr - c->NWrong / 4.0) / n;
        char place[32];
        std::snprintf(place, sizeof place, "Sect_2_Sub_%d_Text", id - 200);
        EXPECT_EQ(all.item(place)->caption, FixedNumber(net, 5, 2)) << id;
    }
    // The row of everyone has no larger group to be ranked in, so its order is empty, unlike the
    // dash of a teacher's school row further down.
    EXPECT_EQ(all.item("YGS_1_Order")->caption, u"");
    EXPECT_EQ(all.item("Participants")->caption,
              Utf8ToUtf16(std::to_string(FindEvalGeneral(instance, 1, 0)->TotalParts)));
    int reds = 0;
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next) {
        // A class has a record for each section; those of section 0 hold the whole-exam averages
        // and orders that this row shows.
        if (r->SectionID != 0) continue;
        const Class* cls = FindClass(Lists(), r->CID);
        const EvalSchool* school = FindEvalSchool(instance, cls->ScID, 0);
        for (int userType : {8, 3}) {
            const FrameModel f =
                FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, cls, nullptr, instance, exam, userType);
            for (int k = 0; k < 6; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "YGS_%d_Text", k + 1);
                // Each class is measured against its own school, type by type. An average equal to
                // the school's stays black.
                const bool below = r->AvrTypeScores[k] < school->AvrTypeScores[k];
                EXPECT_EQ(f.item(name)->color, below ? colours::kRed : colours::kBlack);
                reds += below ? 1 : 0;
            }
            // The administrator reads the place in the school and then the place among everyone,
            // as in "2/3-5/9". A teacher gets the school part alone, spaced as "2 / 3".
            EXPECT_EQ(f.item("YGS_1_Order")->caption,
                      userType == 8 ? Printf("%d/%d-%d/%d", r->SchoolTypeOrders[0], school->TotalClassParts,
                                             r->GeneralTypeOrders[0], FindEvalGeneral(instance, 1, 0)->TotalClassParts)
                                    : Printf("%d / %d", r->SchoolTypeOrders[0], school->TotalClassParts));
        }
    }
    // Makes sure that the red branch really ran: with no class below its school, the colour checks
    // above would have tested black alone.
    EXPECT_GT(reds, 0);
    // A subsection cell that counted nothing shows a dash, not a division by zero.
    EvalSubSectSum* c = FindEvalGeneralSubSect(test2, 202);
    c->NCorr = c->NWrong = c->NEmpty = 0;
    // The row is filled again because the earlier one keeps the captions made from the old counts.
    const FrameModel empty = FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, nullptr, instance, exam, 8);
    EXPECT_EQ(empty.item("Sect_2_Sub_2_Text")->caption, u"-");
    // School rows: "-" as orders for a teacher.
    const FrameModel school =
        FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, Lists().Schools.head, instance, exam, 3);
    EXPECT_EQ(school.item("YGS_1_Order")->caption, u"-");
    ReportRequest r{};
    // Following a school's name asks for that school's list with no class chosen.
    ASSERT_TRUE(YgsDrillDown(school, "ItemNameTxt", r));
    EXPECT_EQ(r.Kind, 11);
    EXPECT_EQ(r.ClassSel, 0);
    EXPECT_EQ(r.SchoolSel, Lists().Schools.head->ScID);
}

TEST_F(YgsFixture, PageOrdersGroupsAndStudentsByTheChosenType)
{
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    in.options.showSubsects = 1;
    in.options.showSubjectAnalysis = 1;
    ReportRequest request{};
    request.Kind = 14;
    // The request's type is a zero-based index: 2 selects "YGS-3" in the chooser and entry 2 of
    // the score arrays that the order is checked against.
    request.ScoreType = 2;
    for (int userType : {8, 3}) {
        SCOPED_TRACE(userType);
        in.userType = userType;
        const std::vector<PageFrame> page = BuildYgsScoresPage(in, request, nullptr, nullptr, 0);
        ASSERT_GT(page.size(), 4u);
        EXPECT_EQ(page[0].frame.className, "TReportsHdrFrm");
        EXPECT_EQ(page[1].frame.className, "TYGSFooterFrame");
        EXPECT_EQ(page[1].frame.item("YGSScoreType")->itemIndex, 2);
        // From here i walks the page in order: the row of everyone for type 8 only, the school and
        // class averages, the header, the student rows, and last the frames that only type 8 gets.
        // Each stage starts where the previous one stopped.
        std::size_t i = 2;
        if (userType == 8) {
            // ItemType tells the averages rows apart: 2 is everyone, 1 a school and 0 a class.
            EXPECT_EQ(page[i++].frame.fields.ItemType, 2);
        }
        // Schools by their third average, each followed by its classes by theirs.
        double lastSchool = 1e300;
        int schools = 0;
        for (; i < page.size() && page[i].frame.className == "TYGSAvrgFrame"; ++i) {
            const FrameModel& f = page[i].frame;
            if (f.fields.ItemType == 1) {
                const double v = FindEvalSchool(instance, f.fields.ItemExtra, 0)->AvrTypeScores[2];
                EXPECT_LE(v, lastSchool);
                lastSchool = v;
                ++schools;
            } else {
                ASSERT_EQ(f.fields.ItemType, 0);
                // A class row takes the background of the row above it, so a school and all its
                // classes share one colour.
                EXPECT_EQ(f.background, page[i - 1].frame.background);
            }
        }
        EXPECT_EQ(schools, 3);
        ASSERT_LT(i, page.size());
        EXPECT_EQ(page[i].frame.className, "TYGSHeaderFrame");
        double last = 1e300;
        int rows = 0;
        // The first step moves past the header frame. Afterwards i stands on the first frame that
        // is not a student row, which the count of trailing frames below relies on.
        for (++i; i < page.size() && page[i].frame.className == "TYGSFrame"; ++i, ++rows) {
            const double v = FindEval(instance, page[i].frame.fields.StudentId)->sections.head->Score[2];
            EXPECT_LE(v, last);
            last = v;
            EXPECT_EQ(page[i].frame.request.StudentSel, page[i].frame.fields.StudentId);
        }
        // Every evaluation has its row; none is dropped for lacking a score.
        EXPECT_EQ(rows, instance->evals.count);
        // Only the administrator's institution list has the coordinator views.
        EXPECT_EQ(page.size() - i, userType == 8 ? 2u : 0u);
        if (userType == 8) {
            EXPECT_EQ(page.back().frame.className, "TShowCoordCompTopicResultsFrm");
        }
    }
}

// A class whose every sheet is blank has pupils but no score: it keeps its
// averages row under its school, in the no-score words with its nets and
// participants, as do its pupils' rows, which give no rank.
TEST_F(YgsFixture, AClassWithoutAScoreKeepsItsRowAndSaysSo)
{
    const Class* blank = Lists().Classes.head;
    const School* school = FindSchool(Lists(), blank->ScID);
    ASSERT_NE(school, nullptr);
    for (Scan* sc = instance->scans.head; sc != nullptr; sc = sc->next) {
        const Student* st = FindStudent(Lists(), sc->SID);
        // Overwrites each answer with an underscore but keeps the length, so the sheets stay as
        // long as before and read as blank.
        if (st != nullptr && st->CID == blank->CID) sc->Answers.assign(std::u16string(sc->Answers.size(), u'_'));
    }
    // The stored figures change only through a new evaluation, so the class's record is looked up
    // after it.
    EvaluateExamInstance(exam, instance, 0, data.context);
    const EvalClass* figures = FindEvalClass(instance, blank->CID, 0);
    ASSERT_NE(figures, nullptr);
    // These two checks establish the case under test: the class has participants and yet no
    // computed average. If either failed, the row checks below would describe an ordinary class.
    ASSERT_GT(figures->TotalParts, 0);
    ASSERT_FALSE(ScoreComputed(*exam, figures->AvrTypeScores[0]));
    const std::u16string noScore = Marker("NoForm", "SittingScoreTexts", 0);
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    ReportRequest request{};
    request.Kind = 11;
    for (int userType : {8, 3}) {
        SCOPED_TRACE(userType);
        in.userType = userType;
        const FrameModel* row = nullptr;
        int pupils = 0;
        // The page is kept in a variable because row points into it and is read after the loop.
        const std::vector<PageFrame> page = BuildYgsScoresPage(in, request, school, nullptr, 0);
        for (const PageFrame& p : page) {
            const FrameModel& f = p.frame;
            if (f.className == "TYGSAvrgFrame" && f.fields.ItemType == 0 && f.fields.ItemId == blank->CID) row = &f;
            // Frames other than student rows give a null student here and are skipped by the next
            // line, together with pupils of other classes.
            const Student* st = f.className == "TYGSFrame" ? FindStudent(Lists(), f.fields.StudentId) : nullptr;
            if (st == nullptr || st->CID != blank->CID) continue;
            ++pupils;
            const GridModel& g = *f.grid("ScoresGrid");
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(g.text(k, 0), noScore);
                EXPECT_EQ(g.text(k, 1), u"-");
            }
            // Column 6 is the net of test 1. It shows a real zero and not the no-score words,
            // because blank answers are counted but cost nothing.
            EXPECT_EQ(g.text(6, 0), FixedNumber(0, 5, 2));
        }
        EXPECT_EQ(pupils, figures->TotalParts);
        ASSERT_NE(row, nullptr);
        for (int k = 1; k <= 6; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "YGS_%d_Text", k);
            EXPECT_EQ(row->item(name)->caption, noScore);
            // A missing score is not marked as lower than the school's, so the words stay black.
            EXPECT_EQ(row->item(name)->color, colours::kBlack);
        }
        EXPECT_EQ(row->item("Participants")->caption, ParticipantsText(figures->TotalParts, figures->UnscoredParts));
        EXPECT_EQ(row->item("Sect_1_Text")->caption, FixedNumber(FindEvalClass(instance, blank->CID, 1)->AvrNet, 5, 2));
        EXPECT_EQ(row->item("Sect_0_Text")->caption, FixedNumber(figures->AvrNet, 5, 2));
    }
}

// The page of everyone finds each row's class and school, each school's
// classes and each group's figures through one index: the records stepped
// over stay a few, where a walk per row or per school grew with the roll.
TEST_F(YgsFixture, PageOfEveryoneLooksItsRowsUpThroughOneIndex)
{
    ScoreListInputs in;
    in.userType = 8;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    ReportRequest request{};
    request.Kind = 14;
    int groups = 0, students = 0;
    // The counter keeps running across calls, so only the difference around the build is measured.
    const std::uint64_t before = rollWalkSteps;
    for (const PageFrame& p : BuildYgsScoresPage(in, request, nullptr, nullptr, 0)) {
        groups += p.frame.className == "TYGSAvrgFrame" ? 1 : 0;
        students += p.frame.className == "TYGSFrame" ? 1 : 0;
    }
    const std::uint64_t steps = rollWalkSteps - before;
    ASSERT_GT(groups, 2);
    // With more pupils than groups the bound per pupil has meaning: the pupils, and not the group
    // rows, make up the larger part of the look-ups.
    ASSERT_GT(students, groups);
    // The trees and the header add a fixed few; a look-up per row here steps
    // over tens of records per pupil.
    EXPECT_LE(steps, static_cast<std::uint64_t>(students) * 4)
        << steps << " records stepped over for " << students << " pupils in " << groups << " groups";
}

// The page of every class is each class's own page one below the other, and
// its progress counts the classes (a class is one step, whatever frames it
// makes), so a long page says how far it is.
TEST_F(YgsFixture, PageOfEveryClassCountsItsClassesAndHoldsEachClassPage)
{
    ScoreListInputs in;
    in.userType = 8;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    // The order of the listed ids is the order in which the class pages must follow each other,
    // and the comparison below goes through the same list.
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.listedIds.push_back(c->CID);
    ASSERT_GT(in.listedIds.size(), 2u);
    ReportRequest request{};
    request.Kind = 4;
    request.ScoreType = 1;
    std::vector<std::string> calls;
    std::vector<PageFrame> page;
    {
        // The build is not handed this object; it reports to it while it is alive. The inner block
        // ends that before the calls are compared, while page, declared outside, outlives it.
        const BuildSteps steps([] {}, [&] { calls.emplace_back("class"); },
                               [&](int total) { calls.push_back("total " + std::to_string(total)); });
        page = BuildYgsPageForRequest(in, request, 0);
    }
    // For three classes the calls must be "total 3", three times "class", and "total 0" to close
    // the progress.
    std::vector<std::string> expected = {"total " + std::to_string(in.listedIds.size())};
    expected.insert(expected.end(), in.listedIds.size(), "class");
    expected.emplace_back("total 0");
    EXPECT_EQ(calls, expected);

    std::vector<std::string> alone;
    for (int id : in.listedIds) {
        const Class* cls = FindClass(Lists(), id);
        // Each class is built alone with its own school. Since row names count from 0 on each
        // page, equality requires the long page to start its numbering again at every class.
        for (const PageFrame& p : BuildYgsScoresPage(in, request, FindSchool(Lists(), cls->ScID), cls, 0))
            alone.push_back(p.frame.className + " " + p.frame.objectName + " " + std::to_string(p.frame.h));
    }
    std::vector<std::string> together;
    together.reserve(page.size());
    for (const PageFrame& p : page)
        together.push_back(p.frame.className + " " + p.frame.objectName + " " + std::to_string(p.frame.h));
    // Kind of frame, name, height and sequence must all agree. A frame missing, repeated or shared
    // between two classes would shift the list and fail.
    EXPECT_EQ(together, alone);
}

} // namespace
} // namespace zembrik
