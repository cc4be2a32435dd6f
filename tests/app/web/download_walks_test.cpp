// The walks of the schools, exams and exam details replies, on replies given
// as text: what each builds, drops, cuts and refuses.

#include "web/exam_reply.h"
#include "web/roster_reply.h"
#include "web/service_downloads.h"
#include "web/service_endpoint.h"

#include "model/cipher_text.h"
#include "model/download_merges.h"
#include "model/roster_identity.h"
#include "model/utf.h"
#include "web_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrik {
namespace {

// Owns the parsed document, so an element from root() is good only while this object lives; the
// tests keep it as a local until the walk is over. Text that does not parse fails the test with
// the text printed but does not stop it, and root() needs a text that has a root element.
struct Parsed {
    tinyxml2::XMLDocument doc;
    explicit Parsed(const std::string& xml) { EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml; }
    const tinyxml2::XMLElement& root() const { return *doc.RootElement(); }
};

// Gathers the ids from head to tail, so comparing with a vector checks the order of the list as
// well as its content.
std::vector<int> SchoolIds(const SchoolsWalk& w)
{
    std::vector<int> ids;
    for (const School* s = w.schools.head; s; s = s->next) ids.push_back(s->ScID);
    return ids;
}

TEST(SchoolsWalk, ResultAndIdRules)
{
    // The zero school carries a Name to show that the id alone decides whether a school is kept.
    const std::string a = "<School><SchoolID>1</SchoolID></School>", b = "<School><SchoolID>2</SchoolID></School>";
    const std::string zero = "<School><SchoolID>0</SchoolID><Name>x</Name></School>";
    // A Result of 1 placed first refuses the reply and the schools after it are not taken; placed
    // after a list that kept nothing it still refuses. A Result of 0 refuses nothing, and a second
    // Schools block adds behind the first, giving 1, 2. A School under another parent, or one
    // level too deep inside Schools, is not picked up.
    struct Case {
        std::string body;
        std::vector<int> ids;
        bool refused;
    } cases[] = {
        {"<Result>1</Result><Schools>" + a + "</Schools>", {}, true},
        {"<Schools>" + a + "</Schools><Result>0</Result><Schools>" + b + "</Schools>", {1, 2}, false},
        {"<Schools>" + zero + a + "</Schools>", {1}, false},
        {"<Schools>" + zero + "</Schools><Result>1</Result>", {}, true},
        {"<Other><School><SchoolID>5</SchoolID></School></Other><Schools><Item>" + a + "</Item></Schools>", {}, false},
    };
    for (const Case& c : cases) {
        Parsed p("<ZembrikSchools>" + c.body + "</ZembrikSchools>");
        SchoolsWalk w;
        WalkSchoolsReply(p.root(), SchoolsReader::Reload, w);
        EXPECT_EQ(SchoolIds(w), c.ids) << c.body;
        EXPECT_EQ(w.refused, c.refused) << c.body;
    }
}

TEST(SchoolsWalk, StudentsIncludesAndNamesByReader)
{
    // The second Student has no StudentID and is dropped, so the two that remain are 7 and 8. The
    // first has a ParentID that is no number and three Include elements, the last of them empty.
    Parsed p("<ZembrikSchools><Students>"
             "<Student><StudentID>7</StudentID><ParentID>x9</ParentID><FirstName>ayşe nur</FirstName>"
             "<LastName>YILMAZ</LastName><Include>3,,x,7</Include><Include>9</Include><Include></Include></Student>"
             "<Student><ParentID>4</ParentID><Include>1,2</Include></Student>"
             "<Student><StudentID>8</StudentID><ParentID>12</ParentID><FirstName>ali</FirstName></Student>"
             "</Students></ZembrikSchools>");
    // The same document is walked once by each reader, so a difference in the results comes from
    // the reader alone. Login recases the names word by word, with Turkish letters (YILMAZ becomes
    // Yılmaz), and reads ParentID; Reload leaves the names as sent and the parent at 0.
    struct Case {
        SchoolsReader reader;
        std::u16string first, last;
        int parentOfSecond;
    } cases[] = {{SchoolsReader::Login, u"Ayşe Nur", u"Yılmaz", 12},
                 {SchoolsReader::Reload, u"ayşe nur", u"YILMAZ", 0}};
    for (const Case& c : cases) {
        SchoolsWalk w;
        WalkSchoolsReply(p.root(), c.reader, w);
        // Stops the test here on a wrong count, since head and tail are dereferenced below.
        ASSERT_EQ(w.students.count, 2);
        const Student& s = *w.students.head;
        EXPECT_EQ(s.Name.view(), c.first);
        EXPECT_EQ(s.Last.view(), c.last);
        // "x9" counts as 0 and does not fail the walk, under both readers. An empty number element
        // is treated differently: it throws, as EmptyNumberFailsAndKeepsWhatCameBefore shows.
        EXPECT_EQ(s.PUID, 0);
        std::vector<int> includes;
        for (const IncludeEntry* e = s.includes.head; e; e = e->next) includes.push_back(e->ExamID);
        // "3,,x,7" gives 3, 0, 0, 7: an empty or unreadable entry keeps its place as 0. The second
        // Include adds 9 behind them, and the empty third one adds nothing.
        EXPECT_EQ(includes, (std::vector<int>{3, 0, 0, 7, 9}));
        EXPECT_EQ(w.students.tail->PUID, c.parentOfSecond);
    }
}

// The login's names keep their Turkish letters on the way into the lists.
TEST(SchoolsWalk, LoginNamesKeepTheirTurkishLetters)
{
    const std::pair<std::string, std::u16string> cases[] = {
        {"İSMAİL ÖZGÜR", u"İsmail Özgür"}, {"ÇAĞRI", u"Çağrı"}, {"IŞIK", u"Işık"}, {" şİrİn ", u"Şirin"},
        {"AYŞE NUR GÜL", u"Ayşe Nur Gül"},
    };
    for (const auto& [sent, kept] : cases) {
        std::string reply = "<ZembrikSchools><Students><Student><StudentID>7</StudentID><FirstName>";
        // The same text goes into FirstName and LastName, so both fields are held to the same
        // rule.
        reply.append(sent).append("</FirstName><LastName>").append(sent);
        reply += "</LastName></Student></Students></ZembrikSchools>";
        Parsed p(reply);
        SchoolsWalk w;
        WalkSchoolsReply(p.root(), SchoolsReader::Login, w);
        ASSERT_EQ(w.students.count, 1);
        EXPECT_EQ(w.students.head->Name.view(), kept) << sent;
        EXPECT_EQ(w.students.head->Last.view(), kept) << sent;
    }
}

TEST(SchoolsWalk, EmptyNumberFailsAndKeepsWhatCameBefore)
{
    // The empty ClassID stands inside the student, after a school and a class and before a
    // teacher, so the checks can tell what was read before the failure from what was not.
    Parsed p("<ZembrikSchools><Schools><School><SchoolID>3</SchoolID></School></Schools>"
             "<Classes><Class><ClassID>4</ClassID><ClassName>12-FEN-A-uzun</ClassName></Class></Classes>"
             "<Students><Student><StudentID>5</StudentID><ClassID></ClassID></Student></Students>"
             "<Teachers><Teacher><TeacherID>6</TeacherID></Teacher></Teachers></ZembrikSchools>");
    SchoolsWalk w;
    // The walk is filled through a reference, which is why its lists can still be read after the
    // throw.
    EXPECT_THROW(WalkSchoolsReply(p.root(), SchoolsReader::Login, w), WebError);
    EXPECT_EQ(SchoolIds(w), std::vector<int>{3});
    ASSERT_EQ(w.classes.count, 1);
    // The class name is cut to its first nine characters: "12-FEN-A-uzun" leaves "12-FEN-A-".
    EXPECT_EQ(w.classes.head->ClassName.view(), u"12-FEN-A-");
    // The student being read when the number failed is not in the list, although its StudentID 5
    // had been read. The Teachers block comes later and is never reached.
    EXPECT_EQ(w.students.count, 0);
    EXPECT_EQ(w.teachers.count, 0);
}

TEST(SchoolsWalk, StagingGoesBehindAndCountsSchoolsOnly)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    // Both replies are staged into the same lists, one after the other. The number beside each is
    // the count that staging must return: the second brings a class but no school, so it returns
    // 0.
    const std::pair<const char*, int> replies[] = {
        {"<ZembrikSchools><Schools><School><SchoolID>1</SchoolID></School></Schools>"
         "<Classes><Class><ClassID>2</ClassID></Class></Classes></ZembrikSchools>",
         1},
        {"<ZembrikSchools><Classes><Class><ClassID>3</ClassID></Class></Classes></ZembrikSchools>", 0}};
    for (const auto& [xml, schools] : replies) {
        Parsed p(xml);
        SchoolsWalk w;
        WalkSchoolsReply(p.root(), SchoolsReader::Reload, w);
        EXPECT_EQ(StageSchoolsWalk(lists, w), schools) << xml;
        // Staging takes the entries out of the walk, so the walk's own list is empty afterwards.
        EXPECT_TRUE(w.classes.empty());
    }
    EXPECT_EQ(lists.DownloadedSchools.count, 1);
    ASSERT_EQ(lists.DownloadedClasses.count, 2);
    EXPECT_EQ(lists.DownloadedClasses.head->CID, 2);
    // Class 3 from the second reply stands behind class 2 from the first: staging appends and does
    // not replace what is already waiting.
    EXPECT_EQ(lists.DownloadedClasses.tail->CID, 3);
}

