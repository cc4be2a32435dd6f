// The combined national reports on generated exams scored by the national
// engine and the combined evaluation: the choice pages and their rows as
// radio buttons per exam kind, the combined stack (filters, order by the
// chosen type, the listed students, the cards after the list), the rows'
// and averages' cells (the YGS/LYS row grid drawn without cell lines), and
// the combined cards.

#include "app/support/combined_fixture.h"

#include "report_model/combined_frames.h"
#include "report_render/frame_painter.h"

#include "app/platform/qt_app.h"

#include "model/number_text.h"
#include "model/utf.h"

#include <algorithm>
#include <set>

namespace zembrik {
namespace {

// Checks the combined reports by holding their frames against the records they were made from.
// Most fixture tests choose the component exams with chooseAll, call BuildCombinedReport, which
// leaves its evaluation in state.CombinedInstance, and then compare captions, colours and requests
// with those figures. That build must therefore run before anything reads the combined instance.
// Other tests fill single frames from records made by hand. The frame helpers return pointers into
// the caller's vector, so it has to stay alive and unchanged while they are used.
std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

// Keeps the page order, which the tests rely on when they match rows with expected kinds by index.
// The result points into the given vector.
std::vector<const FrameModel*> OfClass(const std::vector<FrameModel>& frames, std::string_view cls)
{
    std::vector<const FrameModel*> out;
    for (const FrameModel& f : frames)
        if (f.className == cls) out.push_back(&f);
    return out;
}

// Sub-kind 26 gets the choice page of kind 27 and any other value gets kind 17, including one such
// as 5 that belongs to neither list.
ReportRequest ChoiceRequest(int subKind)
{
    ReportRequest r{};
    r.Kind = static_cast<std::int8_t>(subKind == 26 ? 27 : 17);
    r.SubKind = static_cast<std::int8_t>(subKind);
    return r;
}

double ParseNumber(std::u16string_view text) { return ParseDoubleLenient(text); }

// A catalogue exam and an own exam of one id: the one ticked is the one the
// report reads, and the other's row does not show the tick.
TEST(ExamChoiceTable, TheTickedExamIsReadFromItsOwnList)
{
    // Both exams get id 2 and the same evaluation, so the id alone cannot tell them apart. The
    // choice table has to remember which list the ticked row came from.
    ListRegistry lists;
    Exam* catalogue = NewExam();
    Exam* own = NewExam();
    for (Exam* e : {catalogue, own}) {
        e->EID = 2;
        e->Evaluation = 2;
    }
    AppendExam(lists, catalogue);
    AppendMyExam(lists, own);
    ReportRequest pickCatalogue{};
    // What separates the two rows is the request field that carries the id: ExamID for the
    // catalogue exam, MyExamID for the own one.
    pickCatalogue.ExamID = 2;
    ReportRequest pickOwn{};
    pickOwn.MyExamID = 2;
    for (const bool ownTicked : {false, true}) {
        SCOPED_TRACE(ownTicked);
        // Each round starts with an empty table, so the choice of the first round cannot help the
        // second.
        ExamChoiceTable choices;
        FrameModel catalogueRow =
            FillCombinedSelectFrame(false, u"YGS", catalogue, pickCatalogue, true, 0, 0, 0, choices);
        FrameModel ownRow = FillCombinedSelectFrame(false, u"YGS", own, pickOwn, true, 1, 0, 20, choices);
        FrameModel& ticked = ownTicked ? ownRow : catalogueRow;
        // The box is set by hand before the call because a click changes the check box first and
        // is reported afterwards.
        ticked.item("SelectedBox")->checked = true;
        ChoiceRowClicked({&catalogueRow, &ownRow}, ticked, choices);
        EXPECT_EQ(choices.exam(lists, 2), ownTicked ? own : catalogue);
        const FrameModel again =
            FillCombinedSelectFrame(false, u"YGS", catalogue, pickCatalogue, true, 0, 0, 0, choices);
        EXPECT_EQ(again.item("SelectedBox")->checked, !ownTicked);
    }
    ClearExams(lists);
    ClearMyExams(lists);
}

// Index 20 is the last one that stores a value. For -1, 21 and 200 a write is dropped and a read
// gives 0.
TEST(ExamChoiceTable, ValuesOutsideTheTableAreNeverUsed)
{
    ExamChoiceTable t;
    for (int v : {-1, 21, 200}) {
        t.set(v, 7);
        EXPECT_EQ(t.get(v), 0) << v;
    }
    // Looks through the whole table, to show that the rejected writes did not land in another
    // slot.
    EXPECT_TRUE(std::all_of(t.ids.begin(), t.ids.end(), [](int id) { return id == 0; }));
    t.set(20, 9);
    EXPECT_EQ(t.get(20), 9);
}

// Compares both choice pages with the exams behind their rows. Each page lists its exams by
// evaluation kind and ends with a closing row that has no box and opens the combined report
// itself.
TEST_F(CombinedFixture, ChoicePageListsTheGradesLiveExamsByGroup)
{
    struct Case {
        int subKind;
        std::vector<int> evaluations; // the exams' kinds in row order
    };
    // The kinds in the order their rows must appear. Kinds 2 to 7 stand under six headings, while
    // 9, 10 and 11 need only two because the last two share one.
    const Case cases[] = {{18, {2, 3, 4, 5, 6, 7}}, {26, {9, 10, 11}}};
    for (const Case& c : cases) {
        const bool tytAyt = c.subKind == 26;
        const CombinedPage page = BuildCombinedChoiceList(inputs(), tytAyt, ygs, ChoiceRequest(c.subKind), state);
        ASSERT_TRUE(page.listed && page.ticked);
        EXPECT_TRUE(page.listed->empty());
        const auto headings = OfClass(page.frames, "TRootReportHeaderFrame");
        // The closing row has a heading of its own, hence the added one: seven headings on the
        // first page and three on the second.
        ASSERT_EQ(headings.size(), (tytAyt ? 2U : 6U) + 1);
        EXPECT_EQ(headings.front()->items.front().caption, Marker("SelectItemReport", "ListColumn", tytAyt ? 22 : 10));
        const auto rows = OfClass(page.frames, tytAyt ? "TCombinedTYTAYTSelectFrame" : "TCombinedYGSLYSSelectFrame");
        // One row for each exam plus the closing row, which is checked after the loop.
        ASSERT_EQ(rows.size(), c.evaluations.size() + 1);
        for (std::size_t i = 0; i < c.evaluations.size(); ++i) {
            const Exam* e = FindExam(Lists(), rows[i]->fields.ItemId);
            ASSERT_NE(e, nullptr);
            // The removed YGS exam and the 11th-grade one are not listed.
            EXPECT_EQ(e->DeletedFromInternet, 0);
            EXPECT_EQ(e->GradeID, 15);
            EXPECT_EQ(e->Evaluation, c.evaluations[i]);
            EXPECT_EQ(rows[i]->item("ReportNameText")->caption, e->Info.str() + u" (" + e->ExamName.str() + u")");
            // A row opens the statistics of its own exam.
            EXPECT_EQ(rows[i]->request.Kind, 6);
            EXPECT_EQ(rows[i]->request.ExamID, e->EID);
            EXPECT_EQ(rows[i]->request.InstanceID, e->instances.head->InstanceID);
            EXPECT_EQ(rows[i]->objectName, "R_" + std::to_string(i + 1));
        }
        const FrameModel& closing = *rows.back();
        EXPECT_FALSE(closing.item("SelectedBox")->visible);
        EXPECT_EQ(closing.request.Kind, c.subKind);
        EXPECT_EQ(closing.request.ExamID, ygs->EID);
        EXPECT_EQ(closing.item("ReportNameText")->caption, Marker("SelectItemReport", "ListColumn", 17));
    }
}

// Without a school in the population there are no students and the page is empty. With a sub-kind
// that belongs to neither list, no exam row is made and just one heading and the closing row
// remain.
TEST_F(CombinedFixture, ChoicePageWithoutStudentsOrForAnotherSubKind)
{
    CombinedInputs none = inputs();
    none.population.schoolIds.clear();
    EXPECT_TRUE(BuildCombinedChoiceList(none, false, ygs, ChoiceRequest(18), state).frames.empty());
    const CombinedPage other = BuildCombinedChoiceList(inputs(), false, ygs, ChoiceRequest(5), state);
    ASSERT_EQ(other.frames.size(), 2U);
    EXPECT_EQ(other.frames[0].className, "TRootReportHeaderFrame");
    EXPECT_EQ(other.frames[1].className, "TCombinedYGSLYSSelectFrame");
}

// Within one evaluation kind a tick replaces the earlier one, while exams of different kinds keep
// theirs, even under a shared heading. The choice table is updated along with the boxes and is
// what a rebuilt page reads.
TEST_F(CombinedFixture, ChoiceRowsActAsRadioButtonsPerKind)
{
    // A second AYT exam of the grade: AYT and the language test share a group.
    Exam* ayt = examOfKind(10);
    Exam* language = examOfKind(11);
    Exam* second = NewExam();
    second->EID = 900;
    second->Evaluation = 10;
    second->GradeID = 15;
    second->Info = u"AYT İkinci";
    AppendExam(Lists(), second);
    CombinedPage page = BuildCombinedChoiceList(inputs(), true, ygs, ChoiceRequest(26), state);
    std::vector<FrameModel*> rows;
    for (FrameModel& f : page.frames)
        if (f.className == "TCombinedTYTAYTSelectFrame" && f.item("SelectedBox")->visible) rows.push_back(&f);
    // The three generated exams and the one added above; the closing row has a hidden box and is
    // filtered out.
    ASSERT_EQ(rows.size(), 4U);
    auto rowOf = [&](int eid) {
        for (FrameModel* f : rows)
            if (f->fields.ItemId == eid) return f;
        return static_cast<FrameModel*>(nullptr);
    };
    // Plays a user's click: the box changes first, then the handler records the choice and returns
    // the indexes of the rows to untick. Those indexes count in page.frames, which is why the
    // whole page is passed and not just the exam rows.
    auto click = [&](int eid, bool tick) {
        FrameModel* row = rowOf(eid);
        row->item("SelectedBox")->checked = tick;
        for (std::size_t i : ChoiceRowClicked(Pointers(page.frames), *row, state.AytExamChoice))
            page.frames[i].item("SelectedBox")->checked = false;
    };
    auto ticked = [&](int eid) { return rowOf(eid)->item("SelectedBox")->checked; };
    struct Step {
        int exam;
        bool tick;
        int aytChoice, languageChoice;
        std::set<int> tickedAfter;
    };
    // The steps build on one another. Ticking the language exam leaves the first AYT exam ticked,
    // ticking exam 900 takes that tick away, and unticking 900 clears its box but leaves 900 as
    // the recorded choice.
    const Step steps[] = {
        {ayt->EID, true, ayt->EID, 0, {ayt->EID}},
        {language->EID, true, ayt->EID, language->EID, {ayt->EID, language->EID}},
        {900, true, 900, language->EID, {900, language->EID}},
        // Unticking keeps the exam chosen.
        {900, false, 900, language->EID, {language->EID}},
    };
    for (const Step& s : steps) {
        click(s.exam, s.tick);
        EXPECT_EQ(state.AytExamChoice.get(10), s.aytChoice);
        EXPECT_EQ(state.AytExamChoice.get(11), s.languageChoice);
        for (FrameModel* r : rows) EXPECT_EQ(ticked(r->fields.ItemId), s.tickedAfter.count(r->fields.ItemId) == 1);
    }
    // Built anew, the recorded exam's box is ticked again.
    const CombinedPage again = BuildCombinedChoiceList(inputs(), true, ygs, ChoiceRequest(26), state);
    // After the last step the box was clear while the choice still stood, so a tick here can only
    // come from the choice table.
    for (const FrameModel& f : again.frames)
        if (f.fields.ItemId == 900) {
            EXPECT_TRUE(f.item("SelectedBox")->checked);
        }
}

// chooseAll is left out on purpose, so no component exam is chosen. The report then returns a
// status text in place of frames, yet the combined instance has been created.
TEST_F(CombinedFixture, WithoutTheFirstStageExamTheReportStaysEmpty)
{
    ReportRequest r{};
    r.Kind = 18;
    const CombinedPage page = BuildCombinedReport(inputs(), false, ygs, r, 0, state);
    EXPECT_TRUE(page.frames.empty());
    EXPECT_EQ(page.status, Marker("NoForm", "ErrorConditions", 0));
    EXPECT_NE(state.CombinedInstance, nullptr);
}

// One run of the stack test: the exam family and the combined score type to sort by.
struct StackCase {
    bool tytAyt;
    int subType;
};

class CombinedStack : public CombinedFixture, public ::testing::WithParamInterface<StackCase> {};

// Checks the whole page from top to bottom: title block, footer with the type selector, the sorted
// rows, and then one title block and card for each listed student.
TEST_P(CombinedStack, OrdersByTheChosenTypeListsTheShownAndAddsTheirCards)
{
    const StackCase c = GetParam();
    chooseAll();
    const CombinedShape shape = CombinedShapeOf(c.tytAyt);
    ReportRequest r{};
    r.Kind = static_cast<std::int8_t>(shape.kind);
    r.CombinedScoreType = c.subType;
    const CombinedPage page = BuildCombinedReport(inputs(), c.tytAyt, ygs, r, 0, state);
    ASSERT_TRUE(page.status.empty());
    ASSERT_TRUE(page.listed);
    const ExamInstance* combined = state.CombinedInstance;
    const std::string prefix = c.tytAyt ? "TCombinedTYTAYT" : "TCombinedYGSLYS";
    ASSERT_GE(page.frames.size(), 3U);
    EXPECT_EQ(page.frames[0].className, prefix + "ReportsHdrFrm");
    EXPECT_EQ(page.frames[0].item("ExamName")->caption, state.CombinedTitle);
    EXPECT_EQ(page.frames[1].className, prefix + "FooterFrame");
    EXPECT_EQ(page.frames[1].items[1].itemIndex, c.subType);
    // Title: the first-stage exam's Info, then the others joined by ", ".
    EXPECT_TRUE(state.CombinedTitle.starts_with((c.tytAyt ? tyt : ygs)->Info.str() + u", "));
    const auto rows = OfClass(page.frames, prefix + "Frame");
    // Turns the type chosen in the selector into its place in CombScore, which holds the scores of
    // both families in one array.
    const int index = CombinedIndexOfType(shape, c.subType);
    ASSERT_GT(rows.size(), 3U);
    std::vector<int> shown;
    // Starts above any score so that the first row passes; after that no score may be higher than
    // the one before it.
    double last = 1e9;
    for (const FrameModel* row : rows) {
        const CombinedFigures* f = CombinedOf(FindEval(combined, row->fields.StudentId));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(HasCombinedScore(shape, f->CombScore));
        EXPECT_LE(f->CombScore[index], last);
        last = f->CombScore[index];
        EXPECT_EQ(row->request.StudentSel, row->fields.StudentId);
        EXPECT_EQ(row->request.Kind, 20);
        shown.push_back(row->fields.StudentId);
    }
    // The listed students are exactly those with a row, in list order.
    std::vector<int> listed;
    for (const ReportId& id : *page.listed) listed.push_back(id.id);
    // Compared without regard to order, since the rows are sorted by score. Multisets still notice
    // a student who appears twice on one side.
    EXPECT_EQ(std::multiset<int>(listed.begin(), listed.end()), std::multiset<int>(shown.begin(), shown.end()));
    // Counts the students with a combined score straight from the evaluation, so that a student
    // missing from both the rows and the list would still be noticed.
    int evals = 0, withScore = 0;
    for (const Eval* e = combined->evals.head; e != nullptr; e = e->next, ++evals) {
        const CombinedFigures* f = CombinedOf(e);
        withScore += f != nullptr && HasCombinedScore(shape, f->CombScore) ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(listed.size()), withScore);
    // After the list: one title block and one card per listed student.
    const auto cards =
        OfClass(page.frames, c.tytAyt ? "TShowResultsSectionedCombinedTYTAYTFrm" : "TShowResultsSectionedCombinedFrm");
    ASSERT_EQ(cards.size(), listed.size());
    // The cards follow the order of the listed ids, not the order of the rows.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->fields.StudentId, listed[i]);
        EXPECT_EQ(cards[i]->objectName, "SComb_1_" + std::to_string(listed[i]));
    }
    const FrameModel* firstCard = cards.front();
    // The card pointer leads into the page's own frame vector, so the element before it is the
    // title block placed ahead of that card.
    const FrameModel& title = *(firstCard - 1);
    EXPECT_EQ(title.className, "TStReportsHdrFrm");
    EXPECT_EQ(title.item("StudentSet")->caption, u"-");
    EXPECT_EQ(title.item("ExamName")->caption, state.CombinedTitle);
    // Frames stand one under the other.
    for (std::size_t i = 1; i < page.frames.size(); ++i)
        EXPECT_EQ(page.frames[i].y, page.frames[i - 1].y + page.frames[i - 1].h) << i;
}

// Types 0, 5 and 11 take the first, an inner and the last of the twelve YGS/LYS scores; 0 and 3
// are the two ends of the four TYT/AYT ones.
INSTANTIATE_TEST_SUITE_P(Types, CombinedStack,
                         ::testing::Values(StackCase{false, 0}, StackCase{false, 5}, StackCase{false, 11},
                                           StackCase{true, 0}, StackCase{true, 3}));

// With a school and a class given, the overall average is left out and two average rows remain,
// the school's and then the class's. The listed students and the score rows must all belong to the
// class.
TEST_F(CombinedFixture, ASchoolAndClassFilterTheGroupsAndTheStudents)
{
    chooseAll();
    // The second class is used, so a report that simply took the first one would not pass.
    const Class* cls = Lists().Classes.head->next;
    CombinedInputs in = inputs();
    in.school = FindSchool(Lists(), cls->ScID);
    in.cls = cls;
    ReportRequest r{};
    r.Kind = 18;
    const CombinedPage page = BuildCombinedReport(in, false, ygs, r, 0, state);
    const auto averages = OfClass(page.frames, "TCombinedYGSLYSAvrgFrame");
    ASSERT_EQ(averages.size(), 2U);
    EXPECT_EQ(averages[0]->fields.ItemType, 1);
    EXPECT_EQ(averages[0]->fields.ItemExtra, cls->ScID);
    EXPECT_EQ(averages[1]->fields.ItemId, cls->CID);
    ASSERT_FALSE(page.listed->empty());
    for (const ReportId& id : *page.listed) EXPECT_EQ(FindStudent(Lists(), id.id)->CID, cls->CID);
    for (const FrameModel* row : OfClass(page.frames, "TCombinedYGSLYSFrame"))
        EXPECT_EQ(FindStudent(Lists(), row->fields.StudentId)->CID, cls->CID);
}

// TYT/AYT has four types, so 9 matches none of them. No sorting takes place and the selector shows
// no entry.
TEST_F(CombinedFixture, ATypeOutsideTheRangeKeepsListOrder)
{
    chooseAll();
    ReportRequest r{};
    r.Kind = 26;
    r.CombinedScoreType = 9;
    const CombinedPage page = BuildCombinedReport(inputs(), true, ygs, r, 0, state);
    std::vector<int> order;
    for (const FrameModel* row : OfClass(page.frames, "TCombinedTYTAYTFrame")) order.push_back(row->fields.StudentId);
    // The expected order comes from the evaluation list, reduced to the students who have a row.
    std::vector<int> listOrder;
    for (const Eval* e = state.CombinedInstance->evals.head; e != nullptr; e = e->next)
        if (std::find(order.begin(), order.end(), e->SID) != order.end()) listOrder.push_back(e->SID);
    EXPECT_EQ(order, listOrder);
    EXPECT_EQ(page.frames[1].items[1].itemIndex, -1);
}

// An exam without answer keys is passed as the first exam. The list part is skipped, but the
// selected student still gets a title block and a card, because the component exams come from the
// choices made by chooseAll.
TEST_F(CombinedFixture, WithoutAnswerKeysNoListButTheCardsStillRun)
{
    chooseAll();
    Exam* keyless = NewExam();
    ReportRequest r{};
    r.Kind = 18;
    r.StudentSel = Lists().Students.head->SID;
    const CombinedPage page = BuildCombinedReport(inputs(), false, keyless, r, 0, state);
    // The exam was never added to a list, so it is freed here by hand; the checks that follow read
    // only the built page.
    FreeExam(keyless);
    ASSERT_TRUE(page.listed);
    EXPECT_TRUE(page.listed->empty());
    ASSERT_EQ(page.frames.size(), 2U);
    EXPECT_EQ(page.frames[0].className, "TStReportsHdrFrm");
    EXPECT_EQ(page.frames[1].className, "TShowResultsSectionedCombinedFrm");
}

TEST_F(CombinedFixture, RowCellsShowScoresRanksAndDashes)
{
    chooseAll();
    ReportRequest r{};
    r.Kind = 18;
    BuildCombinedReport(inputs(), false, ygs, r, 0, state);
    const ExamInstance* combined = state.CombinedInstance;
    // A score of exactly 0 shows dashes.
    state.CombinedInstance->evals.head->sections.head->combined->CombScore[3] = 0;
    // The same rows are built for two user types, because the type decides whether the overall
    // rank is shown.
    for (int userType : {0, 8}) {
        int dashes = 0, scores = 0;
        for (const Eval* e = combined->evals.head; e != nullptr; e = e->next) {
            const Student* st = FindStudent(Lists(), e->SID);
            const FrameModel row = FillCombinedRowFrame(false, Lists(), *st, e, colours::kWhite, {}, 0, 0, userType);
            const GridModel& g = *row.grid("ScoresGrid");
            const CombinedFigures* f = CombinedOf(e);
            ASSERT_NE(f, nullptr);
            // Columns 0 to 11 are the YGS/LYS scores. Row 0 of the grid holds the score and row 1
            // the ranks; without a score both cells hold a dash.
            for (int c = 0; c < 12; ++c) {
                if (f->CombScore[c] <= 0) {
                    EXPECT_EQ(g.text(c, 0), u"-");
                    EXPECT_EQ(g.text(c, 1), u"-");
                    ++dashes;
                    continue;
                }
                ++scores;
                // The tolerance is half of the third decimal, the most that rounding to three
                // places can change.
                EXPECT_NEAR(ParseNumber(g.text(c, 0)), f->CombScore[c], 0.0005);
                // Three decimals are shown, so 87.125 takes six characters and 312.500 takes
                // seven.
                EXPECT_EQ(g.text(c, 0).size(), f->CombScore[c] < 100 ? 6U : 7U);
                // Class and school rank joined by a dash, as in 3-12; user type 8 also gets the
                // overall rank, as in 3-12-40.
                std::string ranks = std::to_string(f->CombClassOrder[c]) + "-" + std::to_string(f->CombSchoolOrder[c]);
                if (userType == 8) {
                    ranks += '-';
                    ranks += std::to_string(f->CombGeneralOrder[c]);
                }
                EXPECT_EQ(Utf16ToUtf8(g.text(c, 1)), ranks);
            }
        }
        // Both counters must have moved, otherwise one branch of the loop was never tested.
        EXPECT_GT(scores, 0);
        EXPECT_GT(dashes, 0);
    }
}

// Each class row is compared with its school: an average below the school's is red, and the ranks
// are shown out of the number of classes that took part.
TEST_F(CombinedFixture, AveragesRowsMarkAndRankAgainstTheirParent)
{
    PageSerials serials;
    chooseAll();
    ReportRequest r{};
    r.Kind = 18;
    BuildCombinedReport(inputs(), false, ygs, r, 0, state);
    const ExamInstance* combined = state.CombinedInstance;
    const EvalGeneral* general = FindEvalGeneral(combined, 1, 0);
    ASSERT_NE(general, nullptr);
    int reds = 0;
    for (int userType : {0, 8})
        for (const Class* cls = Lists().Classes.head; cls != nullptr; cls = cls->next) {
            const EvalClass* own = FindEvalClass(combined, cls->CID, 0);
            const EvalSchool* school = FindEvalSchool(combined, cls->ScID, 0);
            // A class without a record in the combined evaluation has no averages to compare and
            // is passed over.
            if (own == nullptr || school == nullptr) continue;
            const FrameModel row =
                FillCombinedAvrgFrame(serials, false, combined, nullptr, cls, colours::kWhite, 0, 0, userType);
            EXPECT_EQ(row.item("Participants")->caption, Utf8ToUtf16(std::to_string(own->TotalParts)));
            for (int c = 0; c < 12; ++c) {
                const std::string name = Utf16ToUtf8(CombinedTypeNames(false)[static_cast<std::size_t>(c)]);
                std::string item = name;
                // The frame's items are named after the score types with underscores for the
                // dashes, so a type A-1 would have the items A_1_Text and A_1_Order.
                std::replace(item.begin(), item.end(), '-', '_');
                const FrameItem* text = row.item(item + "_Text");
                const FrameItem* rank = row.item(item + "_Order");
                const double mine = own->combined->CombAvr[c], parent = school->combined->CombAvr[c];
                EXPECT_EQ(text->color == colours::kRed, mine < parent) << name;
                reds += mine < parent ? 1 : 0;
                // An average of zero or less leaves both the figure and the rank blank; the dash
                // of the student rows is not used here.
                if (mine <= 0) {
                    EXPECT_TRUE(text->caption.empty());
                    EXPECT_TRUE(rank->caption.empty());
                    continue;
                }
                EXPECT_NEAR(ParseNumber(text->caption), mine, 0.0005);
                // User type 8 sees the rank in the school and overall without spaces, as in
                // 2/5-7/20. Other users see the school rank alone, as in 2 / 5.
                const std::string expect = userType == 8 ? std::to_string(own->combined->CombSchoolOrder[c]) + "/" +
                                                               std::to_string(school->TotalClassParts) + "-" +
                                                               std::to_string(own->combined->CombGeneralOrder[c]) +
                                                               "/" + std::to_string(general->TotalClassParts)
                                                         : std::to_string(own->combined->CombSchoolOrder[c]) + " / " +
                                                               std::to_string(school->TotalClassParts);
                EXPECT_EQ(Utf16ToUtf8(rank->caption), expect);
            }
        }
    EXPECT_GT(reds, 0);
    // The overall row is never red and shows no ranks.
    const FrameModel all =
        FillCombinedAvrgFrame(serials, false, combined, nullptr, nullptr, colours::kBtnFace, 0, 0, 8);
    EXPECT_EQ(all.item("ItemNameTxt")->caption, Marker("NoForm", "MiscItems", 26));
    for (const FrameItem& i : all.items) {
        EXPECT_NE(i.color, colours::kRed) << i.name;
        if (i.name.ends_with("_Order")) {
            EXPECT_TRUE(i.caption.empty()) << i.name;
        }
    }
}

// Checks the TYT/AYT card against the student, class, school and overall figures, and then the
// rows for the single exams. A value is red when it is lower than the one at the next level up.
TEST_F(CombinedFixture, CardCellsDashesAndRedMarks)
{
    chooseAll();
    ReportRequest r{};
    r.Kind = 26;
    BuildCombinedReport(inputs(), true, ygs, r, 0, state);
    const ExamInstance* combined = state.CombinedInstance;
    // Index 13 belongs to grid column 2, since column c reads index 11 + c. It is cleared after
    // the build so that at least one card has a missing score.
    state.CombinedInstance->evals.head->sections.head->combined->CombScore[13] = 0;
    int dashes = 0, filled = 0;
    for (const Eval* e = combined->evals.head; e != nullptr; e = e->next) {
        const Student& st = *FindStudent(Lists(), e->SID);
        // The last argument pairs the user type with the switch for the ranks: type 0 with ranks
        // here, type 8 without them at the end of the test.
        const FrameModel card = FillCombinedCard(true, Lists(), 0, 0, e, st, combined, state.AytExamChoice, {0, 1});
        const GridModel& g = *card.grid("ItemBreakDownGrid");
        const GridModel& ranks = *card.grid("SuccessOrderGrid");
        EXPECT_EQ(g.rowCount(), 4);
        EXPECT_EQ(ranks.rowCount(), 3);
        const CombinedFigures* f = CombinedOf(e);
        const auto& cls = FindEvalClass(combined, st.CID, 0)->combined->CombAvr;
        const auto& school = FindEvalSchool(combined, st.ScID, 0)->combined->CombAvr;
        const auto& general = FindEvalGeneral(combined, 1, 0)->combined->CombAvr;
        // The four TYT/AYT scores come after the twelve YGS/LYS ones in the shared arrays, so
        // columns 1 to 4 read indexes 12 to 15.
        for (int c = 1; c <= 4; ++c) {
            const int i = 11 + c;
            EXPECT_EQ(g.text(c, 0), Marker("ShowResultsSectionedCombinedTYTAYTFrm", "ListColumn", 3 + c));
            // Without a score the student's own cell shows a dash, while the class average below
            // it and the rank stay empty.
            if (f->CombScore[i] <= 0) {
                ++dashes;
                EXPECT_EQ(g.text(c, 1), u"-");
                EXPECT_TRUE(g.text(c, 2).empty());
                EXPECT_TRUE(ranks.text(c, 1).empty());
                continue;
            }
            ++filled;
            EXPECT_NEAR(ParseNumber(g.text(c, 1)), f->CombScore[i], 0.0005);
            // The student is measured against the class average, and in the next line the class
            // against the school.
            EXPECT_EQ(g.colorOf(c, 1) == colours::kRed, f->CombScore[i] < cls[i]);
            EXPECT_EQ(g.colorOf(c, 2) == colours::kRed, cls[i] < school[i]);
            // The school is compared with the overall average the user does not see.
            EXPECT_EQ(g.colorOf(c, 3) == colours::kRed, school[i] < general[i]);
            EXPECT_EQ(Utf16ToUtf8(ranks.text(c, 1)), std::to_string(f->CombClassOrder[i]));
        }
        // The component exams' rows: right, wrong, empty and net of each sitting.
        const GridModel& history = *card.grid("ExamHistoryGrid");
        // Rows 1 to 3 stand for evaluation kinds 9, 10 and 11, which are also the slots of the
        // choice table. A student who has no sheet in one of the exams is skipped for that row.
        for (int row = 1; row <= 3; ++row) {
            const Exam* exam = FindExam(Lists(), state.AytExamChoice.get(8 + row));
            const Eval* sheet = FindEval(exam->instances.head, st.SID);
            if (sheet == nullptr) continue;
            const EvalSect* whole = sheet->sections.head;
            EXPECT_EQ(Utf16ToUtf8(history.text(1, row)), std::to_string(whole->Correct));
            // The net is shown with two decimals, so the tolerance is half of the second one.
            EXPECT_NEAR(ParseNumber(history.text(4, row)), whole->Net, 0.005);
        }
    }
    EXPECT_GT(filled, 0);
    EXPECT_GT(dashes, 0);
    // Ranks hidden: the grid and its label go, the card keeps its height.
    const Eval* e = combined->evals.head;
    const FrameModel hidden =
        FillCombinedCard(true, Lists(), 0, 0, e, *FindStudent(Lists(), e->SID), combined, state.AytExamChoice, {8, 0});
    EXPECT_FALSE(hidden.grid("SuccessOrderGrid")->visible);
    EXPECT_FALSE(hidden.item("Label3")->visible);
    EXPECT_EQ(hidden.h, CombinedCardHeight(true));
    // One row more than the four seen by user type 0, because type 8 also gets the overall
    // average.
    EXPECT_EQ(hidden.grid("ItemBreakDownGrid")->rowCount(), 5);
}

// The student selector decides whose cards are built: a positive id gives that one student, 0 the
// listed students and -1 the ticked ones.
TEST_F(CombinedFixture, CardReportFollowsTheSelectorAndSkipsUnknownIds)
{
    chooseAll();
    ReportRequest r{};
    r.Kind = 18;
    const CombinedPage built = BuildCombinedReport(inputs(), false, ygs, r, 0, state);
    // The id -5 belongs to no student and stands first, so a failure to skip it would shift the
    // cards that follow.
    const std::vector<ReportId> listed = {{-5, 0, 0}, (*built.listed)[0], (*built.listed)[1]};
    const std::vector<ReportId> ticked = {(*built.listed)[2]};
    struct Case {
        int selector;
        std::vector<int> students;
    };
    const Case cases[] = {{listed[2].id, {listed[2].id}}, {0, {listed[1].id, listed[2].id}}, {-1, {ticked[0].id}}};
    for (const Case& c : cases) {
        ReportRequest card{};
        card.Kind = 20;
        card.StudentSel = c.selector;
        std::vector<FrameModel> frames;
        const int bottom = BuildCombinedCardReport(inputs(), card, false, 10, state, listed, ticked, frames);
        // Each student takes two frames, a title block and then the card, so the card of student i
        // is at index 2 * i + 1.
        ASSERT_EQ(frames.size(), 2 * c.students.size());
        for (std::size_t i = 0; i < c.students.size(); ++i)
            EXPECT_EQ(frames[2 * i + 1].fields.StudentId, c.students[i]);
        EXPECT_EQ(frames.front().y, 10);
        // The frames start at the given top of 10, and the returned value is the lower edge of the
        // last one, where further frames could follow.
        EXPECT_EQ(bottom, frames.back().y + frames.back().h);
    }
    // Without a combined instance nothing is shown.
    CombinedState empty;
    std::vector<FrameModel> none;
    ReportRequest card{};
    // With an empty state the given top of 3 comes back unchanged.
    EXPECT_EQ(BuildCombinedCardReport(inputs(), card, false, 3, empty, listed, ticked, none), 3);
    EXPECT_TRUE(none.empty());
}

// A click turns the row's stored request into a new one. The exam and student are carried over
// from the template, and the clicked item decides the kind and the selections.
TEST(CombinedDrillDown, ClicksOpenCardsListsAndTheChosenType)
{
    ReportRequest templ{};
    templ.Kind = 20;
    templ.StudentSel = 44;
    templ.ExamID = 3;
    templ.ScoreType = 2;
    templ.CombinedScoreType = 1;
    Student st{};
    st.SID = 44;
    st.CID = 7;
    st.ScID = 9;
    // A row can be filled without an evaluation; the ids needed for the clicks come from the
    // student and the template.
    FrameModel row = FillCombinedRowFrame(true, Lists(), st, nullptr, colours::kWhite, templ, 0, 0, 0);
    row.fields.ItemId = 7;
    struct Case {
        const char* item;
        int kind, classSel, schoolSel;
    };
    // Name and number open the student's card, the class opens kind 4 and the school kind 11. The
    // school's request keeps the class id 7 beside the school id 9.
    for (const Case& c : {Case{"StudentNameText", 20, 0, 0}, Case{"StNoText", 20, 0, 0}, Case{"ClassNameText", 4, 7, 9},
                          Case{"SchoolNameText", 11, 7, 9}}) {
        ReportRequest out{};
        ASSERT_TRUE(CombinedDrillDown(row, c.item, out)) << c.item;
        EXPECT_EQ(out.Kind, c.kind);
        EXPECT_EQ(out.ExamID, 3);
        EXPECT_EQ(out.StudentSel, 44);
        if (c.kind != 20) {
            EXPECT_EQ(out.ClassSel, c.classSel);
            EXPECT_EQ(out.SchoolSel, c.schoolSel);
        } else {
            EXPECT_EQ(out.CombinedScoreType, 1);
        }
    }
    // In the footer the selector's index becomes the combined score type, here 7 in place of the
    // template's 1, while the plain score type stays 2. The label beside it opens nothing.
    FrameModel footer = FillCombinedFooterFrame(false, colours::kInfoBk, templ, 0, 0, 0, 18);
    footer.item("LYSScoreType")->itemIndex = 7;
    ReportRequest out{};
    ASSERT_TRUE(CombinedDrillDown(footer, "LYSScoreType", out));
    EXPECT_EQ(out.Kind, 18);
    EXPECT_EQ(out.CombinedScoreType, 7);
    EXPECT_EQ(out.ScoreType, 2);
    EXPECT_FALSE(CombinedDrillDown(footer, "SelectScoreTypeLbl", out));
}

// Tests the flag and the painted result together, since the flag alone would not show that the
// painter obeys it.
TEST(CombinedRowGrid, OnlyTheTytAytTwinDrawsCellLines)
{
    test::QtApp app;
    Student st{};
    st.SID = 44;
    for (const bool tytAyt : {false, true}) {
        SCOPED_TRACE(tytAyt ? "TYT/AYT" : "YGS/LYS");
        // No evaluation is passed, so the cells are empty and no text can cover the pixels probed
        // below.
        const FrameModel row = FillCombinedRowFrame(tytAyt, Lists(), st, nullptr, colours::kWhite, {}, 0, 0, 8);
        ASSERT_EQ(row.grids.size(), 1U);
        const GridModel& g = row.grids.front();
        EXPECT_EQ(g.cellLines, tytAyt);
        const QImage image = FrameImage(row);
        // The empty grid's first column: its right edge and its inside.
        const QPoint edge(g.x + g.colWidths[0] - 1, g.y + 8);
        // The middle of the cell must never have the line colour, which shows that a match at the
        // edge comes from a line and not from the background.
        const QPoint inside(g.x + g.colWidths[0] / 2, g.y + 8);
        const QColor line(210, 210, 210);
        EXPECT_EQ(image.pixelColor(edge) == line, tytAyt);
        EXPECT_NE(image.pixelColor(inside), line);
    }
    // Every other grid keeps its lines unless its frame turns them off.
    EXPECT_TRUE(GridModel{}.cellLines);
}

// Each family has its own table of titles: kind 26 is outside the YGS/LYS one and kind 18 outside
// the TYT/AYT one, and both then keep the title of the form. Kind 21 is in both and gives the same
// entry.
TEST(CombinedTitleBlocks, KindsOutsideTheirTableKeepTheFormTitle)
{
    // The marker texts go into shared tables, so they are installed for this test and cleared at
    // its end to keep them out of other tests.
    InstallCombinedMarkerTexts();
    struct Case {
        bool tytAyt;
        int kind;
        int entry; // -1: the form's title
    };
    for (const Case& c : {Case{false, 18, 30}, Case{false, 21, 34}, Case{false, 26, -1}, Case{true, 26, 46},
                          Case{true, 21, 34}, Case{true, 18, -1}}) {
        ReportHeaderInfo info;
        info.kind = c.kind;
        info.nameNumber = 4;
        const FrameModel f = FillCombinedReportsHdrFrm(c.tytAyt, info, 0, 0, 12);
        const std::u16string expect = c.entry < 0 ? u"Madde Analizi" : Marker("NoForm", "ReportItems", c.entry);
        EXPECT_EQ(f.item("Header")->caption, expect) << c.kind;
        // The object name joins the kind and the running number, as in H_18_4.
        EXPECT_EQ(f.objectName, "H_" + std::to_string(c.kind) + "_4");
        EXPECT_EQ(f.fields.ColumnCount, 12);
    }
    ClearTextTables();
}

} // namespace
} // namespace zembrik
