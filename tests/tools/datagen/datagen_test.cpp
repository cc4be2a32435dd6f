/*
 * Runs the data generator under fixed presets and seeds and checks what it leaves behind: linked
 * lists in a registry, the XML text built from them, scanner reads, and data files committed in
 * the source tree. Tests of the data itself fill a fresh registry with Generate and walk it from
 * exams down to sections, answer keys and scans. Round trips go through BuildDatabaseXml or
 * WriteDatabase and back through ReadDatabaseXml. The committed change and mask files must equal
 * the generator's text exactly, so a change to that output means writing them anew.
 */
#include "datagen/datagen.h"
#include "datagen/demo_changes.h"
#include "datagen/demo_masks.h"

#include "model/database_load.h"
#include "model/database_save.h"
#include "model/exam_lookups.h"
#include "model/topic_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace zembrik::datagen {
namespace {

// Starts from an empty registry on each call, so two results can differ only through the options
// or through something the generator draws from outside them. Status messages are dropped.
std::string DatabaseText(const Options& options)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, options);
    return BuildDatabaseXml(lists, DefaultStoreSecrets(), [](const StatusMessage&) {});
}

TEST(Datagen, OneSeedGivesOneDatabase)
{
    const std::string first = DatabaseText({Preset::Small, 11});
    EXPECT_EQ(first, DatabaseText({Preset::Small, 11}));
    EXPECT_NE(first, DatabaseText({Preset::Small, 12}));
}

TEST(Datagen, EveryListedPresetNameIsReadAndNamesItsOwnPreset)
{
    const std::string list = PresetNameList();
    std::set<Preset> presets;
    std::size_t names = 0;
    // Walks the names between the bars. For "a|bc" begin is 0, then 2, then 5, which is past the
    // size of 4 and ends the loop. The min turns npos into the end of the list for the last name.
    // A stray bar at the end would give an empty name, which fails the lookup.
    for (std::size_t begin = 0; begin <= list.size();) {
        const std::size_t end = std::min(list.find('|', begin), list.size());
        Preset preset{};
        EXPECT_TRUE(PresetFromName(std::string_view(list).substr(begin, end - begin), preset))
            << list.substr(begin, end - begin);
        presets.insert(preset);
        ++names;
        begin = end + 1;
    }
    // Two names that led to the same preset would leave the set smaller than the count.
    EXPECT_EQ(presets.size(), names);
    EXPECT_NE(list.find("bench-large"), std::string::npos);
    Preset preset{};
    EXPECT_FALSE(PresetFromName("bench-huge", preset));
    EXPECT_FALSE(PresetFromName("", preset));
}

