// The small frames' models: catalogue rows, select pages, title blocks, text
// lines and the language hook, on generated data and marker texts.

#include "app/support/report_fixture.h"

#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"
#include "report_model/select_pages.h"

#include "model/language_file.h"
#include "model/text_helpers.h"
#include "model/ui_text_format.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <set>

namespace zembrik {
namespace {

// Bytes 0, 1, 2 and 8 give 27 plus the byte, and -1 gives 26 the same way. From 9 on the entries
// are no longer consecutive: 37, 40 and 42, and both 12 and 20 end at 43.
TEST(ScoreTypeLine, FollowsTheEvaluationByte)
{
    const std::pair<int, int> cases[] = {{0, 27},  {1, 28},  {2, 29},  {8, 35},  {9, 37},
                                         {10, 40}, {11, 42}, {12, 43}, {20, 43}, {-1, 26}};
    for (auto [evaluation, entry] : cases) EXPECT_EQ(ScoreTypeEntry(evaluation), entry) << evaluation;
}

// Installs marker texts in place of a language file, so a caption tells which form, object and
// number it was read from. The tables are global and are cleared after each test, so that the next
// one does not read them.
struct FramesFixture : ::testing::Test {
    std::shared_ptr<TextTableSet> texts;
    void SetUp() override { texts = InstallMarkerTexts(); }
    void TearDown() override { ClearTextTables(); }
};

// One exam serves all the kinds, so the score type text is the same throughout (byte 2, entry 29)
// and only its visibility changes with the kind.
TEST_F(FramesFixture, ReportHeaderTitlesByKindAndScoreTypeOfTheCurrentExam)
{
    Exam current;
    current.Evaluation = 2;
    struct Case {
        int kind;
        int title; // -1: the caption stays
        bool scoreType;
    };
    // Each row gives the kind, the number of its title and whether the score type line shows. The
    // numbers do not follow from the kind by a formula, so a new kind needs a row of its own.
    const Case cases[] = {{1, 0, false},  {2, 2, false},   {3, 8, true},    {4, 10, true},   {5, 14, false},
                          {6, 4, true},   {10, 16, false}, {11, 12, true},  {14, 24, true},  {16, 26, false},
                          {19, 32, true}, {22, 38, false}, {23, 40, false}, {24, 42, false}, {7, -1, true}};
    for (const Case& c : cases) {
        // The id and the kind together make the object name: id 37 and kind 4 give H_4_37.
        ReportHeaderInfo info{37, c.kind, u"Sınav", u"Okul / 10A", u"Ayşe Kaya", u"01.02.2024"};
        const FrameModel f = FillReportsHdrFrm(info, 0, 50, {3, &current});
        const FrameItem* header = f.item("Header");
        if (c.title >= 0)
            EXPECT_EQ(header->caption, Marker("NoForm", "ReportItems", c.title)) << c.kind;
        else
            EXPECT_EQ(header->caption, u"Madde Analizi") << c.kind;
        EXPECT_EQ(f.item("ScoreTypeText")->visible, c.scoreType) << c.kind;
        // Checked for the hidden lines too: the text is filled in whatever the kind, and only the
        // visible flag differs.
        EXPECT_EQ(f.item("ScoreTypeText")->caption, Marker("NoForm", "MiscItems", 29)) << c.kind;
        EXPECT_EQ(f.objectName, "H_" + std::to_string(c.kind) + "_37");
        EXPECT_EQ(f.fields.Kind, c.kind);
        EXPECT_EQ(f.y, 50);
        EXPECT_EQ(f.h, 139);
    }
    ReportHeaderInfo info{1, 4, u"Uzun bir sınav adı", u"-", u"-", u"-"};
    // Kind 4 shows the line in the table above, so here it is the missing exam alone that hides
    // it.
    const FrameModel none = FillReportsHdrFrm(info, 0, 0, {0, nullptr});
    EXPECT_FALSE(none.item("ScoreTypeText")->visible);
    EXPECT_EQ(none.item("ExamName")->caption, u"Uzun bir sınav adı");
}

TEST_F(FramesFixture, StudentTitleBlockShowsTheStudentAndTheBooklet)
{
    Exam current;
    // Byte 12 leads to entry 43, the score type text expected below.
    current.Evaluation = 12;
    ReportTitleInfo info;
    info.id = 1042;
    info.examName = u"Rapor Denemesi";
    info.schoolClass = u"Merkez Lisesi / 10A";
    info.teacher = u"-";
    info.date = u"14.11.2023";
    info.studentName = u"Çağla Öztürk";
    info.studentNumber = u"0117";
    info.booklet = u'-';
    // The first argument is the top of the frame, which happens to equal its height of 143, so
    // this block sits directly below another of its size.
    const FrameModel f = FillStReportsHdrFrm(143, 0, info, {0, &current});
    EXPECT_EQ(f.objectName, "H_3_1042");
    EXPECT_EQ(f.fields.TitleId, 1042);
    // The student block takes no kind as an argument: its title and its object name are those of
    // kind 3.
    EXPECT_EQ(f.item("Header")->caption, Marker("NoForm", "ReportItems", 8));
    EXPECT_EQ(f.item("ScoreTypeText")->caption, Marker("NoForm", "MiscItems", 43));
    EXPECT_EQ(f.item("StudentName")->caption, u"Çağla Öztürk / 0117");
    EXPECT_EQ(f.item("StudentSet")->caption, u"-");
    EXPECT_EQ(f.item("SchoolClassName")->caption, u"Merkez Lisesi / 10A");
    EXPECT_EQ(f.h, 143);
    EXPECT_EQ(f.y, 143);
    // Without a current exam the line hides and the rest keeps its place.
    const FrameModel hidden = FillStReportsHdrFrm(0, 0, info, {0, nullptr});
    EXPECT_FALSE(hidden.item("ScoreTypeText")->visible);
    EXPECT_EQ(hidden.item("StudentName")->y, f.item("StudentName")->y);
}

// Checks the order of precedence: a link is drawn bold, italic and navy whatever its own settings
// say; otherwise the line's bold flag and colour are used as given.
TEST(TextItemRow, LinkBoldAndColourRules)
{
    ReportRequest r{};
    struct Case {
        const char* name;
        int bold, link;
        FrameColor colour;
        bool shownBold, italic;
        FrameColor shown;
    };
    const Case cases[] = {
        {"link wins over bold and colour", 1, 1, colours::kRed, true, true, colours::kNavy},
        {"red plain line", 0, 0, colours::kRed, false, false, colours::kRed},
        {"bold line", 1, 0, colours::kBlack, true, false, colours::kBlack},
    };
    for (const Case& c : cases) {
        // The size is given in points and the font holds pixels at 96 to the inch: 12 * 96 / 72 =
        // 16. The long text checks that the frame stays 900 wide although the item sizes itself.
        TextItem line{7, c.bold, c.colour, 12, c.link, 1001, u"0117 Çağla Öztürk ve çok uzun bir satır metni"};
        const FrameModel f = FillTextItemFrm(22, 0, r, line);
        const FrameItem* t = f.item("FrameText");
        EXPECT_EQ(f.objectName, "T_7") << c.name;
        EXPECT_EQ(t->font.bold, c.shownBold) << c.name;
        EXPECT_EQ(t->font.italic, c.italic) << c.name;
        EXPECT_EQ(t->color, c.shown) << c.name;
        EXPECT_EQ(t->link, c.link != 0) << c.name;
        EXPECT_EQ(f.fields.IsLink, c.link) << c.name;
        EXPECT_EQ(t->font.pixelSize, 16) << c.name; // 12 points
        EXPECT_TRUE(t->autoSize) << c.name;
        EXPECT_EQ(f.w, 900) << c.name;
    }
}

TEST(FrameTexts, TablesApplyByTypeInOrderAndOnlyToTheirForm)
{
    // Each object tests one rule: a repeated item, a type that does not match the item's, two
    // captions for two kinds of user, a name the frame does not have, and a table that belongs to
    // another form.
    const std::string xml = R"(<Zembrik><Language>
<Form><Encoding>utf-8</Encoding><Name>ReportsHdrFrm</Name><Caption/>
 <Object><Name>staticText1</Name><Type>TStaticText</Type><Hint>ipucu</Hint><Caption>Birinci</Caption></Object>
 <Object><Name>StaticText1</Name><Type>TStaticText</Type><Caption>İkinci</Caption></Object>
 <Object><Name>StaticText2</Name><Type>TLabel</Type><Caption>Yanlış tür</Caption></Object>
 <Object><Name>StaticText3</Name><Type>TStaticText</Type><Caption>Yönetici</Caption><Caption>Öğretmen</Caption></Object>
 <Object><Name>NoSuchItem</Name><Type>TStaticText</Type><Caption>Hiçbiri</Caption></Object>
</Form>
<Form><Encoding>utf-8</Encoding><Name>SomeOtherFrame</Name><Caption/>
 <Object><Name>StaticText4</Name><Type>TStaticText</Type><Caption>Başka</Caption></Object>
</Form></Language></Zembrik>)";
    auto set = TextsFromXml(xml);
    ASSERT_TRUE(set);
    // User 8 gets the first caption of an object and user 3 the second. An object with one caption
    // shows it to both.
    for (int userType : {8, 3}) {
        // A new frame for each user, because the texts are written into the frame and would carry
        // over to the next round.
        FrameModel f = FillReportsHdrFrm({}, 0, 0, {userType, nullptr});
        ApplyFrameTexts(f, *set, "ReportsHdrFrm", userType);
        EXPECT_EQ(f.item("StaticText1")->caption, u"İkinci"); // the later table wins
        // The table calls this item a label while it is a static text, so the designed caption
        // stays.
        EXPECT_EQ(f.item("StaticText2")->caption, u"Okul/Şube");
        EXPECT_EQ(f.item("StaticText3")->caption, userType == 8 ? u"Yönetici" : u"Öğretmen");
        EXPECT_EQ(f.item("StaticText4")->caption, u"Öğretmen");
    }
    FrameModel f = FillReportsHdrFrm({}, 0, 0, {});
    // The name differs only in its first letter, and that is enough for no table to apply.
    ApplyFrameTexts(f, *set, "reportsHdrFrm", 8); // form names compare exactly
    EXPECT_EQ(f.item("StaticText1")->caption, u"Sınav");
}

// Adds generated schools, students and an evaluated exam to the marker texts. The data is built
// after the texts and freed before them, the reverse of the setup.
struct PagesFixture : FramesFixture {
    ReportData data;
    void SetUp() override
    {
        FramesFixture::SetUp();
        data = GenerateReportData();
        // A fatal failure during setup keeps the test body from running, so the tests can use the
        // exam without checking it again.
        ASSERT_NE(data.reportExam, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        FramesFixture::TearDown();
    }
    // The default, 3, is an ordinary user; 8 is the one who gets the additional catalogue rows and
    // captions.
    PageSelections selections(int userType = 3)
    {
        PageSelections s;
        s.context = {userType, data.reportExam};
        s.exam = data.reportExam;
        s.instance = data.instance;
        return s;
    }
    // The ids keep the order of the school list, which decides the order of the rows on the select
    // pages.
    std::vector<int> allSchools() const
    {
        std::vector<int> ids;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
        return ids;
    }
};

// Compares the rows' names, built from kind and sub-kind, for three callers: an ordinary user with
// one school, user 8 with one, and an ordinary user with two.
TEST_F(PagesFixture, CatalogueRowsByUserAndSchoolCount)
{
    struct Case {
        int userType, schools;
        std::vector<std::string> names;
    };
    // The name runs both numbers together: R_93 is kind 9 with sub-kind 3, the select page for
    // report 3, while R_66 opens report 6 directly.
    const std::vector<std::string> one = {"R_11",   "R_92", "R_66",  "R_97",  "R_921",  "R_93",   "R_94",   "R_1616",
                                          "R_1111", "R_95", "R_910", "R_922", "R_1212", "R_1718", "R_2726", "R_2525"};
    std::vector<std::string> admin = one;
    // The two additional rows go in front of R_1718, which stands at index 13.
    admin.insert(admin.begin() + 13, {"R_1414", "R_1515"});
    std::vector<std::string> many = one;
    // With more than one school the four school reports first ask which school. Their names repeat
    // one number, so the second half is kept behind a 9: R_1616 has six characters, substr(4)
    // gives 16, and the name becomes R_916.
    for (auto& n : many)
        if (n == "R_1616" || n == "R_1111" || n == "R_1212" || n == "R_2525") n = "R_9" + n.substr(n.size() / 2 + 1);
    const Case cases[] = {{3, 1, one}, {8, 1, admin}, {3, 2, many}};
    for (const Case& c : cases) {
        const std::vector<FrameModel> rows = BuildReportCatalogue(selections(c.userType), c.schools);
        std::vector<std::string> names;
        // The first row starts 10 pixels down, and each following row starts where the previous
        // one ends.
        int top = 10;
        for (const FrameModel& r : rows) {
            names.push_back(r.objectName);
            EXPECT_EQ(r.y, top);
            top += r.h;
        }
        EXPECT_EQ(names, c.names) << c.userType << " " << c.schools;
    }
    // Titles and explanations by the row's index, buttons by the table.
    const std::vector<FrameModel> rows = BuildReportCatalogue(selections(), 2);
    // Row 5 is R_93. Its title is entry 8 and its explanation entry 9: explanations take the odd
    // number after their title.
    const FrameModel& card = rows[5];
    EXPECT_EQ(card.item("ReportNameText")->caption, Marker("NoForm", "ReportItems", 8));
    EXPECT_EQ(card.item("ReportExpText")->caption, Marker("NoForm", "ReportItems", 9));
    EXPECT_TRUE(card.item("PDFButton")->visible);
    EXPECT_FALSE(card.item("ExcelButton")->visible);
    EXPECT_EQ(card.request.Kind, 9);
    EXPECT_EQ(card.request.SubKind, 3);
    EXPECT_EQ(card.request.ExamID, data.reportExam->EID);
    EXPECT_EQ(card.request.MyExamID, 0);
    // Row 8 is R_911 here, because two schools were passed; unlike the cards, this list has an
    // Excel button as well.
    const FrameModel& scores = rows[8];
    EXPECT_TRUE(scores.item("PDFButton")->visible);
    EXPECT_TRUE(scores.item("ExcelButton")->visible);
}

// The row is offered when the comparison has a tree to show, whether or not
// another page has made the exam's maps yet.
TEST_F(PagesFixture, ComparisonRowIsOfferedWhenBookletALinksSubsectionsOrTopics)
{
    // The first key is booklet A, and its two link fields alone decide whether the row is enabled.
    AnswerKey* a = data.reportExam->answerKeys.head;
    ASSERT_NE(a, nullptr);
    // Kept so that the shared exam can be given back as it was found.
    const auto ses = a->SEs, tes = a->TEs;
    struct Case {
        const char* name;
        int ses, tes;
        bool topicTreeKept, enabled;
    };
    const Case cases[] = {
        {"nothing linked", 0, 0, false, false},
        {"nothing linked, a topic tree kept", 0, 0, true, false},
        {"subsections linked, no map made yet", 1, 0, false, true},
        {"topics linked, no map made yet", 0, 1, false, true},
    };
    // Belongs to this test and is only lent to the exam, so the exam's pointer has to be cleared
    // before the test returns.
    ExamTreeMap map;
    for (const Case& c : cases) {
        a->SEs = static_cast<decltype(a->SEs)>(c.ses);
        a->TEs = static_cast<decltype(a->TEs)>(c.tes);
        data.reportExam->topicMap = c.topicTreeKept ? &map : nullptr;
        // Index 11 is R_922 in the one-school catalogue; the name is checked in case a row is put
        // in before it. The row is copied because the list it comes from ends with the statement.
        const FrameModel row = BuildReportCatalogue(selections(), 1)[11];
        ASSERT_EQ(row.objectName, "R_922");
        EXPECT_EQ(row.item("ReportNameText")->enabled, c.enabled) << c.name;
    }
    a->SEs = ses;
    a->TEs = tes;
    data.reportExam->topicMap = nullptr;
}

// Follows a select page from its inputs to the rows a user ticks. The frames come in a fixed
// order: the title, the row for all, the row for the ticked ones, then one row per student.
TEST_F(PagesFixture, StudentSelectPageListsStudentsWithSheetsAndItsSpecialRows)
{
    SelectPageInputs in;
    in.selections = selections();
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    in.population.schoolIds = allSchools();
    ReportRequest request{};
    request.Kind = 9;
    // Kind 9 asks for a select page and the sub-kind says for which report. In the rows' own
    // requests the sub-kind has become the kind, as checked below.
    request.SubKind = 3;
    request.PdfFlag = 1;
    const SelectPage page = BuildSelectPage(in, data.reportExam, data.instance, request);
    ASSERT_GE(page.frames.size(), 4u);
    EXPECT_EQ(page.frames[0].className, "TRootReportHeaderFrame");
    EXPECT_EQ(page.frames[0].item("ReportExpText")->caption, Marker("SelectItemReport", "ListColumn", 0));
    const FrameModel& all = page.frames[1];
    const FrameModel& ticked = page.frames[2];
    // The two special rows carry the selectors the reports understand: 0 for everyone and -1 for
    // the ticked ones. Their item ids, 0 and 9999, keep them apart from the students' rows.
    EXPECT_EQ(all.fields.ItemId, 0);
    EXPECT_FALSE(all.item("SelectedBox")->visible);
    EXPECT_EQ(all.request.StudentSel, 0);
    EXPECT_EQ(ticked.fields.ItemId, 9999);
    EXPECT_EQ(ticked.request.StudentSel, -1);
    EXPECT_EQ(ticked.request.ClassSel, -1);
    EXPECT_EQ(ticked.request.Session, -1);
    // The export flag of the page's request reaches every row.
    for (const FrameModel& f : page.frames)
        if (f.hasRequest) {
            EXPECT_EQ(f.request.PdfFlag, 1) << f.objectName;
        }

    // Independently: the students with a sheet in the exam's first instance
    // who take the exam, school by school, class by class, by number.
    std::vector<int> expected;
    // The two zeros restrict the collection to no single school or class, so it yields the full
    // list the page should show.
    PopulationInputs pop = in.population;
    for (int id : CollectReportStudentIds(pop, 0, 0)) expected.push_back(id);
    std::vector<int> listed;
    for (const ReportId& r : page.listed) listed.push_back(r.id);
    EXPECT_EQ(listed, expected);
    // The three further frames are the title and the two special rows, which puts the first
    // student at index 3.
    ASSERT_EQ(page.frames.size(), expected.size() + 3);
    const FrameModel& first = page.frames[3];
    const Student* st = FindStudent(Lists(), first.fields.ItemId);
    ASSERT_NE(st, nullptr);
    const School* sc = FindSchool(Lists(), st->ScID);
    const Class* cl = FindClass(Lists(), st->CID);
    // Numbers are padded to four digits, so 117 is shown as 0117. The buffer has room for seven
    // digits and the closing zero.
    char number[8];
    std::snprintf(number, sizeof number, "%04d", st->ZembrikID);
    EXPECT_EQ(first.item("ReportNameText")->caption, Utf8ToUtf16(number) + u" " + st->Name.str() + u" " +
                                                         st->Last.str() + u" (" + StripBracketPrefix(sc->Name.view()) +
                                                         u"-" + cl->ClassName.str() + u")");
    EXPECT_EQ(first.request.StudentSel, st->SID);
    EXPECT_EQ(first.request.Kind, 3);
    EXPECT_TRUE(first.item("SelectedBox")->visible);

    // Ticking three rows and unticking the second leaves two, in page order.
    std::vector<FrameModel> frames = page.frames;
    // Works on a copy of the frames, so the page stays as built. Needs at least three students, at
    // indexes 3 to 5.
    for (int i : {3, 4, 5}) frames[static_cast<std::size_t>(i)].item("SelectedBox")->checked = true;
    frames[4].item("SelectedBox")->checked = false;
    frames[1].item("SelectedBox")->checked = true; // hidden boxes never count
    // Holds pointers into the copied frames, so that list must not grow or shrink until the ticked
    // rows have been read.
    std::vector<const FrameModel*> view;
    view.reserve(frames.size());
    for (const FrameModel& f : frames) view.push_back(&f);
    const std::vector<ReportId> t = TickedRows(view);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].id, frames[3].fields.ItemId);
    EXPECT_EQ(t[1].id, frames[5].fields.ItemId);
}

