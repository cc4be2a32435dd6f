#include "scanning/scanner_sheet_store.h"

#include "datagen/scan_fixture.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

constexpr std::uint32_t kNow = 1'800'000'000;

class ScannerStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        r.questions = 40;
        r.numbers = {"0012", "0345"};
        fixture = datagen::MakeScanFixture(lists, r);
        context.now = kNow;
        context.instanceTimeText = u"13.12.2026 10:11:12";
    }

    ScannerParsedRead Read(int number, std::string answers, char set = 'A', int session = 0) const
    {
        ScannerParsedRead read;
        read.instanceId = 4321;
        read.schoolId = 77;
        read.studentNumber = number;
        read.session = session;
        read.set = set;
        read.answers = std::move(answers);
        read.examCode = "123456";
        return read;
    }

    ListRegistry lists;
    datagen::ScanFixture fixture;
    ScannerStoreContext context;
};

TEST_F(ScannerStore, ANewSheetIsStoredStampedAndMarkedUnsent)
{
    ExamInstance* instance = fixture.exam->instances.head;
    const ScannerStoreResult r = StoreScannerRead(lists, Read(12, "ABCD"), context);
    ASSERT_NE(r.sheet, nullptr);
    EXPECT_TRUE(r.newSheet);
    EXPECT_FALSE(r.ownExam);
    EXPECT_EQ(r.instance, instance);
    EXPECT_EQ(r.student->ZembrikID, 12);
    EXPECT_EQ(r.sheet->SID, r.student->SID);
    EXPECT_EQ(r.sheet->Set, 1);
    EXPECT_EQ(r.sheet->ECode.utf8(), "123456");
    EXPECT_EQ(r.sheet->Answers.utf8().substr(0, 5), "ABCD_");
    EXPECT_EQ(instance->LastModified, kNow);
    EXPECT_EQ(instance->SendStatus, 0);
    EXPECT_TRUE(instance->STS.view().empty());
    EXPECT_EQ(instance->scans.count, 1);
}

TEST_F(ScannerStore, AChangedSheetIsStampedButKeepsTheSendState)
{
    ExamInstance* instance = fixture.exam->instances.head;
    ASSERT_NE(StoreScannerRead(lists, Read(12, "ABCD"), context).sheet, nullptr);
    instance->SendStatus = 1;
    instance->STS.assign(u"sent");
    context.now = kNow + 60;
    const ScannerStoreResult r = StoreScannerRead(lists, Read(12, "DCBA"), context);
    ASSERT_NE(r.sheet, nullptr);
    EXPECT_FALSE(r.newSheet);
    EXPECT_EQ(r.sheet->Answers.utf8().substr(0, 4), "DCBA");
    EXPECT_EQ(instance->LastModified, kNow + 60);
    EXPECT_EQ(instance->SendStatus, 1);
    EXPECT_EQ(instance->scans.count, 1);
}

TEST_F(ScannerStore, AnAllBlankReadStoresNoSheetAndStampsTheInstance)
{
    ExamInstance* instance = fixture.exam->instances.head;
    context.now = kNow + 5;
    const ScannerStoreResult r = StoreScannerRead(lists, Read(345, std::string(40, ' ')), context);
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(r.sheet, nullptr);
    EXPECT_EQ(FindScan(instance, r.student->SID), nullptr);
    EXPECT_EQ(instance->LastModified, kNow + 5);
}

// A stray blank page read after the pupil's own sheet: the answers stay.
TEST_F(ScannerStore, AnAllBlankReadLeavesASheetWithAnswersAsItWas)
{
    ExamInstance* instance = fixture.exam->instances.head;
    ASSERT_NE(StoreScannerRead(lists, Read(345, "AB"), context).sheet, nullptr);
    context.now = kNow + 5;
    for (const std::string& blank : {std::string(40, ' '), std::string(40, '_'), std::string()}) {
        const ScannerStoreResult r = StoreScannerRead(lists, Read(345, blank, 'B'), context);
        EXPECT_FALSE(r.removed);
        ASSERT_NE(r.sheet, nullptr);
        EXPECT_EQ(r.sheet, FindScan(instance, r.student->SID));
        EXPECT_EQ(r.sheet->Answers.utf8().substr(0, 3), "AB_");
        EXPECT_EQ(r.sheet->Set, 1);
    }
    EXPECT_EQ(instance->LastModified, kNow);
    EXPECT_EQ(instance->scans.count, 1);
}