TEST(Datagen, TheWrittenFileReadsBack)
{
    test::TempWorkDir dir;
    Summary summary;
    // An empty string is the writer's sign of success; otherwise the returned text shows up in the
    // failure.
    ASSERT_EQ(WriteDatabase(dir.path() / "ZembrikData.xml", {Preset::Small, 3}, &summary), "");
    ListRegistry loaded;
    loaded.followsUseMySchoolInfo = false;
    const StoreResult r =
        ReadDatabaseXml(loaded, dir.path() / "ZembrikData.xml", DefaultStoreSecrets(), [](const StatusMessage&) {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(loaded.Schools.count, summary.schools);
    EXPECT_EQ(loaded.Classes.count, summary.classes);
    EXPECT_EQ(loaded.Students.count, summary.students);
    EXPECT_EQ(loaded.Exams.count, summary.exams);
    int sheets = 0;
    // Sheets are counted by walking each instance of each exam, to be held against the one total
    // in the summary.
    for (const Exam* e = loaded.Exams.head; e != nullptr; e = e->next)
        for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) sheets += i->scans.count;
    EXPECT_EQ(sheets, summary.sheets);
}

// The shipped demo database as the program meets it: with its topic trees,
// loaded and saved again, byte for byte the same file, so the first save of
// a session changes nothing the user did not change.
TEST(DemoDatabase, LoadAndSaveKeepEveryByte)
{
    const std::filesystem::path db = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db";
    // Binary mode keeps line ends as they are on disk; a translated one would spoil the byte
    // comparison.
    std::ifstream in(db / "ZembrikData.xml", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto quiet = [](const StatusMessage&) {};
    // The first pass loads the topic trees before the database and the second goes without them.
    // Both must save the same bytes, so the trees may not leak into the saved file.
    for (const bool withTrees : {true, false}) {
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        if (withTrees) {
            ASSERT_TRUE(LoadTopicsXml(lists, db / "Topics.xml", quiet).result.ok);
        }
        const StoreResult read = ReadDatabaseXml(lists, db / "ZembrikData.xml", DefaultStoreSecrets(), quiet);
        ASSERT_TRUE(read.ok) << read.error;
        const std::string saved = BuildDatabaseXml(lists, DefaultStoreSecrets(), quiet);
        // Must stop the test on unequal sizes: the three-iterator mismatch below reads as many
        // bytes from the shipped text as the saved one has, and would run past the end of a
        // shorter one.
        ASSERT_EQ(saved.size(), shipped.size()) << "with topic trees: " << withTrees;
        const auto differ = std::mismatch(saved.begin(), saved.end(), shipped.begin());
        EXPECT_TRUE(differ.first == saved.end())
            << "with topic trees: " << withTrees << ", first difference at byte " << (differ.first - saved.begin())
            << ": " << std::string(differ.first, saved.end()).substr(0, 120);
    }
}

// What the demo walk needs: sheets printed for a class come back to their
// exam and their own student, and the school reports open for each grade.
TEST(DemoDatabase, SheetsCanFindTheirExamStudentAndSchool)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::Demo, 1});

    // A student number has to be unique within its school only, hence the pair of school and
    // number.
    std::set<std::pair<int, int>> numbers;
    for (const Student* st = lists.Students.head; st != nullptr; st = st->next)
        EXPECT_TRUE(numbers.insert({st->ScID, st->ZembrikID}).second)
            << "number " << st->ZembrikID << " twice in school " << st->ScID;
    // Each class must lead to a school of a fitting level. A school type below 3 fits no grade at
    // all, so a class there fails.
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) {
        const School* school = FindSchool(lists, c->ScID);
        ASSERT_NE(school, nullptr);
        // Middle schools (3, 4) hold the 5th to 8th grade (codes 7-10), high schools (5+) the 9th and above.
        const bool fits =
            school->Type >= 5 ? c->GradeID > 10 : school->Type >= 3 && c->GradeID >= 7 && c->GradeID <= 10;
        EXPECT_TRUE(fits) << c->ClassName.utf8() << " in a school of type " << int{school->Type};
    }
    std::set<int> instanceIds;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        EXPECT_GT(e->IID, 0) << e->Info.utf8();
        EXPECT_TRUE(instanceIds.insert(e->IID).second) << e->Info.utf8();
        for (const Section* s = e->sections.head; s != nullptr; s = s->next) {
            // Sub-tests may leave part of a section uncovered, but together they may not hold more
            // questions than it has.
            int inSubsections = 0;
            for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
                EXPECT_GT(sub->NumQS, 0) << e->Info.utf8() << " " << sub->Name.utf8();
                inSubsections += sub->NumQS;
            }
            EXPECT_LE(inSubsections, s->NumQS) << e->Info.utf8();
        }
    }
}