TEST_F(PagesFixture, SelectPagesOfQuestionsClassesAndSchools)
{
    SelectPageInputs in;
    in.selections = selections();
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    in.population.schoolIds = allSchools();
    ReportRequest request{};
    request.Kind = 9;

    request.SubKind = 5;
    SelectPage questions = BuildSelectPage(in, data.reportExam, data.instance, request);
    // The number of questions comes from booklet A, the first key; the page has one row for each.
    const int total = data.reportExam->answerKeys.head->Len;
    ASSERT_EQ(static_cast<int>(questions.frames.size()), total + 2); // title, all row, no selected row
    // Two frames precede the questions, so index 2 + 30 is question 31. The caption also gives its
    // number within its test: the first test has 30 questions, so this is number 1 of the second.
    EXPECT_EQ(questions.frames[2 + 30].item("ReportNameText")->caption,
              u"31 (" + data.reportExam->sections.head->next->Name.str() + u" 1)");
    // The question's number travels in the Session field and counts from 1.
    EXPECT_EQ(questions.frames[2 + 30].request.Session, 31);
    EXPECT_FALSE(questions.frames[2].item("SelectedBox")->visible);

    request.SubKind = 2;
    SelectPage classes = BuildSelectPage(in, data.reportExam, data.instance, request);
    std::vector<std::u16string> names;
    // Skips the title and the two special rows, which the class page has and the question page has
    // only in part.
    for (std::size_t i = 3; i < classes.frames.size(); ++i)
        names.push_back(classes.frames[i].item("ReportNameText")->caption);
    // Only classes of the exam's grade with statistics; "10A" before "10B".
    ASSERT_FALSE(names.empty());
    for (const std::u16string& n : names) EXPECT_TRUE(n.starts_with(u"10")) << Utf16ToUtf8(n);
    EXPECT_TRUE(names[0].starts_with(u"10A ("));

    request.SubKind = 22;
    SelectPage mixed = BuildSelectPage(in, data.reportExam, data.instance, request);
    // A set, because only the kinds of rows matter here: ids of types 1 and 2 must both appear on
    // this page, so an id is not enough to tell what a row stands for.
    std::set<int> types;
    for (const ReportId& r : mixed.listed) types.insert(r.type);
    EXPECT_EQ(types, (std::set<int>{1, 2}));

    request.SubKind = 12;
    SelectPage schools = BuildSelectPage(in, data.reportExam, data.instance, request);
    // This page has neither an "all" row nor a "selected" row: just the title and one row per
    // school, without tick boxes.
    ASSERT_EQ(schools.frames.size(), 1u + Lists().Schools.count);
    EXPECT_EQ(schools.frames[1].item("ReportNameText")->caption,
              StripBracketPrefix(FindSchool(Lists(), schools.listed[0].id)->Name.view()));
    EXPECT_FALSE(schools.frames[1].item("SelectedBox")->visible);
}

