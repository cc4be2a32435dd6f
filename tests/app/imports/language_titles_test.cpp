// The header searches find many titles by containment, so the shipped
// wordings must keep clear of each other.

#include "model/language_file.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// The result keeps the order of the numbers asked for, so a position reported by Clashes is a
// place in that list and not a title number.
std::vector<std::u16string> Titles(const TextTableSet& set, std::initializer_list<int> numbers)
{
    std::vector<std::u16string> out;
    for (int n : numbers) out.emplace_back(set.GetText("NoForm", "ImportExcelColumns", n));
    return out;
}

// Each pair where one text occurs inside the other.
std::vector<std::string> Clashes(const std::vector<std::u16string>& texts)
{
    // Both directions of a pair are tried, so equal texts are reported twice. An empty text is
    // found in each of the others. For Topic and Topic No the result is the single entry 0 in 1.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < texts.size(); ++j)
            if (i != j && texts[j].find(texts[i]) != std::u16string::npos)
                out.push_back(std::to_string(i) + " in " + std::to_string(j));
    return out;
}

class ShippedTitles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so the tests may use set_
        // without a null check.
        const StoreResult r =
            ParseLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / GetParam(), set_);
        ASSERT_TRUE(r.ok) << GetParam();
        ASSERT_NE(set_, nullptr);
    }
    std::shared_ptr<TextTableSet> set_;
};

TEST_P(ShippedTitles, TopicTableTitlesAreFilledAndApart)
{
    const std::vector<std::u16string> table = Titles(*set_, {23, 24, 11, 12, 13, 14, 15, 16, 17, 18});
    for (const std::u16string& t : table) EXPECT_FALSE(t.empty()) << GetParam();
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // clashing pairs.
    EXPECT_EQ(Clashes(table), std::vector<std::string>{}) << GetParam();
}

TEST_P(ShippedTitles, TypeKeywordsAreApartAndHoldNoTitle)
{
    const std::vector<std::u16string> types = Titles(*set_, {19, 20, 21, 22});
    for (const std::u16string& t : types) EXPECT_FALSE(t.empty()) << GetParam();
    EXPECT_EQ(Clashes(types), std::vector<std::string>{}) << GetParam();
    // A type cell that held a title of the first group would move the header row.
    for (const std::u16string& type : types)
        for (const std::u16string& title : Titles(*set_, {13, 23, 14, 15}))
            EXPECT_EQ(type.find(title), std::u16string::npos) << GetParam();
}

TEST_P(ShippedTitles, GradeWordsAreFilled)
{
    for (const std::u16string& t : Titles(*set_, {6, 7, 8})) EXPECT_FALSE(t.empty()) << GetParam();
    EXPECT_FALSE(set_->GetText("NoForm", "ExcelFileNames", 0).empty()) << GetParam();
    // The message must keep its %s, the place where a text is put in.
    EXPECT_NE(set_->GetText("NoForm", "Message", 65).find(u"%s"), std::u16string_view::npos) << GetParam();
}

std::vector<std::u16string> RosterTitles(const TextTableSet& set, std::initializer_list<int> numbers)
{
    std::vector<std::u16string> out;
    for (int n : numbers) out.emplace_back(set.GetText("NoForm", "ExcelColumnsForMySchool", n));
    return out;
}

TEST_P(ShippedTitles, RosterTitlesAreFilledAndApart)
{
    // All ten numbers are asked for in rising order, so a position in this list equals the title
    // number. The marker loop below relies on that.
    const std::vector<std::u16string> all = RosterTitles(*set_, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (const std::u16string& t : all) EXPECT_FALSE(t.empty()) << GetParam();
    // Titles 1 to 4 and 5 to 9 are compared as two groups, so a title may occur in one of the
    // other group unless it is a marker.
    EXPECT_EQ(Clashes(RosterTitles(*set_, {1, 2, 3, 4})), std::vector<std::string>{}) << GetParam();
    EXPECT_EQ(Clashes(RosterTitles(*set_, {5, 6, 7, 8, 9})), std::vector<std::string>{}) << GetParam();
    // The school heading and the two row markers stand in no other title:
    // a cell or line that holds one is taken for it.
    for (int marker : {0, 1, 5}) {
        // One direction is enough: a marker may contain another title, but no other title may
        // contain the marker.
        for (int other = 0; other < 10; ++other) {
            if (other == marker) continue;
            EXPECT_EQ(all[static_cast<std::size_t>(other)].find(all[static_cast<std::size_t>(marker)]),
                      std::u16string::npos)
                << GetParam() << ": " << marker << " in " << other;
        }
    }
    EXPECT_FALSE(set_->GetText("NoForm", "ExcelFileNames", 2).empty()) << GetParam();
}

// Each test above runs once per name listed here, so a further language file is checked only after
// its name is added.
INSTANTIATE_TEST_SUITE_P(Both, ShippedTitles, ::testing::Values("Language_tr.xml", "Language_en.xml"));

} // namespace
} // namespace zembrik
