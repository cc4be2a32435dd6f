// The UI text tables and the language file reader.

#include "model/language_file.h"
#include "model/lookup_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace zembrik {
namespace {

const std::filesystem::path kMarkers = std::filesystem::path(ZEMBRIK_FIXTURES_DIR) / "model/language/markers.xml";

// For texts that must parse. A failure is only recorded, as ASSERT cannot be used in a function
// that returns a value, so the caller may then get a null set.
std::shared_ptr<TextTableSet> ParseOk(std::string_view bytes)
{
    std::shared_ptr<TextTableSet> set;
    StoreResult r = ParseLanguageText(bytes, set);
    EXPECT_TRUE(r) << r.error;
    return set;
}

// Parses the fixture anew on each call, so a test may hide entries in its set without changing
// what another test sees.
std::shared_ptr<TextTableSet> Markers()
{
    std::shared_ptr<TextTableSet> set;
    StoreResult r = ParseLanguageFile(kMarkers, set);
    EXPECT_TRUE(r) << r.error;
    return set;
}

std::string U8(std::u16string_view s) { return Utf16ToUtf8(s); }

// For tests that touch the installed tables or the lookup arrays. Both outlive a single test, so
// they are put back after each one; otherwise the result would depend on the order in which tests
// run.
class CurrentTables : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClearTextTables();
        ResetLookupTexts();
    }
};

TEST(LanguageFile, ReadsFormsObjectsAndEntriesInFileOrder)
{
    auto set = Markers();
    ASSERT_TRUE(set);
    // An empty expected text stands for two outcomes that GetText does not tell apart: nothing
    // found under that form, object and number, and an entry that is there but empty. The Message
    // rows show the second kind: entry 1 is empty, yet the next caption is still number 2 and does
    // not move up.
    struct Case {
        const char* form;
        const char* object;
        int number;
        const char* text;
    } cases[] = {
        {"mainWin", "StartBtn", 0, "main-start-0"},
        {"mainWin", "StartBtn", 1, "main-start-1"},
        {"mainWin", "StartBtn", 2, ""}, // no such entry
        {"mainWin", "startbtn", 0, ""}, // names differ in case
        {"MainWin", "StartBtn", 0, ""},
        {"mainWin", "Kinds", 1, "*kind-1"}, // the star stays part of the text
        {"mainWin", "Nested", 0, ""},       // an element with children gives the empty text
        {"mainWin", "Nested", 1, "a & b < c"},
        {"mainWin", "Early", 0, "early-0"}, // a Name after the first Object: the earlier form's name
        {"AboutForm", "Late", 0, "late-0"},
        {"AboutForm", "Hidden", 0, ""}, // objects under unknown elements are skipped
        {"NoForm", "Message", 0, "message-0"},
        {"NoForm", "Message", 1, ""}, // an empty Caption keeps its place
        {"NoForm", "Message", 2, "message-2"},
        {"lower", "X", 0, ""}, // "language" is not "Language"
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(set->GetText(c.form, c.object, c.number)), c.text) << c.form << "/" << c.object << "/" << c.number;
}