// A later sitting chosen while the first was never evaluated: its classes,
// schools and date are listed, and a change of its sheets is evaluated first.
TEST_F(PagesFixture, SelectPagesReadTheChosenSittingAndEvaluateItWhenStale)
{
    ExamInstance* early = NewExamInstance();
    early->InstanceID = 777;
    early->ITS = u"early sitting";
    // The same students sat it; it was never evaluated.
    for (const Scan* s = data.instance->scans.head; s != nullptr; s = s->next) {
        // Only the student's id is copied. It makes the student a participant of the early
        // sitting, while no statistics exist there.
        Scan* copy = NewScan();
        copy->SID = s->SID;
        LinkAtTail(early->scans, copy);
    }
    // Placed at the head, so code that takes the exam's first sitting instead of the chosen one
    // would find no statistics and list nothing.
    LinkBefore(data.reportExam->instances, data.reportExam->instances.head, early);
    data.instance->ITS = u"chosen sitting";
    SelectPageInputs in;
    in.selections = selections();
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    in.population.schoolIds = allSchools();
    in.lists = &Lists();
    // The scoring context is needed because the page has to run the evaluation itself once the
    // sheets have changed.
    in.scoring = &data.context;
    in.examRowIds = {data.reportExam->EID};
    ReportRequest request{};
    request.Kind = 9;
    // All five pages must list something, although the sitting at the head of the list has no
    // figures to offer.
    for (int sub : {2, 4, 11, 12, 10}) {
        request.SubKind = static_cast<std::int8_t>(sub);
        EXPECT_FALSE(BuildSelectPage(in, data.reportExam, data.instance, request).listed.empty()) << sub;
    }

    request.SubKind = 21;
    const SelectPage exams = BuildSelectPage(in, data.reportExam, data.instance, request);
    ASSERT_FALSE(exams.listed.empty());
    // The row joins the exam's name and the sitting's date text, so "early sitting" here would
    // show that the wrong sitting was read.
    EXPECT_EQ(exams.frames.back().item("ReportNameText")->caption,
              data.reportExam->ExamName.str() + u" chosen sitting");

    MarkSheetsChanged(data.instance); // a sheet changed since the last run
    // Makes sure that the mark took effect; otherwise the last check would hold without any
    // evaluation.
    ASSERT_FALSE(StatisticsCurrent(data.reportExam, *data.instance));
    request.SubKind = 2;
    // Called only for its effect: building the page has to bring the statistics up to date, so the
    // result is not used.
    BuildSelectPage(in, data.reportExam, data.instance, request);
    EXPECT_TRUE(StatisticsCurrent(data.reportExam, *data.instance));
}