TEST_F(ScannerStore, ReadsThatNameNothingKnownStoreNothing)
{
    struct Case {
        const char* name;
        int instanceId, schoolId, number;
        bool ownExamCurrent;
        bool examFound;
        ScannerStoreResult::Missing missing;
    } cases[] = {
        {"unknown school", 4321, 78, 12, false, false, ScannerStoreResult::Missing::School},
        {"unknown exam, no own exam", 9999, 77, 12, false, false, ScannerStoreResult::Missing::Exam},
        {"instance id 0, no own exam", 0, 77, 12, false, false, ScannerStoreResult::Missing::Exam},
        {"unknown student", 4321, 77, 9998, false, true, ScannerStoreResult::Missing::Student},
    };
    for (const Case& c : cases) {
        ScannerParsedRead read = Read(c.number, "ABCD");
        read.instanceId = c.instanceId;
        read.schoolId = c.schoolId;
        const ScannerStoreResult r = StoreScannerRead(lists, read, context);
        EXPECT_EQ(r.sheet, nullptr) << c.name;
        EXPECT_EQ(r.student, nullptr) << c.name;
        EXPECT_EQ(r.exam != nullptr, c.examFound) << c.name;
        EXPECT_EQ(r.missing, c.missing) << c.name;
        EXPECT_EQ(fixture.exam->instances.head->scans.count, 0) << c.name;
        EXPECT_EQ(fixture.exam->instances.head->LastModified, 0u) << c.name;
    }
}

TEST_F(ScannerStore, AnUnknownExamFallsToTheCurrentOwnExamWithANewInstance)
{
    context.currentMyExam = fixture.ownExam;
    ScannerParsedRead read = Read(12, "CC");
    read.instanceId = 9999;
    const ScannerStoreResult first = StoreScannerRead(lists, read, context);
    ASSERT_NE(first.sheet, nullptr);
    EXPECT_TRUE(first.ownExam);
    ASSERT_EQ(fixture.ownExam->instances.count, 1);
    ExamInstance* made = fixture.ownExam->instances.head;
    EXPECT_EQ(made->InstanceID, 1);
    EXPECT_EQ(made->ITS.view(), u"13.12.2026 10:11:12");
    EXPECT_EQ(made->CTS, kNow);
    // A second file uses that instance.
    read.studentNumber = 345;
    ASSERT_NE(StoreScannerRead(lists, read, context).sheet, nullptr);
    EXPECT_EQ(fixture.ownExam->instances.count, 1);
    EXPECT_EQ(made->scans.count, 2);
}

TEST_F(ScannerStore, AnInstanceIdOfZeroOrBelowNamesNoCatalogueExam)
{
    // Catalogue exams whose instance id was never set (0), one with a
    // negative id: a sheet carrying 0 or below is not theirs.
    Exam* unset = NewExam();
    unset->EID = 9;
    AppendExam(lists, unset);
    Exam* negative = NewExam();
    negative->EID = 10;
    negative->IID = -1;
    AppendExam(lists, negative);
    for (int id : {0, -1}) {
        EXPECT_EQ(FindExamByInstanceId(lists, id), nullptr) << id;
        ScannerParsedRead read = Read(12, "AB");
        read.instanceId = id;
        context.currentMyExam = nullptr;
        EXPECT_EQ(StoreScannerRead(lists, read, context).missing, ScannerStoreResult::Missing::Exam) << id;
        // With an own exam current, the sheet goes there.
        context.currentMyExam = fixture.ownExam;
        const ScannerStoreResult r = StoreScannerRead(lists, read, context);
        EXPECT_EQ(r.exam, fixture.ownExam) << id;
        EXPECT_TRUE(r.ownExam) << id;
        EXPECT_NE(r.sheet, nullptr) << id;
    }
    EXPECT_EQ(unset->instances.count, 0);
    EXPECT_EQ(negative->instances.count, 0);
    EXPECT_EQ(FindExamByInstanceId(lists, 4321), fixture.exam);
}

TEST_F(ScannerStore, SheetsGoToTheSelectedSittingOfTheirExam)
{
    auto addSitting = [](Exam* exam, int id) {
        ExamInstance* instance = NewExamInstance();
        instance->InstanceID = id;
        AppendExamInstance(exam, instance);
        return instance;
    };
    ExamInstance* ownFirst = addSitting(fixture.ownExam, 1);
    ExamInstance* ownSecond = addSitting(fixture.ownExam, 2);
    ExamInstance* catalogueFirst = fixture.exam->instances.head;
    ExamInstance* catalogueSecond = addSitting(fixture.exam, 2);
    context.currentMyExam = fixture.ownExam;
    ScannerParsedRead own = Read(12, "AB");
    own.instanceId = 9999;
    const ScannerParsedRead catalogue = Read(345, "CD");

    struct Case {
        const char* name;
        ExamInstance* selected;
        ExamInstance* selectedMy;
        ExamInstance* ownTarget;
        ExamInstance* catalogueTarget;
    } cases[] = {
        {"none selected: the first", nullptr, nullptr, ownFirst, catalogueFirst},
        {"the second selected", catalogueSecond, ownSecond, ownSecond, catalogueSecond},
        // A sitting of another exam is not this exam's.
        {"selected of the other exam", ownSecond, catalogueSecond, ownFirst, catalogueFirst},
    };
    for (const Case& c : cases) {
        context.currentInstance = c.selected;
        context.currentMyInstance = c.selectedMy;
        const ScannerStoreResult r1 = StoreScannerRead(lists, own, context);
        EXPECT_EQ(r1.instance, c.ownTarget) << c.name;
        ASSERT_NE(r1.sheet, nullptr) << c.name;
        EXPECT_EQ(FindScan(c.ownTarget, r1.student->SID), r1.sheet) << c.name;
        const ScannerStoreResult r2 = StoreScannerRead(lists, catalogue, context);
        EXPECT_EQ(r2.instance, c.catalogueTarget) << c.name;
        ASSERT_NE(r2.sheet, nullptr) << c.name;
        EXPECT_EQ(FindScan(c.catalogueTarget, r2.student->SID), r2.sheet) << c.name;
    }
    EXPECT_EQ(ownFirst->scans.count, 1);
    EXPECT_EQ(ownSecond->scans.count, 1);
    EXPECT_EQ(catalogueFirst->scans.count, 1);
    EXPECT_EQ(catalogueSecond->scans.count, 1);
}