// Sheets and results hang on StudentID: a roster reply that gives one id to
// 20 pupils fails the download, at login and in the reload, naming the id;
// nothing is staged, and the 120 pupils of the lists stay.
TEST(SchoolsWalk, ARosterThatRepeatsAStudentIdIsRefusedWhole)
{
    // The status text is compared word for word below, so the English texts have to be loaded
    // first.
    test::LoadEnglishTexts();
    std::string xml = "<ZembrikSchools><Schools><School><SchoolID>1</SchoolID></School></Schools>"
                      "<Classes><Class><ClassID>2</ClassID></Class></Classes><Students>";
    // The pupils differ in name and share id 7, so the id is the only thing that makes them
    // repeats.
    for (int n = 0; n < 20; ++n)
        xml += "<Student><StudentID>7</StudentID><FirstName>Ad" + std::to_string(n) + "</FirstName></Student>";
    xml += "</Students><Result>1</Result></ZembrikSchools>";
    for (SchoolsReader reader : {SchoolsReader::Login, SchoolsReader::Reload}) {
        SCOPED_TRACE(reader == SchoolsReader::Login ? "login" : "reload");
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        // The local ids run from 1 to 120 and so include 7, the id the reply repeats. A pupil
        // taken from the reply by mistake would change the count or show up as a repeated id in
        // the last checks.
        for (int id = 1; id <= 120; ++id) {
            Student* s = NewStudent();
            s->SID = id;
            AppendStudent(lists, s);
        }
        // The reply is made by hand in the form WalkDownloadReply takes: UTF-16 text, encrypted.
        // With ok set, the failure can come only from what the reply says.
        HttpReply reply;
        reply.ok = true;
        reply.body = EncryptText(Utf8ToUtf16(xml));
        DownloadContext context;
        context.endpoint.ServiceHost = u"servis.test";
        // Set for the reload only; it decides whether the expected status below ends with a full
        // stop.
        context.fullStop = reader == SchoolsReader::Reload;
        const DownloadCommand command = SchoolsCommand(reader);
        DownloadWalk walk = WalkDownloadReply(reply, command, context);
        // The repeated id is not thrown out to the caller here: it arrives as a Failed outcome
        // with a status text.
        const DownloadOutcome outcome = ApplyDownload(walk, context, lists);
        EXPECT_EQ(outcome.result, DownloadResult::Failed);
        // The reply came: no word of a connection that failed.
        EXPECT_EQ(outcome.statusText, u"'servis.test' replied, but its reply was not taken in: " +
                                          RepeatedStudentIdsText({7}) + (context.fullStop ? u"." : u""));
        EXPECT_TRUE(lists.DownloadedSchools.empty() && lists.DownloadedClasses.empty());
        EXPECT_TRUE(lists.DownloadedStudents.empty());
        // Runs the merge after the failed download: with nothing staged, it must leave the 120
        // local pupils as they are.
        MergeDownloadedRosters(lists);
        EXPECT_EQ(lists.Students.count, 120);
        EXPECT_EQ(RepeatedStudentIds(lists.Students), std::vector<int>{});
    }
}