// The demo's fill-in and open-ended items sit on questions booklet A's key
// keeps, so the screens have their scoring to show.
TEST(DemoDatabase, FillInAndOpenEndedItemsSitOnLiveQuestions)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::Demo, 1});
    int fibs = 0, essays = 0;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        const AnswerKey* a = e->answerKeys.head;
        // Turns a section and a number within it into a question index, then looks that up in the
        // first key. The tests run in this order so that a missing key, a negative index or one
        // past the key's end gives false before the buffer is read. A star in the key marks a
        // question that does not count as live.
        const auto live = [&](int sectionId, int number) {
            const int q = QuestionOfItemPlace(e, sectionId, number);
            return a != nullptr && q >= 0 && q < KeyLength(*a) && a->Answers.buf[q] != u'*';
        };
        for (const Fib* f = e->fibs.head; f != nullptr; f = f->next, ++fibs)
            EXPECT_TRUE(live(f->Section, f->Index)) << e->Info.utf8() << " fill-in " << f->Section << "/" << f->Index;
        for (const Essay* x = e->essays.head; x != nullptr; x = x->next, ++essays)
            EXPECT_TRUE(live(x->Section, x->Index))
                << e->Info.utf8() << " open-ended " << x->Section << "/" << x->Index;
    }
    // Without these counts a demo with no such items would pass, since the loops above would check
    // nothing.
    EXPECT_GT(fibs, 0);
    EXPECT_GT(essays, 0);
}

TEST(Datagen, SmallPresetHoldsEveryKindAndTheAwkwardSheets)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::Small, 5});
    std::set<int> kinds;
    int undetected = 0;
    int unresolved = 0;
    int unknown = 0;
    int doubled = 0;
    int essays = 0;
    int fibs = 0;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        kinds.insert(e->Evaluation);
        essays += e->essays.count;
        fibs += e->fibs.count;
        std::map<int, int> sheetsOf;
        // Relies on each exam of this preset having an instance. That does not hold for other
        // presets: the national one has an exam without any.
        for (const Scan* s = e->instances.head->scans.head; s != nullptr; s = s->next) {
            // A booklet number of 0 stands for a sheet whose booklet was not made out; the
            // booklets themselves count from 1.
            undetected += s->Set == 0;
            unresolved += s->Answers.view().find(u'?') != std::u16string_view::npos;
            unknown += FindStudent(lists, s->SID) == nullptr;
            // Counts a student once per exam, at the second sheet: with three sheets the counter
            // runs 1, 2, 3 and equals 2 a single time.
            doubled += ++sheetsOf[s->SID] == 2;
        }
    }
    // Compared as a whole set, so a kind that goes missing fails just as a new one does.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_GT(undetected, 0);
    EXPECT_GT(unresolved, 0);
    EXPECT_GT(unknown, 0);
    EXPECT_GT(doubled, 0);
    EXPECT_GT(essays, 0);
    EXPECT_GT(fibs, 0);
    int includes = 0;
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) includes += s->includes.count;
    EXPECT_GT(includes, 0);
}

TEST(Datagen, BookletsShuffleQuestionsWithinTheirSections)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::National, 2});
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        const AnswerKey* a = e->answerKeys.head;
        ASSERT_NE(a, nullptr);
        // Holds the section index of each question in booklet A's order. Sections of 40 and 30
        // questions give forty zeros and then thirty ones.
        std::vector<int> sectionOf;
        int index = 0;
        for (const Section* s = e->sections.head; s != nullptr; s = s->next, ++index)
            sectionOf.insert(sectionOf.end(), s->NumQS, index);
        ASSERT_EQ(static_cast<int>(sectionOf.size()), a->Len);
        for (const AnswerKey* k = a->next; k != nullptr; k = k->next) {
            // Collects the distinct source questions. If there are as many as positions, no
            // question was dealt out twice.
            std::set<int> seen;
            for (int i = 0; i < k->Len; ++i) {
                // Order leads from a position in this booklet to the question's position in
                // booklet A, both from 0. If Order[3] is 7, position 3 must carry the answer A has
                // at 7, and both positions must lie in one section.
                const int o = k->Order[i];
                EXPECT_EQ(sectionOf[o], sectionOf[i]);
                EXPECT_EQ(k->Answers.buf[i], a->Answers.buf[o]);
                seen.insert(o);
            }
            EXPECT_EQ(static_cast<int>(seen.size()), k->Len) << "a permutation";
        }
    }
}