// Encoding and Caption of a form stay in force for later forms until one gives its own value. An
// empty element counts as a value, a missing one does not.
TEST(LanguageFile, FormValuesCarryForwardAndNamelessObjectsAreDropped)
{
    auto set = Markers();
    // The pointers returned here belong to the set, so it has to stay alive in this scope while
    // they are used.
    const TextTable* start = set->FindTextTable("mainWin", "StartBtn");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Encoding, u"utf-8");
    EXPECT_EQ(start->FormCaption, u"main-caption");
    EXPECT_EQ(start->Type, u"TButton");
    EXPECT_EQ(start->Hint, u"main-start-hint");
    // The second form has no Encoding or Caption: the first form's stand.
    const TextTable* late = set->FindTextTable("AboutForm", "Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->Encoding, u"utf-8");
    EXPECT_EQ(late->FormCaption, u"main-caption");
    // A later form's empty Caption replaces it.
    EXPECT_EQ(set->FindTextTable("NoForm", "Message")->FormCaption, u"");

    // Walks the list itself instead of looking names up, because a lookup cannot show a second
    // table of the same name or one without a name.
    int tables = 0;
    for (const TextTable* t = set->tables().head; t != nullptr; t = t->next) {
        EXPECT_FALSE(t->ObjectName.empty());
        ++tables;
    }
    // StartBtn, EmptyObj, Kinds, StartBtn again, Nested, Early, Late, Message, LookupCourses.
    EXPECT_EQ(tables, 9);
    const TextTable* empty = set->FindTextTable("mainWin", "EmptyObj");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->entries.count, 0);
    // A table without entries answers -1, as its last number is one below 0. A table that does not
    // exist answers 0 instead, as checked in PositionsCountOnlyVisibleEntries, so the two cases
    // can be told apart.
    EXPECT_EQ(set->GetLastTextId("mainWin", "EmptyObj"), -1);
}

TEST(TextTables, TheFirstOfTwoEqualTablesAnswersEveryLookup)
{
    auto set = Markers();
    EXPECT_EQ(U8(set->GetText("mainWin", "StartBtn", 0)), "main-start-0");
    EXPECT_EQ(set->GetLastTextId("mainWin", "StartBtn"), 1);
    EXPECT_EQ(set->FindTextTable("mainWin", "StartBtn")->Type, u"TButton");
    // The duplicate is still in the list, in its place.
    const TextTable* second = set->FindTextTable("mainWin", "StartBtn")->next->next->next;
    // Three links on from the first StartBtn: EmptyObj, Kinds, then the second StartBtn. The
    // string is checked with ASSERT so that a change in the fixture's order stops here and the
    // entry of some other table is not read.
    ASSERT_EQ(second->ObjectName, u"StartBtn");
    EXPECT_EQ(U8(set->EntryOf(*second, 0)->Text.view()), "main-start-duplicate");
}

TEST(TextTables, PositionsCountOnlyVisibleEntries)
{
    auto set = Markers();
    // Before a combo box hides anything, positions equal numbers.
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(set->GetTextIdAtPosition("mainWin", "Kinds", n), n);
        EXPECT_EQ(set->GetTextPosition("mainWin", "Kinds", n), n);
    }
    // Kinds has the entries 0, 1 and 2. With 1 hidden, 0 stands at position 0 and 2 moves up to
    // position 1.
    set->FindTextEntry("mainWin", "Kinds", 1)->hidden = 1;
    // Position 2 no longer exists and gives -1, the same answer as an invalid position.
    struct Case {
        int position, id;
    } byPosition[] = {{-1, -1}, {0, 0}, {1, 2}, {2, -1}};
    for (auto c : byPosition) EXPECT_EQ(set->GetTextIdAtPosition("mainWin", "Kinds", c.position), c.id) << c.position;
    // A number's position is the count of visible entries up to and including it, less one. Hidden
    // entry 1 therefore shares position 0 with the entry before it, entry 2 gets 2 - 1 = 1, and
    // number 3, which is not in the table, gives -1.
    struct Case2 {
        int number, position;
    } byNumber[] = {{0, 0}, {1, 0}, {2, 1}, {3, -1}};
    for (auto c : byNumber) EXPECT_EQ(set->GetTextPosition("mainWin", "Kinds", c.number), c.position) << c.number;

    // A hidden first entry answers position -1.
    set->FindTextEntry("mainWin", "Kinds", 0)->hidden = 1;
    // By the same count, hidden entry 0 has no visible entry up to it, so its position is 0 - 1 =
    // -1. A caller that passes -1 for "nothing selected" can thus get number 0 back, where the
    // table above gave -1.
    EXPECT_EQ(set->GetTextIdAtPosition("mainWin", "Kinds", -1), 0);
    // Missing tables.
    EXPECT_EQ(set->GetTextIdAtPosition("mainWin", "None", 0), -1);
    EXPECT_EQ(set->GetTextPosition("mainWin", "None", 0), -1);
    EXPECT_EQ(set->GetLastTextId("mainWin", "None"), 0);
    // The last number, not the count: entries 0 to 4 make five courses, the ones
    // LookupArraysTakeTheFilledPositionsAndKeepTheRest reads.
    EXPECT_EQ(set->GetLastTextId("NoForm", "LookupCourses"), 4);
}