// ---- exams ----

std::string ExamXml(const std::string& inner) { return "<Exam><EID>10</EID>" + inner + "</Exam>"; }

// Wraps one entry of an AnswerKey, which gives at most one key. The Answers inside a Scan is plain
// text and is not built with this.
std::string Answers(const std::string& inner) { return "<Answers>" + inner + "</Answers>"; }

// Walks a reply holding a single exam and points at the result. The pointer stays null when the
// walk gave no effect or a removal, so tests check it before use. The parsed document is gone once
// the constructor ends, so the exam cannot lean on the XML.
struct OneExam {
    ExamsWalk walk;
    Exam* exam = nullptr;
    OneExam(const std::string& exam, ExamsReader reader = ExamsReader::Exams)
    {
        Parsed p("<ZembrikExams><Exams>" + exam + "</Exams></ZembrikExams>");
        WalkExamsReply(p.root(), reader, walk);
        // The parameter hides the member of the same name, so this-> is needed to set the pointer.
        if (walk.effects.size() == 1) this->exam = walk.effects[0].staged;
    }
};

TEST(ExamsWalk, AnswerEntriesMakeKeysAndSections)
{
    // Five entries make three keys: the one with Length 0 and the one with Set 0 are dropped.
    // Entries one and two differ in the place of Order relative to Length, which changes what is
    // stored.
    OneExam e(ExamXml("<AnswerKey>" +
                      Answers("<Section>1</Section><Set>1</Set><Length>3</Length><Order>2,1,3</Order>"
                              "<Key>ABC</Key><Name>Türkçe</Name><SectionWeight>0.25</SectionWeight>") +
                      Answers("<Section>1</Section><Set>2</Set><Order>2,1,3</Order><Length>3</Length>") +
                      Answers("<Section>2</Section><Set>1</Set><Length>0</Length>") +
                      Answers("<Section>3</Section><Set>0</Set><Length>4</Length>") +
                      Answers("<Section>4</Section><Set>1</Set><Length>2</Length><SectionWeight>abc</SectionWeight>"
                              "<Topics>5,,6</Topics><Qweights>0.5,x</Qweights>") +
                      "</AnswerKey>"));
    ASSERT_NE(e.exam, nullptr);
    ASSERT_EQ(e.exam->answerKeys.count, 3);
    const AnswerKey& a = *e.exam->answerKeys.head;
    EXPECT_EQ(a.OEs, 1);
    // Question numbers count from 1 in the reply and from 0 in the key, so 2,1,3 is stored as 1,
    // 0, 2.
    EXPECT_EQ(std::vector<int>(a.Order, a.Order + 3), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(a.Answers.view(), u"ABC");
    const AnswerKey& b = *a.next; // Order before Length: marked, no values
    EXPECT_EQ(b.Set, 2);
    EXPECT_EQ(b.OEs, 1);
    EXPECT_EQ(std::vector<int>(b.Order, b.Order + 3), (std::vector<int>{0, 0, 0}));
    const AnswerKey& d = *b.next;
    // "5,,6" is stored as 5, 0, 6: the empty entry keeps its place, and the third value is kept
    // although this key's Length is 2.
    EXPECT_EQ(std::vector<int>(d.Topics, d.Topics + 4), (std::vector<int>{5, 0, 6, 0}));
    EXPECT_EQ(d.TEs, 1);
    EXPECT_DOUBLE_EQ(d.Qweights[0], 0.5);
    EXPECT_DOUBLE_EQ(d.Qweights[1], 0.0);
    std::vector<int> sections;
    for (const Section* s = e.exam->sections.head; s; s = s->next) sections.push_back(s->SectionID);
    // Two keys of section 1 make one section, and the dropped entries for sections 2 and 3 make
    // none. The weight "abc" of section 4 counts as 0.
    EXPECT_EQ(sections, (std::vector<int>{1, 4}));
    EXPECT_DOUBLE_EQ(e.exam->sections.head->Weight, 0.25);
    EXPECT_DOUBLE_EQ(e.exam->sections.tail->Weight, 0.0);
}

TEST(ExamsWalk, SubsectionsAndTheirBounds)
{
    // The keys come out in this order: section 1 booklet 1, section 2 booklet 1, section 1 booklet
    // 2. The checks below rely on it when they step from key to key.
    const std::string keys = "<AnswerKey>" + Answers("<Section>1</Section><Set>1</Set><Length>200</Length>") +
                             Answers("<Section>2</Section><Set>1</Set><Length>5</Length>") +
                             Answers("<Section>1</Section><Set>2</Set><Length>200</Length>") + "</AnswerKey>";
    auto sub = [](int section, int id, int offset, int num) {
        return "<Subsection><Section>" + std::to_string(section) + "</Section><Subsection>" + std::to_string(id) +
               "</Subsection><Offset>" + std::to_string(offset) + "</Offset><NumQs>" + std::to_string(num) +
               "</NumQs><Name>s</Name></Subsection>";
    };
    {
        // The Subsections stand before the AnswerKey here, so there is no section or key yet to
        // attach them to, and they leave no trace. Order within the reply matters.
        OneExam e(ExamXml("<Subsections>" + sub(1, 101, 0, 2) + "</Subsections>" + keys));
        ASSERT_NE(e.exam, nullptr);
        EXPECT_EQ(e.exam->sections.head->subsections.count, 0);
        for (const AnswerKey* k = e.exam->answerKeys.head; k; k = k->next) EXPECT_EQ(k->SEs, 0);
    }
    // With the keys read first, 101 and 102 are attached to section 1. The subsection for section
    // 9 finds no section, and the one with id 0 is dropped.
    OneExam e(ExamXml(keys + "<Subsections>" + sub(1, 101, 198, 5) + sub(1, 102, -3, 4) + sub(9, 901, 0, 1) +
                      sub(2, 0, 0, 1) + "</Subsections>"));
    ASSERT_NE(e.exam, nullptr);
    EXPECT_EQ(e.exam->sections.head->subsections.count, 2);
    EXPECT_EQ(e.exam->sections.tail->subsections.count, 0);
    const AnswerKey& a1 = *e.exam->answerKeys.head;
    const AnswerKey& a2 = *a1.next;
    const AnswerKey& b1 = *a2.next;
    // Every key is marked, even the one of section 2, which has no subsection of its own.
    for (const AnswerKey* k : {&a1, &a2, &b1}) EXPECT_EQ(k->SEs, 1);
    // Both booklets of section 1 get the same marks. Offset 198 with 5 questions would run to 202
    // and is cut to 198 and 199; offset -3 with 4 questions covers -3 to 0, and only 0 lies inside
    // the key.
    for (const AnswerKey* k : {&a1, &b1}) {
        EXPECT_EQ(k->Subsects[0], 102);
        EXPECT_EQ(k->Subsects[1], 0);
        EXPECT_EQ(k->Subsects[197], 0);
        EXPECT_EQ(k->Subsects[198], 101);
        EXPECT_EQ(k->Subsects[199], 101);
    }
    EXPECT_EQ(a2.Subsects[0], 0);
}

TEST(ExamsWalk, SessionsAndItems)
{
    // SsnCnt appears both on the exam, as 2, and inside a session, as 3; the session must keep its
    // own. A session with SsnGrp 0 is dropped, and so is a Fib with Index 0 or an Essay with
    // Section 0.
    OneExam e(
        ExamXml("<SsnCnt>2</SsnCnt><Sessions>"
                "<SsnInfo><SsnGrp>1</SsnGrp><SsnCnt>3</SsnCnt><Sections>1,,3</Sections></SsnInfo>"
                "<SsnInfo><SsnGrp>0</SsnGrp><SsnCnt>4</SsnCnt></SsnInfo>"
                "<SsnInfo><SsnGrp>2</SsnGrp><Sections>1,2,3,4,5,6,7,8,9,10,11,12,13</Sections></SsnInfo>"
                "</Sessions><Fibs><Fib><Index>1</Index><Section>1</Section><Answer>x</Answer></Fib>"
                "<Fib><Index>0</Index><Section>1</Section></Fib></Fibs>"
                "<Essays><Essay><Index>2</Index><Section>0</Section></Essay>"
                "<Essay><Index>3</Index><Section>2</Section><NumRubrikItems>4</NumRubrikItems></Essay></Essays>"));
    ASSERT_NE(e.exam, nullptr);
    ASSERT_EQ(e.exam->sessions.count, 2);
    const SsnInfo& one = *e.exam->sessions.head;
    EXPECT_EQ(one.SsnGrp, 1);
    EXPECT_EQ(one.SsnCnt, 3);
    EXPECT_EQ(std::vector<int>(one.Sections, one.Sections + 4), (std::vector<int>{1, 0, 3, 0}));
    // Thirteen section numbers are sent for this session; the twelfth is still in its place at
    // index 11.
    EXPECT_EQ(e.exam->sessions.tail->Sections[11], 12);
    EXPECT_EQ(e.exam->fibs.count, 1);
    ASSERT_EQ(e.exam->essays.count, 1);
    EXPECT_EQ(e.exam->essays.head->NumRubrikItems, 4);
}

TEST(ExamsWalk, ResultsRemovalsAndReaders)
{
    const std::string exam = "<Exam><EID>5</EID></Exam>";
    // Result reads the other way round from the schools reply: here 0 refuses. Placed first it
    // keeps the exams after it from being staged; placed last it leaves exam 5 staged and still
    // marks the reply refused. A Result of 1 sets succeeded for the Details reader only.
    // DeleteThis 1 turns an exam into a removal, DeleteThis 0 does not, and EID 0 is dropped.
    struct Case {
        std::string body;
        ExamsReader reader;
        std::vector<int> staged, removed;
        bool refused, succeeded;
    } cases[] = {
        {"<Result>0</Result><Exams>" + exam + "</Exams>", ExamsReader::Exams, {}, {}, true, false},
        {"<Exams>" + exam + "</Exams><Result>0</Result>", ExamsReader::Details, {5}, {}, true, false},
        {"<Result>1</Result>", ExamsReader::Details, {}, {}, false, true},
        {"<Result>1</Result>", ExamsReader::Exams, {}, {}, false, false},
        {"<Exams><Exam><EID>0</EID></Exam><Exam><EID>6</EID><DeleteThis>1</DeleteThis></Exam>"
         "<Exam><EID>7</EID><DeleteThis>0</DeleteThis></Exam></Exams>",
         ExamsReader::Exams,
         {7},
         {6},
         false,
         false},
    };
    for (const Case& c : cases) {
        Parsed p("<ZembrikExams>" + c.body + "</ZembrikExams>");
        ExamsWalk w;
        WalkExamsReply(p.root(), c.reader, w);
        std::vector<int> staged, removed;
        // An effect is either a staged exam or, when staged is null, the id of an exam to remove.
        for (const ExamReplyEffect& e : w.effects)
            (e.staged ? staged : removed).push_back(e.staged ? e.staged->EID : e.removeEID);
        EXPECT_EQ(staged, c.staged) << c.body;
        EXPECT_EQ(removed, c.removed) << c.body;
        EXPECT_EQ(w.refused, c.refused) << c.body;
        EXPECT_EQ(w.succeeded, c.succeeded) << c.body;
    }
}

TEST(ExamsWalk, DetailsReadInstancesAndSheets)
{
    const std::string body = "<Published>1</Published><GlobalID>44</GlobalID><Locked>1</Locked>"
                             "<Instance><IID>3</IID><Timestamp>1000</Timestamp><Published>0</Published>"
                             "<Scan><UID>0</UID><Answers>AB</Answers></Scan>"
                             "<Scan><UID>9</UID><Answers>ABCD</Answers><Fibs><Fib><Index>1</Index>"
                             "<Section>1</Section></Fib></Fibs></Scan></Instance>"
                             "<HavremontInstance><IID>4</IID><Scan><UID>9</UID><Set>2</Set></Scan></HavremontInstance>"
                             "<Instance><IID>0</IID></Instance>";
    OneExam details(ExamXml(body), ExamsReader::Details);
    ASSERT_NE(details.exam, nullptr);
    const Exam& x = *details.exam;
    // The exam's own Published says 1 and the first instance's says 0; the exam ends up with 0.
    EXPECT_EQ(x.Published, 0);
    EXPECT_EQ(x.GlobalID, 44);
    EXPECT_EQ(x.Locked, 1);
    // HavremontInstance is read like Instance, and the instance with IID 0 is dropped, which
    // leaves 3 and 4.
    ASSERT_EQ(x.instances.count, 2);
    const ExamInstance& first = *x.instances.head;
    EXPECT_EQ(first.CTS, 1000u);
    // The scan with UID 0 is dropped. The one for UID 9 names no Set and gets 1, while the scan in
    // the second instance keeps the 2 it was sent.
    ASSERT_EQ(first.scans.count, 1);
    EXPECT_EQ(first.scans.head->Set, 1);
    EXPECT_EQ(first.scans.head->fibs.count, 1);
    EXPECT_EQ(x.instances.tail->scans.head->Set, 2);

    // The same body under the Exams reader: instances and Locked are passed over, GlobalID is
    // still taken.
    OneExam exams(ExamXml(body), ExamsReader::Exams);
    ASSERT_NE(exams.exam, nullptr);
    EXPECT_EQ(exams.exam->instances.count, 0);
    EXPECT_EQ(exams.exam->Locked, 0);
    EXPECT_EQ(exams.exam->GlobalID, 44);
}

TEST(ExamsWalk, FailureKeepsEarlierExamsAndDropsTheOneBeingRead)
{
    // The empty Type in exam 2 fails the walk. Exam 1 was complete by then and stays as an effect,
    // exam 2 is dropped half read, and exam 3 is never reached.
    Parsed p("<ZembrikExams><Exams><Exam><EID>1</EID></Exam><Exam><EID>2</EID><Type></Type></Exam>"
             "<Exam><EID>3</EID></Exam></Exams></ZembrikExams>");
    ExamsWalk w;
    EXPECT_THROW(WalkExamsReply(p.root(), ExamsReader::Exams, w), WebError);
    ASSERT_EQ(w.effects.size(), 1u);
    EXPECT_EQ(w.effects[0].staged->EID, 1);
}

// A booklet number past D would make a key for every booklet up to it at
// the merge: the whole reply is refused, as one with a number that does not
// convert.
TEST(ExamsWalk, BookletsPastDRefuseTheReply)
{
    // The limit is tried on both sides, 4 against 5 and -1, and in each place a booklet number is
    // read: answer keys, fibs and scans. A Set of 0 in a scan does not refuse the reply.
    struct Case {
        std::string exam;
        ExamsReader reader;
        bool refused;
    } cases[] = {
        {ExamXml("<AnswerKey>" + Answers("<Section>1</Section><Set>4</Set><Length>1</Length>") + "</AnswerKey>"),
         ExamsReader::Exams, false},
        {ExamXml("<AnswerKey>" + Answers("<Section>1</Section><Set>5</Set><Length>1</Length>") + "</AnswerKey>"),
         ExamsReader::Exams, true},
        {ExamXml("<AnswerKey>" + Answers("<Section>1</Section><Set>-1</Set><Length>1</Length>") + "</AnswerKey>"),
         ExamsReader::Exams, true},
        {ExamXml("<Fibs><Fib><Index>1</Index><Section>1</Section><Set>9</Set></Fib></Fibs>"), ExamsReader::Exams, true},
        {ExamXml("<Instance><IID>1</IID><Scan><UID>5</UID><Set>6</Set></Scan></Instance>"), ExamsReader::Details, true},
        {ExamXml("<Instance><IID>1</IID><Scan><UID>5</UID><Set>0</Set></Scan></Instance>"), ExamsReader::Details,
         false},
    };
    for (const Case& c : cases) {
        Parsed p("<ZembrikExams><Exams>" + c.exam + "</Exams></ZembrikExams>");
        ExamsWalk w;
        if (c.refused)
            EXPECT_THROW(WalkExamsReply(p.root(), c.reader, w), WebError) << c.exam;
        else
            EXPECT_NO_THROW(WalkExamsReply(p.root(), c.reader, w)) << c.exam;
        // A refused reply leaves no effect at all, since its only exam was being read when the
        // walk threw.
        EXPECT_EQ(w.effects.size(), c.refused ? 0u : 1u) << c.exam;
    }

    // The 242-byte reply that asked for a hundred thousand booklets.
    tinyxml2::XMLDocument reply;
    // Stops the test if the fixture does not load, because its root element is dereferenced next.
    ASSERT_EQ(reply.LoadFile(ZEMBRIK_SOURCE_DIR "/tests/fixtures/web/exam_reply_huge_set_min.xml"),
              tinyxml2::XML_SUCCESS);
    ExamsWalk w;
    EXPECT_THROW(WalkExamsReply(*reply.RootElement(), ExamsReader::Exams, w), WebError);
    EXPECT_TRUE(w.effects.empty());
}

// What the database file refuses to load is not taken from a reply either:
// an order naming a question outside the key refuses the reply, and a
// weight that is no number ("nan", "inf") counts as none.
TEST(ExamsWalk, ValuesTheDatabaseWouldRefuseAreNotTaken)
{
    // Length comes before the added elements because an Order read ahead of its Length stores no
    // values, and the order checks below would then have nothing to judge.
    const auto key = [](const std::string& inner) {
        return ExamXml("<AnswerKey>" + Answers("<Section>1</Section><Set>1</Set><Length>3</Length>" + inner) +
                       "</AnswerKey>");
    };
    // For a Length of 3 the valid numbers are 1 to 3; each case has one number outside, being 0, 4
    // or -1.
    for (const char* order : {"0,1,2", "2,1,4", "-1,2,3"}) {
        Parsed p("<ZembrikExams><Exams>" + key("<Order>" + std::string(order) + "</Order>") +
                 "</Exams></ZembrikExams>");
        ExamsWalk w;
        EXPECT_THROW(WalkExamsReply(p.root(), ExamsReader::Exams, w), WebError) << order;
    }
    // Unlike a bad order, these do not refuse the reply. "nan,1,nan" is stored as 0, 1, 0, so the
    // good weight between them keeps its place.
    for (const char* number : {"nan", "inf", "-inf"}) {
        const std::string n = number;
        std::string weights = "<SectionWeight>" + n;
        weights.append("</SectionWeight><Qweights>").append(n).append(",1,").append(n).append("</Qweights>");
        OneExam e(key(weights));
        ASSERT_NE(e.exam, nullptr) << n;
        EXPECT_EQ(e.exam->sections.head->Weight, 0.0) << n;
        const AnswerKey& a = *e.exam->answerKeys.head;
        EXPECT_EQ(std::vector<double>(a.Qweights, a.Qweights + 3), (std::vector<double>{0.0, 1.0, 0.0})) << n;
    }
}

TEST(ExamsWalk, ApplyRemovesOnlyLocalExamsAndCallsTheHookFirst)
{
    ListRegistry lists;
    Exam* local = NewExam();
    local->EID = 6;
    AppendExam(lists, local);
    // One removal names a local exam, 6, one names an exam the lists do not have, 8, and exam 9 is
    // to be staged.
    Parsed p("<ZembrikExams><Exams><Exam><EID>6</EID><DeleteThis>1</DeleteThis></Exam>"
             "<Exam><EID>8</EID><DeleteThis>1</DeleteThis></Exam><Exam><EID>9</EID></Exam></Exams></ZembrikExams>");
    ExamsWalk w;
    WalkExamsReply(p.root(), ExamsReader::Details, w);
    std::vector<int> hooked;
    // The hook looks its exam up in the lists while it runs, which succeeds only if it is called
    // before the removal. A caller can therefore still use the exam and its place in the lists
    // there.
    EXPECT_EQ(ApplyExamsWalk(lists, w,
                             [&](Exam* e) {
                                 hooked.push_back(e->EID);
                                 EXPECT_EQ(FindExam(lists, e->EID), e);
                             }),
              2);
    // Exam 8 is not in the lists, so no hook call is made for it.
    EXPECT_EQ(hooked, std::vector<int>{6});
    EXPECT_EQ(lists.Exams.count, 0);
    // Exam 9 waits in the downloaded list: applying the walk does not put it among the local
    // exams.
    ASSERT_EQ(lists.DownloadedExams.count, 1);
    EXPECT_EQ(lists.DownloadedExams.head->EID, 9);
}

} // namespace
} // namespace zembrik
