// The shipped language files hold every UI text the program's code names,
// with the conversions its use needs.

#include "model/language_file.h"
#include "model/lookup_texts.h"
#include "model/ui_text_format.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

// Root of the source tree, supplied by the build as a macro, so both the code scan and the
// language files are found whatever folder the test is run from.
const std::filesystem::path kSource = ZEMBRIK_SOURCE_DIR;

// One reference as written in the source. Leaving out the optional fourth argument gives empty
// conversions, which then demands a text without any. The file name in where only serves the
// failure message.
struct CollectedRef {
    std::string form, object, conversions, where;
    int number = 0;
};

// Every `UiTextRef name{"Form", "Object", n[, "conversions"]}` under app/.
std::vector<CollectedRef> CollectRefs()
{
    // White space may include line breaks, so a reference wrapped over several lines is found too.
    // The number must be written in digits. Groups 1 to 3 are form, object and number; group 4 is
    // the optional conversions and yields an empty string when absent.
    const std::regex ref(
        R"re(UiTextRef\s+\w+\s*\{\s*"([^"]*)"\s*,\s*"([^"]*)"\s*,\s*(\d+)\s*(?:,\s*"([^"]*)"\s*)?\})re");
    std::vector<CollectedRef> refs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "app")) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The match iterators point into this string, so it needs a name and must outlive the loop
        // below.
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), ref), end; it != end; ++it)
            refs.push_back({(*it)[1], (*it)[2], (*it)[4], entry.path().filename().string(), std::stoi((*it)[3])});
    }
    return refs;
}

// A parse failure is recorded here but does not stop the test, so callers assert that the set is
// not null before they use it.
std::shared_ptr<TextTableSet> Shipped(const char* code)
{
    std::shared_ptr<TextTableSet> set;
    StoreResult r = ParseLanguageFile(kSource / "data/db" / (std::string("Language_") + code + ".xml"), set);
    EXPECT_TRUE(r) << code << ": " << r.error;
    return set;
}

TEST(ShippedLanguageFiles, HoldEveryReferencedTextWithFittingConversions)
{
    const std::vector<CollectedRef> refs = CollectRefs();
    // The stores' messages at least; a regex that finds nothing must fail.
    ASSERT_GE(refs.size(), 6u);
    for (const char* code : {"tr", "en"}) {
        auto set = Shipped(code);
        ASSERT_TRUE(set);
        for (const CollectedRef& r : refs) {
            // An empty text counts as missing. The conversions must equal the reference's exactly,
            // so a text with one too many fails just like a text that lacks one.
            std::u16string_view text = set->GetText(r.form, r.object, r.number);
            const std::string where = std::string(code) + ": (" + r.form + ", " + r.object + ", " +
                                      std::to_string(r.number) + ") of " + r.where;
            EXPECT_FALSE(text.empty()) << where;
            EXPECT_EQ(UiTextConversions(text), std::optional<std::string>(r.conversions)) << where;
        }
    }
}

TEST(ShippedLanguageFiles, NameEveryGradeExamTypeAndCourse)
{
    for (const char* code : {"tr", "en"}) {
        auto set = Shipped(code);
        ASSERT_TRUE(set);
        // Grades 3 to 20 need a name, while grade 0 must stay without one.
        for (int grade = 3; grade <= 20; ++grade)
            EXPECT_FALSE(set->GetText(kNoForm, "LookupGrade", grade).empty()) << code << " grade " << grade;
        EXPECT_TRUE(set->GetText(kNoForm, "LookupGrade", 0).empty());
        for (const char* object : {"LookupExamTypes", "LookupMyExamTypes", "LookupCourses"})
            for (int n = 0; n < 8; ++n) EXPECT_FALSE(set->GetText(kNoForm, object, n).empty()) << code << object << n;
        // Every lookup text fits its array.
        for (const char* object : {"LookupGrade", "LookupExamTypes", "LookupMyExamTypes", "LookupCourses"}) {
            // The limits follow the arrays the texts are loaded into: LookupGrade holds 30 texts
            // of type WText<30>, the others 16 of WText<20>. A text may be one unit shorter than
            // that size, so 29 or 19.
            const std::size_t capacity = std::string_view(object) == "LookupGrade" ? 29 : 19;
            const TextTable* t = set->FindTextTable(kNoForm, object);
            ASSERT_NE(t, nullptr) << code << object;
            EXPECT_LE(t->entries.count, std::string_view(object) == "LookupGrade" ? 30 : 16);
            for (const TextEntry* e = t->entries.head; e != nullptr; e = e->next)
                EXPECT_LE(e->Text.size(), capacity) << code << " " << object << " " << e->Text.utf8();
        }
    }
}

TEST(ShippedLanguageFiles, TurkishIsTheDefaultAndKeepsTheBuiltInNames)
{
    auto tr = Shipped("tr");
    ASSERT_TRUE(tr);
    ResetLookupTexts();
    // The built-in texts are copied by value, because loading the Turkish file overwrites the same
    // global arrays. The first 8 courses and grades 0 to 20 must come out unchanged.
    std::array<WText<20>, 16> courses = LookupCourses;
    std::array<WText<30>, 30> grades = LookupGrade;
    LoadLookupTexts(*tr);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(LookupCourses[i], courses[i]) << i;
    for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(LookupGrade[i], grades[i]) << i;
    // The lookup arrays are global, so the built-in texts are put back for whatever test runs
    // next.
    ResetLookupTexts();
    EXPECT_EQ(LanguageFilePath(kSource / "data/db", u"").filename(), "Language_tr.xml");
}

TEST(ShippedLanguageFiles, BothFilesHaveTheSameTablesAndEntryCounts)
{
    auto tr = Shipped("tr");
    auto en = Shipped("en");
    ASSERT_TRUE(tr && en);
    const TextTable* a = tr->tables().head;
    const TextTable* b = en->tables().head;
    // Both lists are walked in step, so the tables must also come in the same order. The walk
    // stops at the end of the shorter list; the two null checks after it make sure that both ended
    // together.
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        EXPECT_EQ(a->FormName, b->FormName);
        EXPECT_EQ(a->ObjectName, b->ObjectName);
        EXPECT_EQ(a->Type, b->Type);
        EXPECT_EQ(a->entries.count, b->entries.count) << a->ObjectName.utf8();
        // The wording differs by language, so only whether each entry is empty is compared. A text
        // filled in one file and blank in the other fails.
        for (const TextEntry *x = a->entries.head, *y = b->entries.head; x != nullptr && y != nullptr;
             x = x->next, y = y->next)
            EXPECT_EQ(x->Text.empty(), y->Text.empty()) << a->ObjectName.utf8() << " " << x->number;
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

} // namespace
} // namespace zembrik