// A load replaces the current set only after the whole file has parsed. Until then, and after any
// failure, GetText goes on answering from the old one.
TEST_F(CurrentTables, AFailedLoadKeepsTheTextsShown)
{
    ASSERT_TRUE(LoadLanguageFile(kMarkers));
    EXPECT_EQ(U8(GetText("NoForm", "Message", 0)), "message-0");
    test::TempWorkDir dir;
    // Elements left open, no markup at all, and a file of zero bytes.
    const char* broken[] = {"<Zembrik><Language>", "not xml at all", ""};
    for (const char* bytes : broken) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the load below opens the file. Opening it again also cuts off what the previous
        // round wrote.
        std::ofstream(dir.path() / "broken.xml", std::ios::binary) << bytes;
        EXPECT_FALSE(LoadLanguageFile(dir.path() / "broken.xml")) << bytes;
        EXPECT_EQ(U8(GetText("NoForm", "Message", 0)), "message-0");
    }
    EXPECT_FALSE(LoadLanguageFile(dir.path() / "missing.xml"));
    EXPECT_EQ(U8(GetText(UiTextRef{"NoForm", "Message", 2})), "message-2");
    ClearTextTables();
    // With no tables installed a lookup still works and gives the empty text.
    EXPECT_EQ(GetText("NoForm", "Message", 0), u"");
}

// Readers share ownership of the set they hold, so installing another one must neither change nor
// free it under them. The worker looks texts up while the main thread swaps the set 200 times.
TEST_F(CurrentTables, AWorkerKeepsTheSetItHoldsWhileANewOneIsLoaded)
{
    ASSERT_TRUE(LoadLanguageFile(kMarkers));
    // Taken before the first swap. It is read again after the last one, when a different set has
    // been installed.
    std::shared_ptr<TextTableSet> held = CurrentTextTables();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        while (!stop) {
            // GetText finds the current set by itself on every call, so the worker meets both sets
            // over time. The text is kept as a string of its own, so the comparisons below do not
            // depend on the set still being installed.
            std::u16string t = GetText("NoForm", "Message", 0);
            // Only the two whole texts are right. Anything else, the empty text included, means a
            // lookup ran into a swap. Failures are counted here and checked once after the join.
            if (t != u"message-0" && t != u"other-0") ++wrong;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto other = ParseOk("<a><Language><Form><Name>NoForm</Name><Object><Name>Message</Name>"
                             "<Caption>other-0</Caption></Object></Form></Language></a>");
        // Odd rounds install the small set and even rounds a fresh copy of the fixture. Round 199
        // is odd, so "other-0" is current at the end while the held set must still say
        // "message-0".
        InstallTextTables(i % 2 ? other : Markers());
    }
    // Must come before the join: the worker leaves its loop only when it sees this flag.
    stop = true;
    worker.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(U8(held->GetText("NoForm", "Message", 0)), "message-0");
}