// The population names no school, so there is nobody to choose from. The page then has no frames
// at all, not even the title or the special rows.
TEST_F(PagesFixture, NoCandidateLeavesThePageEmpty)
{
    SelectPageInputs in;
    in.selections = selections();
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    ReportRequest request{};
    request.SubKind = 3;
    const SelectPage page = BuildSelectPage(in, data.reportExam, data.instance, request);
    EXPECT_TRUE(page.frames.empty());
    EXPECT_TRUE(page.listed.empty());
}

// The school select pages offer every school whose level suits the exam's
// grade, and a school whose level was never given (as generated rosters
// leave it); the page says how many schools it leaves out.
TEST_F(PagesFixture, SchoolSelectPagesOfferSchoolsOfNoGivenLevelAndCountThoseLeftOut)
{
    // Replaces the marker texts with the English file, because the note is checked for its actual
    // words.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml"));
    SelectPageInputs in;
    in.selections = selections();
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    in.population.schoolIds = allSchools();
    // The cases below describe exactly two schools, and the number left out is counted from 2.
    ASSERT_EQ(in.population.schoolIds.size(), 2u);
    School* first = FindSchool(Lists(), in.population.schoolIds[0]);
    School* second = FindSchool(Lists(), in.population.schoolIds[1]);
    // A level that suits the exam's grade, and one that does not.
    const bool upper = data.reportExam->GradeID > 10;
    const std::int8_t fits = upper ? 5 : 1, other = upper ? 1 : 5;
    struct Case {
        std::int8_t first, second;
        std::vector<int> offered; // of the two schools, in list order
    };
    // 0 means that no level was given, and such a school is offered. With {0, other} the first
    // school is listed and the second left out, so the note counts one.
    const Case cases[] = {
        {fits, fits, {0, 1}}, {0, 0, {0, 1}}, {0, other, {0}}, {other, fits, {1}}, {other, other, {}},
    };
    for (const Case& c : cases) {
        first->Type = c.first;
        second->Type = c.second;
        for (const int sub : {11, 16, 25, 12}) {
            SCOPED_TRACE(testing::Message() << int{c.first} << "," << int{c.second} << " sub-kind " << sub);
            ReportRequest request{};
            request.Kind = 9;
            request.SubKind = static_cast<std::int8_t>(sub);
            const SelectPage page = BuildSelectPage(in, data.reportExam, data.instance, request);
            std::vector<int> offered;
            // Turns the school's id into its place, 0 or 1, to compare with the case.
            for (const ReportId& r : page.listed) offered.push_back(r.id == first->ScID ? 0 : 1);
            EXPECT_EQ(offered, c.offered);
            // At most two schools are offered, so the subtraction cannot wrap; it gives 0, 1 or 2.
            // With 0 the note must be empty.
            const auto leftOut = static_cast<std::int64_t>(2 - c.offered.size());
            EXPECT_EQ(page.note, leftOut == 0 ? u"" : FormatUiText(GetText(kSchoolsLeftOutText), {leftOut}));
            if (leftOut > 0) {
                EXPECT_NE(page.note.find(u"not listed"), std::u16string::npos) << Utf16ToUtf8(page.note);
            }
        }
    }
}

