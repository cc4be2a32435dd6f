/*
 * Checks the rules behind the roster editors without opening a window: when a record is complete
 * enough to save, how typed names and student numbers are cut or converted, and whether a number
 * is still free. The tests pass plain records or strings to a rule function and compare the
 * result; only the uniqueness check builds a list registry.
 */
#include "editors/roster_rules.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(RosterRules, ButtonsNeedTheRequiredFields)
{
    Class c;
    EXPECT_FALSE(ClassComplete(c));
    c.GradeID = 3;
    EXPECT_FALSE(ClassComplete(c));
    c.ClassName = u"A";
    EXPECT_TRUE(ClassComplete(c));

    Teacher t;
    t.Name = u"Ayşe";
    EXPECT_FALSE(TeacherComplete(t));
    t.Last = u"Yıldız";
    EXPECT_TRUE(TeacherComplete(t));

    struct Case {
        const char16_t *name, *last;
        int number, cid;
        bool complete;
    } students[] = {
        {u"Ali", u"Kaya", 12, 1, true}, {u"", u"Kaya", 12, 1, false},    {u"Ali", u"", 12, 1, false},
        {u"Ali", u"Kaya", 0, 1, false}, {u"Ali", u"Kaya", 12, 0, false},
    };
    for (const Case& k : students) {
        Student s;
        s.Name = k.name;
        s.Last = k.last;
        s.ZembrikID = k.number;
        s.CID = k.cid;
        EXPECT_EQ(StudentComplete(s), k.complete) << k.number << " " << k.cid;
    }
}

TEST(RosterRules, NamesAreCutAndClassNamesUpperCased)
{
    struct Case {
        // Upper-casing follows Turkish: i becomes İ and ı becomes I. The last entry is also cut to
        // nine letters, so it ends at its i.
        std::u16string typed, stored;
    } classes[] = {{u"5-a", u"5-A"},
                   {u"lise-i", u"LİSE-İ"},
                   {u"9-ı", u"9-I"},
                   {u"şube ğ", u"ŞUBE Ğ"},
                   {u"abcdefghijk", u"ABCDEFGHİ"}};
    for (const Case& c : classes) EXPECT_EQ(ClassNameText(c.typed), c.stored);
    EXPECT_EQ(CutName(std::u16string(60, u'x'), kTeacherNameWidth).size(), 29u);
    EXPECT_EQ(CutName(u"Kaya", kLastNameWidth), u"Kaya");
}

TEST(RosterRules, StudentNumbersKeepFourDigits)
{
    struct Case {
        std::u16string typed, shown;
        // No value means the text cannot be read as a number and stays as typed, as with "1a2".
        // Empty text and a lone letter store 0 instead.
        std::optional<int> stored;
    } cases[] = {
        {u"5a", u"5", 5},
        {u"12345", u"1234", 1234},
        {u"", u"", 0},
        {u"a", u"", 0},
        {u"0042", u"0042", 42},
        {u"1a2", u"1a2", std::nullopt},
        {u"12-3", u"12-3", std::nullopt},
    };
    for (const Case& c : cases) {
        const NumberEntry e = StudentNumberEntry(c.typed);
        EXPECT_EQ(e.shown, c.shown);
        EXPECT_EQ(e.stored, c.stored);
    }
}

TEST(RosterRules, AStudentNumberIsUniqueInTheSchool)
{
    ListRegistry lists;
    for (int i = 1; i <= 2; ++i) {
        Student* s = NewStudent();
        s->SID = i;
        s->ZembrikID = 100 + i;
        s->CID = i; // another class does not matter
        AppendMyStudent(lists, s);
    }
    Student edited;
    // A separate object with a listed student's SID: the rule has to recognise the student by SID,
    // not by address, or 101 would look taken.
    edited.SID = 1;
    edited.ZembrikID = 101;
    EXPECT_TRUE(StudentNumberFree(lists, edited)); // its own number
    edited.ZembrikID = 102;
    EXPECT_FALSE(StudentNumberFree(lists, edited));
    Student fresh;
    fresh.SID = 3;
    fresh.ZembrikID = 101;
    EXPECT_FALSE(StudentNumberFree(lists, fresh));
    fresh.ZembrikID = 7;
    EXPECT_TRUE(StudentNumberFree(lists, fresh));
}

} // namespace
} // namespace zembrik