TEST(LanguageFile, HonoursTheDeclaredEncoding)
{
    const std::string body = "<Language><Form><Name>NoForm</Name><Object><Name>Message</Name><Caption>";
    const std::string tail = "</Caption></Object></Form></Language></a>";
    // Has the Turkish letters ğ, ı, İ and ş, which Latin-1 lacks, so reading the windows-1254
    // bytes as Latin-1 would show up as wrong text.
    const std::u16string want = u"Çığ düştü, İş öğün şükür";
    const std::string utf8 = Utf16ToUtf8(want);

    // Writes each 16-bit unit as two bytes by shifting, so the byte order is the one asked for
    // whatever the host uses. The declaration says only UTF-16; without a byte order mark the
    // reader has to find the order from the bytes.
    auto utf16 = [&](bool bigEndian, bool bom) {
        std::u16string text = Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>" + body + utf8 + tail);
        std::string bytes;
        if (bom) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return bytes;
    };
    // The same text in Windows-1254 (Turkish).
    std::string cp1254 = "<?xml version=\"1.0\" encoding=\"windows-1254\"?><a>" + body +
                         "\xC7\xFD\xF0 d\xFC\xFEt\xFC, \xDD\xFE \xF6\xF0\xFCn \xFE\xFCk\xFCr" + tail;
    // The BOM row for UTF-8 has no declaration, so there the mark alone has to do, and it must not
    // count as content before the root element. With neither mark nor declaration the text is read
    // as UTF-8, the default of XML.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>" + body + utf8 + tail},
        {"utf-8 with BOM", "\xEF\xBB\xBF<a>" + body + utf8 + tail},
        {"no declaration", "<a>" + body + utf8 + tail},
        {"utf-16le with BOM", utf16(false, true)},
        {"utf-16be with BOM", utf16(true, true)},
        {"utf-16le without BOM", utf16(false, false)},
        {"windows-1254", cp1254},
    };
    // One set per row, so a text left over from the row before cannot satisfy the check.
    for (const Case& c : cases) {
        std::shared_ptr<TextTableSet> set;
        StoreResult r = ParseLanguageText(c.bytes, set);
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        EXPECT_EQ(U8(set->GetText("NoForm", "Message", 0)), utf8) << c.name;
    }

    std::shared_ptr<TextTableSet> set;
    EXPECT_FALSE(ParseLanguageText("<?xml version=\"1.0\" encoding=\"no-such-code\"?><a/>", set));
    // The view made from this literal ends at its zero byte. The parser therefore gets the
    // little-endian mark and a single byte, which cannot form a unit.
    EXPECT_FALSE(ParseLanguageText("\xFF\xFE<\0a", set)); // half a UTF-16 unit
    // Neither failed parse may put a set, not even an empty one, into the caller's pointer.
    EXPECT_EQ(set, nullptr);
}

TEST(LanguageFile, TextsComeOutWholeUpToTheEntryCapacity)
{
    const std::string longText(700, 'x');
    auto set =
        ParseOk("<a><Language><Form><Name>NoForm</Name><Object><Name>Help</Name><Caption>" + std::string(300, 'y') +
                "</Caption><Caption>" + longText + "</Caption></Object></Form></Language></a>");
    // Sizes are in UTF-16 units. 300 fits and comes back whole; 700 is cut to 499, without the
    // parse failing.
    EXPECT_EQ(set->GetText("NoForm", "Help", 0).size(), 300u);
    EXPECT_EQ(set->GetText("NoForm", "Help", 1).size(), 499u);
    // Messages shown after a path start with a blank, and keep it.
    auto blank = ParseOk("<a><Language><Form><Name>NoForm</Name><Object><Name>M</Name>"
                         "<Caption> dosyası okunamadı.</Caption></Object></Form></Language></a>");
    EXPECT_EQ(U8(blank->GetText("NoForm", "M", 0)), " dosyası okunamadı.");
}

// The code ends up in a path, so whatever is not exactly two letters from a to z is replaced by
// tr. That keeps "../x" and "e/" from leading out of the folder. The path is built by name only:
// "de" gives its own file name although no such file is made here.
TEST(LanguageFile, OnlyATwoLetterLowerCaseCodeBecomesAFileName)
{
    struct Case {
        std::u16string code;
        const char* file;
    } cases[] = {
        {u"en", "Language_en.xml"},   {u"tr", "Language_tr.xml"}, {u"de", "Language_de.xml"},
        {u"", "Language_tr.xml"},     {u"EN", "Language_tr.xml"}, {u"eng", "Language_tr.xml"},
        {u"../x", "Language_tr.xml"}, {u"e/", "Language_tr.xml"}, {u"ş", "Language_tr.xml"},
    };
    for (const Case& c : cases) {
        std::filesystem::path p = LanguageFilePath("db", c.code);
        EXPECT_EQ(p.parent_path(), std::filesystem::path("db"));
        EXPECT_EQ(p.filename().string(), c.file) << U8(c.code);
    }
}