TEST(Datagen, AnswersBeatGuessingAndLateQuestionsAreLeftBlank)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::National, 9});
    const Exam* ygs = lists.Exams.head;
    // The loops below assume four sections of 40 questions, so the first exam has to be of this
    // kind before its sheets are read.
    ASSERT_EQ(ygs->Evaluation, 2);
    int earlyBlank = 0;
    int lateBlank = 0;
    int right = 0;
    int answered = 0;
    for (const Scan* s = ygs->instances.head->scans.head; s != nullptr; s = s->next) {
        // Without a booklet there is no key to compare with.
        if (s->Set == 0) continue;
        const AnswerKey* key = ygs->answerKeys.head;
        // Booklets count from 1, so booklet 1 stays on the first key and booklet 3 moves on twice.
        for (int i = 1; i < s->Set; ++i) key = key->next;
        for (int section = 0; section < 4; ++section) {
            for (int k = 0; k < 40; ++k) {
                // Sections lie end to end in the answers: question 5 of the third section, with
                // section 2 and k 4, is at 84.
                const char16_t c = s->Answers.buf[section * 40 + k];
                // The first ten and the last ten questions of a section are compared, equal in
                // number, so the two blank counts can be set side by side directly.
                if (c == u'_' && k < 10) ++earlyBlank;
                if (c == u'_' && k >= 30) ++lateBlank;
                if (c != u'_') ++answered;
                if (c == key->Answers.buf[section * 40 + k]) ++right;
            }
        }
    }
    EXPECT_GT(lateBlank, earlyBlank);
    EXPECT_GT(right, answered / 5) << "better than guessing among five";
    // Some answers must be wrong too, or the data would show no spread.
    EXPECT_LT(right, answered);
}

TEST(Datagen, NationalPresetHoldsSubTestsAnUnsatExamAndSessions)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Generate(lists, {Preset::National, 4});
    int unsatLys = 0;
    std::set<std::pair<int, bool>> groups; // layout, explicit pairs
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        // An exam without an instance has been set up but not sat.
        if (e->Evaluation >= 3 && e->Evaluation <= 7 && e->instances.head == nullptr) ++unsatLys;
        // Keeps each distinct form of session group once, however many exams use it. The second
        // part tells whether the group's first section entry is filled in.
        for (const SsnInfo* g = e->sessions.head; g != nullptr; g = g->next)
            groups.insert({g->SsnCnt, g->Sections[0] > 0});
        if (e->Evaluation != 10) continue;
        // Sub-tests fill their sections, and every booklet links each
        // question to booklet A's sub-test of it.
        std::vector<int> subOf;
        int withSubTests = 0;
        for (const Section* s = e->sections.head; s != nullptr; s = s->next) {
            int sum = 0;
            int k = 0;
            for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next, ++k) {
                // Sub-test numbers derive from the section's: the first two of section 3 are 301
                // and 302.
                EXPECT_EQ(sub->ID, s->SectionID * 100 + k + 1);
                subOf.insert(subOf.end(), sub->NumQS, sub->ID);
                sum += sub->NumQS;
            }
            // A section without sub-tests still takes up its places, filled with 0. Without them
            // the entries of later sections would slide forward and no longer match question
            // positions.
            if (sum == 0) subOf.insert(subOf.end(), s->NumQS, 0);
            EXPECT_TRUE(sum == 0 || sum == s->NumQS) << s->SectionID;
            withSubTests += sum > 0;
        }
        EXPECT_EQ(withSubTests, 3);
        for (const AnswerKey* k = e->answerKeys.head; k != nullptr; k = k->next) {
            // Checked before the loop because it reads the sub-test array.
            ASSERT_EQ(k->SEs, 1) << k->Set;
            // The array follows this booklet's own order, while subOf follows booklet A's, so the
            // position goes through Order first.
            for (int i = 0; i < k->Len; ++i) EXPECT_EQ(k->Subsects[i], subOf[k->Order[i]]) << k->Set << " " << i;
        }
    }
    EXPECT_EQ(unsatLys, 1);
    EXPECT_EQ(groups, (std::set<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {3, false}, {0, true}}));
}