// Asks the shipped files for each entry in the table. An entry that is absent would reach the user
// as an empty caption, so emptiness is what fails here.
TEST(ShippedTexts, HoldEveryEntryTheReportsReadInBothLanguages)
{
    struct Range {
        const char* form;
        const char* object;
        std::vector<int> numbers;
    };
    // A report's title has an even number and its explanation the odd one after it, so k = 4 adds
    // entries 8 and 9.
    std::vector<int> catalogue;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 17, 19, 22, 23}) {
        catalogue.push_back(2 * k);
        catalogue.push_back(2 * k + 1);
    }
    // Entries 32, 40 and 42 are title block headings, for kinds 19, 23 and 24 above. They are
    // added without the explanations beside them.
    for (int t : {16, 20, 21}) catalogue.push_back(2 * t); // titles of later reports' title blocks
    const Range ranges[] = {
        {"NoForm", "ReportItems", catalogue},
        {"NoForm", "MiscItems", {27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 40, 42, 43, 6}},
        {"NoForm", "Message", {87, 89}},
        {"SelectItemReport", "ListColumn", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 20, 21}},
        {"ShowResultsSectionedFrm", "ListColumn", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 40, 41, 42}},
        {"ShowResultsSectionedFrm", "Chart1", {0, 1, 2, 3, 4, 5}},
        {"ReportOptForm", "GraphicsStOnly", {0}},
        {"StReportsHdrFrm", "StudentSetLbl", {0}},
        {"ReportsHdrFrm", "StaticText4", {0}},
        {"mainWin", "ReportSettingsBtn", {0}},
    };
    // Filled in the order of the codes below: index 0 is Turkish and index 1 English.
    std::shared_ptr<TextTableSet> sets[2];
    int i = 0;
    for (const char* code : {"tr", "en"}) {
        auto& set = sets[i++];
        const StoreResult r = ParseLanguageFile(
            std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / (std::string("Language_") + code + ".xml"), set);
        // Fatal, because the loops below use the set that the parser was to fill.
        ASSERT_TRUE(r) << r.error;
        for (const Range& range : ranges)
            for (int n : range.numbers)
                EXPECT_FALSE(set->GetText(range.form, range.object, n).empty())
                    << code << " " << range.form << "/" << range.object << "/" << n;
    }
    // Turkish first, and the two files differ in their words.
    EXPECT_EQ(sets[0]->GetText("ReportOptForm", "StudentsLbl", 0), u"Öğrenci Karneleri");
    // Catches one language's file saved under the other's name, which the check for empty texts
    // would let through.
    EXPECT_NE(sets[0]->GetText("NoForm", "ReportItems", 8), sets[1]->GetText("NoForm", "ReportItems", 8));
}