TEST_F(ScannerStore, BookletLettersAndSessions)
{
    struct Case {
        char set;
        int booklet;
    } letters[] = {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 4}, {'E', 0}, {' ', 0}, {'?', 0}};
    for (const Case& c : letters) EXPECT_EQ(BookletOfLetter(c.set), c.booklet) << c.set;

    // The exam has no sessions: every session reads the whole exam.
    for (int session : {0, 3}) {
        const ScannerStoreResult r =
            StoreScannerRead(lists, Read(12, std::string(20, 'B') + std::string(20, 'C'), 'A', session), context);
        ASSERT_NE(r.sheet, nullptr) << session;
        EXPECT_EQ(r.sheet->Answers.utf8(), std::string(20, 'B') + std::string(20, 'C')) << session;
    }
}

// Two sessions of one section each; booklet B holds booklet A's questions
// in reverse within each section. Part 1 is read in booklet A, part 2 in
// booklet B with the same pupil's answers in B's order: every answer must end
// up under its own question, whichever order the parts come in.
TEST_F(ScannerStore, APartReadInAnotherBookletLandsUnderItsOwnQuestions)
{
    Exam* exam = fixture.exam;
    SsnInfo* group = NewSession();
    group->SsnGrp = 1;
    group->SsnCnt = 2; // one section per session
    AppendSession(exam, group);
    AnswerKey* keyB = exam->answerKeys.head->next;
    for (int section = 0; section < 2; ++section)
        for (int q = 0; q < 20; ++q) keyB->Order[section * 20 + q] = section * 20 + 19 - q;

    // The pupil's answers in booklet A's order, over both sections.
    std::string inA;
    for (int q = 0; q < 40; ++q) inA += static_cast<char>('A' + (q * 7 + q / 3) % 5);
    const auto inB = [&](int section) {
        std::string field;
        for (int q = 0; q < 20; ++q) field += inA[static_cast<std::size_t>(section * 20 + 19 - q)];
        return field;
    };
    const std::string part1A = inA.substr(0, 20);
    const std::string part2B = inB(1);
    const std::string part1B = inB(0);

    // A then B: the sheet stays in booklet A.
    ASSERT_NE(StoreScannerRead(lists, Read(12, part1A, 'A', 1), context).sheet, nullptr);
    const ScannerStoreResult ab = StoreScannerRead(lists, Read(12, part2B, 'B', 2), context);
    ASSERT_NE(ab.sheet, nullptr);
    EXPECT_EQ(ab.sheet->Set, 1);
    EXPECT_EQ(ab.sheet->Answers.utf8(), inA);

    // B then A: the sheet stays in booklet B, booklet A's part turned into it.
    const ScannerStoreResult first = StoreScannerRead(lists, Read(345, part2B, 'B', 2), context);
    ASSERT_NE(first.sheet, nullptr);
    const ScannerStoreResult ba = StoreScannerRead(lists, Read(345, part1A, 'A', 1), context);
    ASSERT_NE(ba.sheet, nullptr);
    EXPECT_EQ(ba.sheet->Set, 2);
    EXPECT_EQ(ba.sheet->Answers.utf8(), part1B + part2B);

    // A read of the whole exam leaves nothing of the stored answers: the
    // sheet takes its booklet and its answers as read.
    const ScannerStoreResult whole = StoreScannerRead(lists, Read(12, part1B + part2B, 'B', 0), context);
    ASSERT_NE(whole.sheet, nullptr);
    EXPECT_EQ(whole.sheet->Set, 2);
    EXPECT_EQ(whole.sheet->Answers.utf8(), part1B + part2B);
}

