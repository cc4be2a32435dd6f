// The report page shows only the frames within reach of the view; scrolling,
// keys and resizing bring the others in, and a placement grows the page once.

#include "app/platform/qt_app.h"

#include "reports/report_page.h"

#include "common/heap_setup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace zembrik {
namespace {

constexpr int kFrameHeight = 100;
constexpr int kFrames = 300; // 30,000 px: many screens

FrameModel Row(int i)
{
    FrameModel m;
    m.className = "TTestRow";
    m.objectName = "Row" + std::to_string(i);
    m.x = 10;
    m.y = i * kFrameHeight;
    m.w = 300;
    m.h = kFrameHeight;
    FrameItem box;
    box.name = "SelectedBox";
    box.type = ControlType::CheckBox;
    box.x = 4;
    box.y = 4;
    box.w = 20;
    box.h = 20;
    m.add(box);
    return m;
}

struct PageFixture : ::testing::Test {
    test::QtApp app;
    ReportPage page;

    void SetUp() override
    {
        page.resize(400, 300);
        page.show();
        const ReportPage::Placement placing(page);
        for (int i = 0; i < kFrames; ++i) page.addFrame(Row(i));
    }
    // The part of the canvas the view shows.
    QRect view() const
    {
        return QRect(QPoint(page.horizontalScrollBar()->value(), page.verticalScrollBar()->value()),
                     page.viewport()->size());
    }
    // Every frame the view touches is shown; frames far from it are hidden
    // and have no widget.
    void expectShownNearView(const std::string& where) const
    {
        const QRect seen = view();
        const int reach = 3 * std::max(seen.height(), 1000);
        const QRect far = seen.adjusted(0, -reach, 0, reach);
        for (const ReportFrame* f : page.frames()) {
            const QRect r = f->pageGeometry();
            if (r.intersects(seen)) {
                EXPECT_TRUE(f->isVisible()) << where << " " << r.y();
                // The widget stands where the view shows its page position.
                if (f->widget() != nullptr) {
                    EXPECT_EQ(f->widget()->pos(), r.topLeft() - page.scrollPosition()) << where << " " << r.y();
                }
            }
            if (!r.intersects(far)) {
                EXPECT_FALSE(f->isVisible()) << where << " " << r.y();
                EXPECT_EQ(f->widget(), nullptr) << where << " " << r.y();
            }
        }
    }
    int shownCount() const
    {
        int shown = 0;
        for (const ReportFrame* f : page.frames()) shown += f->isVisible() ? 1 : 0;
        return shown;
    }
    int widgetCount() const
    {
        // Dropped widgets go at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return static_cast<int>(page.viewport()->findChildren<ReportFrameWidget*>().size());
    }
};

TEST_F(PageFixture, ScrollingShowsTheFramesItReaches)
{
    ASSERT_EQ(page.frames().size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(page.pageSize().height(), kFrames * kFrameHeight);
    EXPECT_EQ(page.verticalScrollBar()->maximum(), kFrames * kFrameHeight - page.viewport()->height());
    expectShownNearView("top");

    struct Step {
        const char* name;
        void (*move)(ReportPage&);
    };
    const Step steps[] = {
        {"end key", [](ReportPage& p) { QTest::keyClick(&p, Qt::Key_End); }},
        {"home key", [](ReportPage& p) { QTest::keyClick(&p, Qt::Key_Home); }},
        {"page down", [](ReportPage& p) { QTest::keyClick(&p, Qt::Key_PageDown); }},
        {"wheel", [](ReportPage& p) { p.scrollByWheel(-4 * 2000); }},
        {"scroll bar", [](ReportPage& p) { p.verticalScrollBar()->setValue(15000); }},
        {"ctrl+end", [](ReportPage& p) { QTest::keyClick(&p, Qt::Key_End, Qt::ControlModifier); }},
    };
    for (const Step& s : steps) {
        s.move(page);
        expectShownNearView(s.name);
        EXPECT_LT(shownCount(), kFrames / 4) << s.name;
        EXPECT_LT(widgetCount(), kFrames / 4) << s.name;
    }
    EXPECT_TRUE(page.frames().back()->isVisible());
    EXPECT_FALSE(page.frames().front()->isVisible());
}

TEST_F(PageFixture, AHiddenFrameKeepsItsPlaceAndItsControls)
{
    ReportFrame* last = page.frames().back();
    ASSERT_FALSE(last->isVisible());
    EXPECT_EQ(last->widget(), nullptr);
    EXPECT_EQ(last->model().objectName, "Row299");
    EXPECT_EQ(last->pageGeometry(), QRect(10, (kFrames - 1) * kFrameHeight, 300, kFrameHeight));
    std::string changed;
    last->onChange = [&](const std::string& item) { changed = item; };
    last->setChecked("SelectedBox", true);
    EXPECT_EQ(changed, "SelectedBox");
    EXPECT_TRUE(page.models().back()->item("SelectedBox")->checked);
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    ASSERT_TRUE(last->isVisible());
    auto* box = last->widget()->findChild<QCheckBox*>(QStringLiteral("SelectedBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
}

TEST_F(PageFixture, ATallerViewShowsMoreFrames)
{
    const int before = shownCount();
    ReportFrame* lower = page.frames()[50]; // 5,000 px down
    ASSERT_FALSE(lower->isVisible());
    page.resize(400, 6000);
    ASSERT_GT(view().height(), 5000);
    expectShownNearView("taller");
    EXPECT_TRUE(lower->isVisible());
    EXPECT_GT(shownCount(), before);
}

TEST_F(PageFixture, APlacementGrowsThePageOnceAtItsEnd)
{
    page.clearPage();
    EXPECT_TRUE(page.frames().empty());
    EXPECT_EQ(page.pageSize(), QSize(1, 1));
    {
        const ReportPage::Placement outer(page);
        {
            const ReportPage::Placement inner(page);
            page.addFrame(Row(0));
            page.addFrame(Row(40));
        }
        // Still inside the outer placement: the page has not grown yet.
        EXPECT_EQ(page.pageSize(), QSize(1, 1));
        EXPECT_FALSE(page.frames().front()->isVisible());
    }
    EXPECT_EQ(page.pageSize(), QSize(310, 41 * kFrameHeight));
    EXPECT_TRUE(page.frames().front()->isVisible());
    EXPECT_FALSE(page.frames().back()->isVisible());

    // Without a placement a frame grows the page at once.
    FrameModel wide = Row(1);
    wide.w = 700;
    EXPECT_TRUE(page.addFrame(std::move(wide))->isVisible());
    EXPECT_EQ(page.pageSize(), QSize(710, 41 * kFrameHeight));
    EXPECT_FALSE(page.addFrame(Row(80))->isVisible());
    EXPECT_EQ(page.pageSize().height(), 81 * kFrameHeight);
}

// Qt caps a widget at 16,777,215 pixels; frames far below that are reached
// by scrolling like any other, and they show where the view is.
TEST(ReportPageHeight, FramesBeyondTheWidgetLimitAreReachedByScrolling)
{
    test::QtApp app;
    ReportPage page;
    page.resize(400, 300);
    page.show();
    {
        const ReportPage::Placement placing(page);
        for (int y : {0, 17'000'000, 30'000'000}) {
            FrameModel m = Row(0);
            m.objectName = "At" + std::to_string(y);
            m.y = y;
            page.addFrame(std::move(m));
        }
    }
    EXPECT_EQ(page.pageSize().height(), 30'000'000 + kFrameHeight);
    QScrollBar* bar = page.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 30'000'000 + kFrameHeight - page.viewport()->height());
    for (std::size_t i : {1u, 2u}) {
        ReportFrame* f = page.frames()[i];
        bar->setValue(f->pageGeometry().y() - 50);
        ASSERT_TRUE(f->isVisible()) << f->pageGeometry().y();
        EXPECT_FALSE(page.frames()[0]->isVisible());
        // On screen where the view shows its page position, wholly in view.
        EXPECT_EQ(f->widget()->mapTo(page.viewport(), QPoint(0, 0)), QPoint(10, f->pageGeometry().y() - bar->value()));
        EXPECT_TRUE(page.viewport()->rect().contains(f->widget()->geometry()));
    }
    QTest::keyClick(&page, Qt::Key_End);
    EXPECT_TRUE(page.frames()[2]->isVisible());
    EXPECT_FALSE(page.frames()[1]->isVisible());
}

long long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The program's heap keeps what it frees, for the speed of the next build;
// a page that held more than kReturnedAfter gives it back to the system when
// it is cleared for the next one.
TEST(ReportPageMemory, AClearedLargePageGivesItsMemoryBack)
{
    if (!HeapSetUpApplies()) GTEST_SKIP() << "a sanitizer's allocator keeps its own heap";
    PrepareHeapForLargeStores();
    test::QtApp app;
    ReportPage page;
    constexpr std::size_t kCaption = std::size_t{48} << 10; // 96 KiB of text a frame
    constexpr std::size_t kHeld = 2 * ReportPage::kReturnedAfter;
    const auto held = static_cast<long long>(kHeld);
    const auto rows = static_cast<int>(kHeld / (kCaption * sizeof(char16_t)));
    const long long before = ResidentBytes();
    {
        const ReportPage::Placement placing(page);
        for (int i = 0; i < rows; ++i) {
            FrameModel m = Row(i);
            m.items.front().caption.assign(kCaption, static_cast<char16_t>(u'a' + i % 26));
            page.addFrame(std::move(m));
        }
    }
    const long long withPage = ResidentBytes();
    ASSERT_GT(withPage - before, held * 9 / 10);
    page.clearPage();
    EXPECT_LT(ResidentBytes(), withPage - held * 3 / 4);
}

} // namespace
} // namespace zembrik