// Unlike LanguageFilePath, the choice depends on which files exist: first the file of the wanted
// code, then the Turkish one, then nothing.
TEST(LanguageFile, StartUpFallsBackToTurkishAndThenToNothing)
{
    test::TempWorkDir dir;
    const auto db = dir.path() / "db";
    std::filesystem::create_directories(db);
    EXPECT_EQ(ChooseLanguageFile(db, u"en"), std::nullopt);
    // A bare root element is enough, since choosing a file does not need any texts in it.
    std::ofstream(db / "Language_tr.xml") << "<a/>";
    // The returned code is that of the file chosen, not the one asked for, so a caller that stores
    // it stores "tr" when "en" had no file.
    struct Case {
        std::u16string code;
        const char* file;
        const char* chosen;
    } cases[] = {
        {u"en", "Language_tr.xml", "tr"}, // no English file yet
        {u"", "Language_tr.xml", "tr"},
        {u"../db/Language_tr", "Language_tr.xml", "tr"},
    };
    for (const Case& c : cases) {
        auto choice = ChooseLanguageFile(db, c.code);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->path.filename(), c.file);
        EXPECT_EQ(choice->code, c.chosen);
    }
    // The same request as in the first row now finds its file and no longer falls back.
    std::ofstream(db / "Language_en.xml") << "<a/>";
    auto english = ChooseLanguageFile(db, u"en");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->path, db / "Language_en.xml");
    EXPECT_EQ(english->code, "en");
}

TEST_F(CurrentTables, LookupArraysTakeTheFilledPositionsAndKeepTheRest)
{
    // The built-in Turkish texts, in place before any file is read. These checks hold only if no
    // earlier test left the arrays changed, which is why the fixture resets them.
    EXPECT_EQ(LookupCourses[1], u"Türkçe");
    EXPECT_EQ(LookupCourses[5], u"İngilizce");
    EXPECT_EQ(LookupGrade[3], u"1. Sınıf");
    EXPECT_EQ(LookupExamTypes[3], u"Soru Bankası");
    EXPECT_EQ(LookupMyExamTypes[2], u"Bileşik");
    LoadLookupTexts(*Markers());
    // The fixture's five courses fill positions 0 to 4. Position 5 onwards keeps the built-in
    // texts, so the array can hold both languages after a load.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LookupCourses[i].utf8(), "course-" + std::to_string(i));
    EXPECT_EQ(LookupCourses[5], u"İngilizce");
    EXPECT_EQ(LookupCourses[7], u"Hayat Bilgisi");
    // The file has no grade table: the grades stay.
    EXPECT_EQ(LookupGrade[11], u"Lise Hz.");

    // More entries than the array holds, and texts longer than its texts.
    std::string captions;
    // Twenty captions of 25 equal letters, a to t. The letter tells which caption reached a
    // position, and the length shows where it was cut.
    for (int i = 0; i < 20; ++i) captions += "<Caption>" + std::string(25, static_cast<char>('a' + i)) + "</Caption>";
    // The parsed set is a temporary of this statement. The checks below read the arrays after it,
    // so these have to hold the texts themselves and not views into the set.
    LoadLookupTexts(*ParseOk("<a><Language><Form><Name>NoForm</Name><Object><Name>LookupExamTypes</Name>" + captions +
                             "</Object></Form></Language></a>"));
    EXPECT_EQ(LookupExamTypes[0].utf8(), std::string(19, 'a'));
    // Position 15 gets the sixteenth caption, 'a' + 15 = 'p', cut to 19 letters like the first
    // one. The captions after it must not disturb what is stored.
    EXPECT_EQ(LookupExamTypes[15].utf8(), std::string(19, 'p'));
}

} // namespace
} // namespace zembrik