// Walks one grid through its states: sized but unwritten, written in part, then grown by a write
// past its edge. It pins down when find gives null and when a cell has a record.
TEST(GridModel, UnwrittenRowsReadAsEmptyAndWrittenRowsSpanTheGrid)
{
    GridModel g;
    g.color = {1, 2, 3};
    // 8 columns by 165 rows. The last argument, 17, is the row height, which rows added later take
    // as well.
    g.resize(8, 165, 40, 17);
    EXPECT_EQ(g.colCount(), 8);
    EXPECT_EQ(g.rowCount(), 165);
    // Unwritten cells read as the grid's defaults.
    EXPECT_EQ(g.find(3, 100), nullptr);
    EXPECT_EQ(g.text(3, 100), u"");
    EXPECT_EQ(g.colorOf(3, 100), (FrameColor{1, 2, 3}));
    // The row's colour takes the place of the grid's for cells that have none of their own; a
    // cell's own colour comes first.
    g.setRowColor(100, {9, 9, 9});
    EXPECT_EQ(g.colorOf(3, 100), (FrameColor{9, 9, 9}));
    // A cell written first and one written later in its row are both kept,
    // and a reference to the first stays good across the second write.
    FrameCell& first = g.cell(0, 4);
    first.text = u"a";
    g.cell(7, 4).text = u"b";
    first.hasColor = true;
    first.color = {200, 0, 0};
    EXPECT_EQ(g.text(0, 4), u"a");
    EXPECT_EQ(g.text(7, 4), u"b");
    EXPECT_EQ(g.colorOf(0, 4), (FrameColor{200, 0, 0}));
    // Writing two cells gives the whole row its records, so the cell between them exists with an
    // empty text. In an unwritten row, find gives null.
    ASSERT_NE(g.find(5, 4), nullptr);
    EXPECT_EQ(g.find(5, 4)->text, u"");
    // Writing past the design size grows the grid; written rows widen.
    g.cell(9, 170).text = u"c";
    EXPECT_EQ(g.colCount(), 10);
    EXPECT_EQ(g.rowCount(), 171);
    EXPECT_EQ(g.rowHeights.back(), 17);
    EXPECT_EQ(g.text(9, 170), u"c");
    EXPECT_EQ(g.text(0, 4), u"a");
    // Row 4 was written when the grid had 8 columns and now has a record in the tenth too. Row 169
    // was added by the growth but not written, so it has no record and reads as the defaults.
    ASSERT_NE(g.find(9, 4), nullptr);
    EXPECT_EQ(g.find(9, 169), nullptr);
    EXPECT_EQ(g.colorOf(9, 169), (FrameColor{1, 2, 3}));
}

} // namespace
} // namespace zembrik