TEST(Datagen, ReadsLayTheSheetsOutInFields)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    std::vector<ScannerRead> reads;
    Options options{Preset::National, 4};
    // Generate writes through this pointer, so the vector has to outlive the call.
    options.reads = &reads;
    Generate(lists, options);
    // A whole LYS-4 read: fields of 60, 20 and 40 for tests of 44, 14 and 32.
    const ScannerRead* lys4 = nullptr;
    for (const ScannerRead& r : reads)
        if (FindExam(lists, r.examId)->Evaluation == 6 && r.sheet == 0) lys4 = &r;
    ASSERT_NE(lys4, nullptr);
    EXPECT_EQ(lys4->text.size(), 120u);
    const Scan* sheet = FindExam(lists, lys4->examId)->instances.head->scans.head;
    // Blanks are underscores in the stored answers but spaces in the scanner's text.
    auto blanks = [](std::u16string s) {
        std::replace(s.begin(), s.end(), u'_', u' ');
        return s;
    };
    // The stored answers run without gaps, 44, 14 and 32 characters starting at 0, 44 and 58. In
    // the read the same tests start at 0, 60 and 80, where their fields begin.
    const std::u16string answers(sheet->Answers.view());
    EXPECT_TRUE(lys4->text.substr(0, 44) == blanks(answers.substr(0, 44)));
    // The first field has 60 places for 44 questions, which leaves 16 spaces.
    EXPECT_TRUE(lys4->text.substr(44, 16) == std::u16string(16, u' '));
    EXPECT_TRUE(lys4->text.substr(60, 14) == blanks(answers.substr(44, 14)));
    EXPECT_TRUE(lys4->text.substr(80, 32) == blanks(answers.substr(58, 32)));
    // The last test ends at 80 plus 32, so 8 spaces remain up to 120.
    EXPECT_TRUE(lys4->text.substr(112) == std::u16string(8, u' '));
    // Booklet 1 becomes A and 2 becomes B; an undetected booklet is read as a question mark.
    EXPECT_EQ(lys4->booklet, sheet->Set == 0 ? u'?' : static_cast<char16_t>(u'A' + sheet->Set - 1));
    // Without a place to put them, no reads are made and the data is the same.
    ListRegistry plain;
    plain.followsUseMySchoolInfo = false;
    Generate(plain, {Preset::National, 4});
    EXPECT_EQ(BuildDatabaseXml(plain, DefaultStoreSecrets(), [](const StatusMessage&) {}),
              BuildDatabaseXml(lists, DefaultStoreSecrets(), [](const StatusMessage&) {}));
}

TEST(Datagen, ReportCardsHaveTwoSittingsSeparateDatesAndAStudentWhoSatNothing)
{
    ListRegistry lists;
    const Summary summary = Generate(lists, {Preset::ReportCards, 6});
    int sheets = 0;
    std::set<std::u16string> dates;
    std::map<std::string, int> sittings;
    std::set<int> sat;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next)
        for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) {
            ++sittings[e->Info.utf8()];
            dates.insert(i->ITS.str());
            for (const Scan* s = i->scans.head; s != nullptr; s = s->next, ++sheets) sat.insert(s->SID);
        }
    EXPECT_EQ(summary.sheets, sheets);
    EXPECT_EQ(sittings[std::string(kReportExamInfo)], 2);
    EXPECT_EQ(sittings[std::string(kCardYgsExamInfo)], 1);
    EXPECT_EQ(sittings[std::string(kCardGenericExamInfo)], 1);
    // The sittings expected above come to 2, 1 and 1, so four distinct dates mean that no two of
    // them share one.
    EXPECT_EQ(dates.size(), 4u);
    EXPECT_EQ(sat.count(lists.Students.tail->SID), 0u);
    // The last student in the list is the one without a sheet; the others are expected to have sat
    // at least once.
    EXPECT_EQ(sat.size(), static_cast<std::size_t>(lists.Students.count - 1));
    const std::vector<ReportOptionSet> sets = ReportCardOptionSets();
    ASSERT_EQ(sets.size(), 4u);
    // The sets are told apart by position alone, so their order is part of what is checked.
    EXPECT_EQ(sets[0].adjustments.showClassSchoolSuccess, 1);
    EXPECT_EQ(sets[1].adjustments.showClassSchoolSuccess, 0);
    EXPECT_EQ(sets[2].adjustments.showClassSchoolSuccess, -1);
    EXPECT_EQ(sets[3].adjustments.showStudentOrders, 0);
}

} // namespace
} // namespace zembrik::datagen

