// What a page build tells its progress dialog: a walk over the page's
// pupils counts one step per pupil, whatever frames each one makes, and a
// walk inside a counted one leaves the count alone.

#include "app/support/card_fixture.h"

#include "report_model/build_steps.h"
#include "report_model/exam_summary.h"
#include "report_model/report_cards.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// The route's calls in order: "step", "counted", "total N".
struct Recorder {
    std::vector<std::string> calls;
    BuildSteps scope{[this] { calls.emplace_back("step"); }, [this] { calls.emplace_back("counted"); },
                     [this](int total) { calls.push_back("total " + std::to_string(total)); }};

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

TEST(BuildCount, OnlyTheOutermostWalkCountsAndItsEndClearsTheCount)
{
    Recorder r;
    {
        BuildCount schools(2);
        schools.Step();
        BuildStep(); // a frame of the first school
        {
            BuildCount pupils(40);
            pupils.Step();
        }
        schools.Step();
    }
    BuildStep();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"total 2", "counted", "step", "step", "counted", "total 0", "step"}));
}

TEST(BuildCount, ACancelFromACountedStepEndsTheBuild)
{
    struct Cancelled {};
    BuildSteps steps([] {}, [] { throw Cancelled(); }, [](int) {});
    BuildCount walk(3);
    EXPECT_THROW(walk.Step(), Cancelled);
    EXPECT_TRUE(steps.ended());
}

TEST(BuildCount, WithoutAScopeNothingHappens)
{
    BuildCount walk(3);
    EXPECT_NO_THROW(walk.Step());
    EXPECT_NO_THROW(BuildStep());
}

using PagesCount = CardData;

// The exam summary and the card page of three listed pupils (one who sat
// nothing, one listed twice): a counted step per pupil in each walk over
// them (the summary reads every pupil's results once to size its page and
// again for its rows), while their frames step uncounted.
TEST_F(PagesCount, APupilsPageCountsItsPupilsNotItsFrames)
{
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    const std::vector<ReportId> listed = {{st->SID, 0, 0}, {none->SID, 0, 0}, {st->SID, 0, 0}};
    struct Build {
        const char* name;
        int walks;
        std::function<StackedPage()> build;
    };
    const Build builds[] = {
        {"summary", 2,
         [&] {
             ReportInputs in = inputs(twice);
             in.listedIds = listed;
             return BuildStudentExamSummaryReport(in, ReportRequest{});
         }},
        {"cards", 1,
         [&] {
             ReportInputs in = inputs(twice);
             in.listedIds = listed;
             return BuildStudentCardReport(in, twice, twice->instances.head, false, ReportRequest{}, 0);
         }},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        Recorder r;
        const StackedPage page = b.build();
        ASSERT_GE(page.frames.size(), 4U);
        ASSERT_FALSE(r.calls.empty());
        const std::string total = "total " + std::to_string(3 * b.walks);
        EXPECT_EQ(r.calls.front(), total);
        EXPECT_EQ(r.calls.back(), "total 0");
        EXPECT_EQ(r.count("counted"), 3 * b.walks);
        EXPECT_EQ(r.count(total), 1);
        EXPECT_GE(r.count("step"), static_cast<int>(page.frames.size()));
    }
}

// The summary of every listed pupil reads each one's results before it makes
// a frame: a Cancel there ends the page with nothing made, not after the
// first half of the build.
TEST_F(PagesCount, TheExamSummaryTakesACancelWhileItSizesItsPage)
{
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    ReportInputs in = inputs(twice);
    for (int k = 0; k < 4; ++k) in.listedIds.push_back({st->SID, 0, 0});
    struct Cancelled {};
    for (const int at : {1, 3, 4}) {
        SCOPED_TRACE(at);
        int counted = 0, frames = 0;
        const BuildSteps steps([&] { ++frames; },
                               [&] {
                                   if (++counted == at) throw Cancelled();
                               },
                               [](int) {});
        const StackedPage page = BuildStudentExamSummaryReport(in, ReportRequest{});
        EXPECT_TRUE(steps.ended());
        EXPECT_TRUE(page.failed);
        EXPECT_EQ(frames, 0);
        EXPECT_TRUE(page.frames.empty());
    }
}

} // namespace
} // namespace zembrik