// Read by sections: a card changes only the chosen sections of a pupil's
// sheet, which keeps its booklet, and a first sheet gets blanks in the
// others. A choice made for another exam leaves the whole card to the read.
TEST_F(ScannerStore, AReadBySectionsKeepsTheOtherSections)
{
    const std::string b20(20, 'B'), c20(20, 'C'), d20(20, 'D'), blank(20, '_');
    ASSERT_NE(StoreScannerRead(lists, Read(12, b20 + c20), context).sheet, nullptr);
    context.sections = {fixture.exam, 0b10};
    const ScannerStoreResult kept = StoreScannerRead(lists, Read(12, d20 + d20, 'B'), context);
    ASSERT_NE(kept.sheet, nullptr);
    EXPECT_EQ(kept.sheet->Answers.utf8(), b20 + d20);
    EXPECT_EQ(kept.sheet->Set, 1);
    const ScannerStoreResult first = StoreScannerRead(lists, Read(345, d20 + d20), context);
    ASSERT_NE(first.sheet, nullptr);
    EXPECT_EQ(first.sheet->Answers.utf8(), blank + d20);

    const Exam other{};
    context.sections = {&other, 0b10};
    const ScannerStoreResult whole = StoreScannerRead(lists, Read(12, c20 + c20), context);
    ASSERT_NE(whole.sheet, nullptr);
    EXPECT_EQ(whole.sheet->Answers.utf8(), c20 + c20);
}

// A section longer than the sheet's field for it: the questions past the
// field are not on the sheet; the store says which, in the user's words.
TEST_F(ScannerStore, ASectionLongerThanItsFieldIsNamed)
{
    std::shared_ptr<TextTableSet> texts;
    ASSERT_TRUE(ParseLanguageText("<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>"
                                  "<Object><Name>ScannerFieldTexts</Name><Caption>max %d: %s %d-%d</Caption></Object>"
                                  "</Form></Language></Zembrik>",
                                  texts));
    InstallTextTables(texts);
    Section* first = fixture.exam->sections.head;
    first->NumQS = 30;
    first->Name.assign(u"Türkçe");
    const ScannerStoreResult r = StoreScannerRead(lists, Read(12, std::string(40, 'A')), context);
    ASSERT_NE(r.sheet, nullptr);
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_EQ(r.cuts[0].section, first);
    EXPECT_EQ(r.cuts[0].read, 20);
    EXPECT_EQ(ScannerFieldCutText(r.cuts[0]), u"max 20: Türkçe 21-30");
    // Questions 21-30 of the first section were not on the sheet.
    EXPECT_EQ(r.sheet->Answers.utf8().substr(0, 30), std::string(20, 'A') + std::string(10, '_'));

    // Sections that fit their fields: nothing to say.
    first->NumQS = 20;
    EXPECT_TRUE(StoreScannerRead(lists, Read(12, std::string(40, 'B')), context).cuts.empty());
    // The last section reads on into the sheet's unclaimed fields, as far as
    // the sheet delivers.
    Section* second = first->next;
    second->NumQS = 25;
    const std::string inSecond = "ABCDEABCDEABCDEABCDEEDCBA";
    const ScannerStoreResult on = StoreScannerRead(lists, Read(12, std::string(20, 'B') + inSecond), context);
    ASSERT_NE(on.sheet, nullptr);
    EXPECT_TRUE(on.cuts.empty());
    EXPECT_EQ(on.sheet->Answers.utf8().substr(20, 25), inSecond);
    const ScannerStoreResult shortRead =
        StoreScannerRead(lists, Read(12, std::string(20, 'B') + inSecond.substr(0, 22)), context);
    ASSERT_EQ(shortRead.cuts.size(), 1u);
    EXPECT_EQ(shortRead.cuts[0].section, second);
    EXPECT_EQ(shortRead.cuts[0].read, 22);
    second->NumQS = 20;
    // The national widths: a 70-question first section of kind 6 keeps 60.
    fixture.exam->Evaluation = 6;
    first->NumQS = 70;
    const ScannerStoreResult wide = StoreScannerRead(lists, Read(12, std::string(100, 'C')), context);
    ASSERT_EQ(wide.cuts.size(), 1u);
    EXPECT_EQ(wide.cuts[0].read, 60);
    InstallTextTables(nullptr);
}

TEST_F(ScannerStore, LongTextsAreCut)
{
    ScannerParsedRead read = Read(12, std::string(300, 'A'));
    read.examCode = std::string(60, '7');
    const ScannerStoreResult r = StoreScannerRead(lists, read, context);
    ASSERT_NE(r.sheet, nullptr);
    EXPECT_EQ(r.sheet->Answers.utf8(), std::string(40, 'A'));
    EXPECT_LE(r.sheet->ECode.size(), 30u);
}

} // namespace
} // namespace zembrik
