#include "datagen/datagen.h"

#include "model/database_load.h"
#include "model/database_save.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zembrik::datagen {
namespace {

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

TEST(Datagen, TheWrittenFileReadsBack)
{
    test::TempWorkDir dir;
    Summary summary;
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
    for (const Exam* e = loaded.Exams.head; e != nullptr; e = e->next)
        for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) sheets += i->scans.count;
    EXPECT_EQ(sheets, summary.sheets);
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
        for (const Scan* s = e->instances.head->scans.head; s != nullptr; s = s->next) {
            undetected += s->Set == 0;
            unresolved += s->Answers.view().find(u'?') != std::u16string_view::npos;
            unknown += FindStudent(lists, s->SID) == nullptr;
            doubled += ++sheetsOf[s->SID] == 2;
        }
    }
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
        std::vector<int> sectionOf;
        int index = 0;
        for (const Section* s = e->sections.head; s != nullptr; s = s->next, ++index)
            sectionOf.insert(sectionOf.end(), s->NumQS, index);
        ASSERT_EQ(static_cast<int>(sectionOf.size()), a->Len);
        for (const AnswerKey* k = a->next; k != nullptr; k = k->next) {
            std::set<int> seen;
            for (int i = 0; i < k->Len; ++i) {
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
    ASSERT_EQ(ygs->Evaluation, 2);
    int earlyBlank = 0;
    int lateBlank = 0;
    int right = 0;
    int answered = 0;
    for (const Scan* s = ygs->instances.head->scans.head; s != nullptr; s = s->next) {
        if (s->Set == 0) continue;
        const AnswerKey* key = ygs->answerKeys.head;
        for (int i = 1; i < s->Set; ++i) key = key->next;
        for (int section = 0; section < 4; ++section) {
            for (int k = 0; k < 40; ++k) {
                const char16_t c = s->Answers.buf[section * 40 + k];
                if (c == u'_' && k < 10) ++earlyBlank;
                if (c == u'_' && k >= 30) ++lateBlank;
                if (c != u'_') ++answered;
                if (c == key->Answers.buf[section * 40 + k]) ++right;
            }
        }
    }
    EXPECT_GT(lateBlank, earlyBlank);
    EXPECT_GT(right, answered / 5) << "better than guessing among five";
    EXPECT_LT(right, answered);
}

} // namespace
} // namespace zembrik::datagen