namespace zembrik::datagen {
namespace {

// The committed demo change lists are the generator's, and they read back as
// a hidden class name, a larger black name and one empty number column.
TEST(DemoChanges, CommittedFileIsTheGeneratorsAndReadsBack)
{
    const std::filesystem::path committed = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/ChangesData.xml";
    std::ifstream in(committed, std::ios::binary);
    ASSERT_TRUE(in) << committed << " is not committed; run zembrik-datagen --demo-changes";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, ChangesDataText(DemoChanges()));

    const ChangesStoreData read = ReadChangesData(committed);
    // The sizes are asserted, not just expected, because the entries are indexed right after.
    ASSERT_EQ(read.labels.size(), 2u);
    EXPECT_EQ(read.labels[0].CID, kDemoChangesMask);
    EXPECT_EQ(read.labels[0].LBLID, 1);
    EXPECT_EQ(read.labels[0].TYPE, 0);
    EXPECT_EQ(read.labels[1].LBLID, 2);
    EXPECT_EQ(read.labels[1].TYPE, 1);
    EXPECT_EQ(read.labels[1].FONTSZ, 40);
    ASSERT_EQ(read.changes.size(), 1u);
    const FormChange& c = read.changes[0];
    EXPECT_EQ(c.CID, kDemoChangesMask);
    EXPECT_EQ(c.TYPE, 0);
    // Equal start and end pick out a single column; 43 to 52 covers ten rows with both ends
    // counted.
    EXPECT_EQ(c.XSTART, 4);
    EXPECT_EQ(c.XEND, 4);
    EXPECT_EQ(c.YSTART, 43);
    EXPECT_EQ(c.YEND, 52);
}

} // namespace
} // namespace zembrik::datagen

namespace zembrik::datagen {
namespace {

// The committed demo maker's models are the generator's: one listed model of
// mask 12 whose picture is committed, one withdrawn, and mask 12's records.
TEST(DemoMasks, CommittedFileIsTheGeneratorsAndNamesACommittedPicture)
{
    const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
    std::ifstream in(data / "db/MasksData.xml", std::ios::binary);
    ASSERT_TRUE(in) << "MasksData.xml is not committed; run zembrik-datagen --demo-masks";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, MasksDataText(DemoMasks()));

    const MasksStoreData read = ReadMasksData(data / "db/MasksData.xml");
    ASSERT_EQ(read.forms.size(), 2u);
    // Two forms are stored but a single name comes back, since the withdrawn model is left out of
    // the valid names.
    EXPECT_EQ(ValidMaskFormNames(read.forms), (std::vector<std::u16string>{u"Havremont D 12"}));
    EXPECT_EQ(read.forms.MaskFormIds[0], kDemoMakerMask);
    // Below 50, or the reader would take the mask for a template.
    EXPECT_LT(read.forms.MaskFormIds[0], 50);
    // The form lists run in parallel, so index 0 gives the id and the picture name of the same
    // model.
    EXPECT_TRUE(std::filesystem::exists(data / "havremontforms" / read.forms.MaskFormHiResNames[0]));
    ASSERT_EQ(read.masks.size(), 30u);
    for (const FormMask& m : read.masks) {
        EXPECT_EQ(m.MID, kDemoMakerMask);
        EXPECT_EQ(m.MAXC, 4);
    }
}

} // namespace
} // namespace zembrik::datagen
