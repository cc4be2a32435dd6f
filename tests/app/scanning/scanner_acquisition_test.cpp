// Scanned pages: the reduction, the file names, pages queued behind a
// running evaluation, and SANE's test backend as the device.

#include "scanning/scanner_acquisition.h"
#include "scanning/scanner_reading.h"

#include "model/language_file.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/sane_scanner.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Takes a scanned page from the device to an evaluated sheet. The first two tests call the page
// functions directly: reduction, file numbering and JPEG encoding. The fixture's tests build a
// ScannerAcquisition over a ScannerReading whose job is a lambda, so a page passes from the source
// function to a numbered file in the scan folder and then to that job, which notes the file name.
// Files are named by relative paths, so the temporary working folder must exist first.
TEST(ScannedPage, ReductionSizes)
{
    struct Case {
        int w, h, outW, outH;
    } cases[] = {
        {827, 1169, 400, 546}, // A4 at 100 dpi: cut to 800 x 1092, halved
        {480, 700, 400, 546},  // narrow: cut to 400 x 546
        {1700, 2400, 400, 546}, {300, 200, 300, 200}, {600, 400, 300, 200},
    };
    for (const Case& c : cases) {
        QImage page(c.w, c.h, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QImage out = ReducePage(page);
        EXPECT_EQ(out.size(), QSize(c.outW, c.outH)) << c.w << "x" << c.h;
    }
    // Only the top-left area is kept.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Paints the rows below the cut blue. Halving 1092 rows puts source rows 1090 and 1091 into
    // output row 545, which must stay white; scaling the whole page instead would bring blue into
    // it.
    for (int y = 1092; y < 1169; ++y)
        for (int x = 0; x < 827; ++x) page.setPixel(x, y, qRgb(0, 0, 255));
    const QImage out = ReducePage(page);
    EXPECT_EQ(out.pixel(200, 545), qRgb(255, 255, 255));
}

TEST(ScannedPage, NamesTakeTheNextFreeNumberAndTheGateIsMet)
{
    test::TempWorkDir dir;
    for (const char* n : {"Captured0000.jpg", "Captured0001.jpg", "Captured0003.jpg"}) std::ofstream(n) << "x";
    // Passed by reference: 0 and 1 are taken, so the search leaves it at 2, the number it handed
    // out, not the one after.
    int counter = 0;
    EXPECT_EQ(NextCapturedFile(".", counter), fs::path(".") / "Captured0002.jpg");
    EXPECT_EQ(counter, 2);
    // The caller steps past the number it used. The search then starts at 3, finds that file
    // present and settles on 4.
    ++counter;
    EXPECT_EQ(NextCapturedFile(".", counter), fs::path(".") / "Captured0004.jpg");

    sheetgen::ScanRequest sheet;
    sheet.marks.answers = "ABCDE";
    // A4 is about 8.27 x 11.69 inches, which at 100 dpi gives the 827 x 1169 pixels checked below.
    sheet.dpi = 100;
    sheetgen::writeScan("sheet.png", sheet);
    const QImage page(QStringLiteral("sheet.png"));
    ASSERT_EQ(page.size(), QSize(827, 1169));
    // A gate of 0 bytes is met whatever the reduced JPEG weighs, so the 400 x 546 picture is the
    // one returned.
    const std::string small = EncodePage(page, 0);
    QImage decoded;
    decoded.loadFromData(reinterpret_cast<const uchar*>(small.data()), static_cast<int>(small.size()), "JPG");
    EXPECT_EQ(decoded.size(), QSize(400, 546));
    // A gate above the reduced file keeps the cut page.
    const std::string kept = EncodePage(page, small.size() + 1);
    decoded.loadFromData(reinterpret_cast<const uchar*>(kept.data()), static_cast<int>(kept.size()), "JPG");
    EXPECT_EQ(decoded.size(), QSize(800, 1092));
    EXPECT_GT(kept.size(), small.size());
}

class Acquisition : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory("scans");
        ScannerReadingHost host;
        // Stands in for the engine: it reports a read sheet without opening the picture. The mutex
        // guards the list because the job may be called away from the test's thread.
        host.job = [this](const ScannerJobInput& in) {
            std::lock_guard lock(mutex);
            jobs.push_back(in.image.filename().string());
            ScannerJobOutput out;
            out.code = 0;
            out.text = "read";
            return out;
        };
        reading = std::make_unique<ScannerReading>(host);
        reading->ScanFolder = "scans";
    }

    // QCoreApplication keeps a reference to argc and uses argv, so these members are declared
    // before it and outlive it.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    test::TempWorkDir dir;
    std::mutex mutex;
    std::vector<std::string> jobs;
    // Declared last and so destroyed first, while the list, the mutex and the folder that its job
    // uses still exist.
    std::unique_ptr<ScannerReading> reading;
};

TEST_F(Acquisition, PagesDuringAnEvaluationWaitTheirTurn)
{
    // Five pages at once: each is saved and evaluated, one after another.
    ScannerAcquisition acquisition(
        *reading, [] { return std::size_t{0}; }, nullptr,
        [](const std::string&, const std::function<void(QImage)>& page, const std::function<bool()>&, std::string&) {
            // Hands over five pages without waiting for an evaluation, so later ones can arrive
            // while the first is still running.
            for (int i = 0; i < 5; ++i) {
                QImage p(480, 700, QImage::Format_RGB888);
                p.fill(Qt::white);
                page(p);
            }
            return 5;
        });
    acquisition.StartScanningBtnClick();
    ASSERT_TRUE(acquisition.waitUntilDone(20000));
    EXPECT_EQ(jobs, (std::vector<std::string>{"Captured0000.jpg", "Captured0001.jpg", "Captured0002.jpg",
                                              "Captured0003.jpg", "Captured0004.jpg"}));
    EXPECT_EQ(QImageReader(QStringLiteral("scans/Captured0004.jpg")).size(), QSize(400, 546));
    EXPECT_EQ(acquisition.CapturedImageCounter, 5);
    EXPECT_FALSE(acquisition.running());
}

// "Start" that brings no page, and a page that cannot be saved, say why on
// the tab.
TEST_F(Acquisition, ScansThatBringNoPageSayWhy)
{
    // Must come before the table below, whose expected texts are looked up in the language while
    // the cases are built.
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    struct Case {
        const char* name;
        bool listed; // the chosen scanner is listed
        int pages;
        const char* error;
        std::u16string said;
    } cases[] = {
        {"no scanner at all", false, 0, "Invalid argument", GetText(kNoScannerFoundText)},
        {"a failing scanner", true, 0, "Device busy",
         FormatUiText(GetText(kScannerFailedText), {u"Test Scanner", u"Device busy"})},
        {"a failure after a page", true, 1, "Document feeder jammed",
         FormatUiText(GetText(kScannerFailedText), {u"Test Scanner", u"Document feeder jammed"})},
        {"an empty feeder", true, 0, "", FormatUiText(GetText(kScannerGaveNoPageText), {u"Test Scanner"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerAcquisition acquisition(
            *reading, [] { return std::size_t{0}; }, nullptr,
            [&c](const std::string&, const std::function<void(QImage)>& page, const std::function<bool()>&,
                 std::string& error) {
                for (int i = 0; i < c.pages; ++i) {
                    QImage p(480, 700, QImage::Format_RGB888);
                    p.fill(Qt::white);
                    page(p);
                }
                // The source reports through two channels: the count it returns and this text. The
                // third case has both, one page and an error, and the error must still be the last
                // line.
                error = c.error;
                return c.pages;
            });
        if (c.listed) {
            // Entry 0 of the combo is the "--" choice, so entry 1 selects sources[0]. Without a
            // listed scanner the tab must say that none was found, not repeat the source's error
            // text.
            acquisition.sources = {{"test:0", "Test Scanner"}};
            acquisition.SelectScannerComboChange(1);
        }
        acquisition.StartScanningBtnClick();
        ASSERT_TRUE(acquisition.waitUntilDone(20000));
        ASSERT_FALSE(reading->tab.memo.empty());
        EXPECT_EQ(reading->tab.memo.back(), c.said);
    }

    // The scan folder is gone: the page is named, not read.
    reading->ScanFolder = "gone";
    ScannerAcquisition acquisition(*reading, [] { return std::size_t{0}; });
    QImage page(480, 700, QImage::Format_RGB888);
    page.fill(Qt::white);
    const std::size_t jobsBefore = jobs.size();
    acquisition.PageArrived(page);
    ASSERT_FALSE(reading->tab.memo.empty());
    // The file and the system's reason, which differs between systems.
    const std::u16string said = reading->tab.memo.back();
    // The @ holds the place of the reason, which splits the text into a fixed start and end.
    const std::u16string text = FormatUiText(GetText(kPageNotSavedText), {u"gone/Captured0000.jpg", u"@"});
    const std::size_t reason = text.find(u'@');
    EXPECT_TRUE(said.starts_with(text.substr(0, reason))) << Utf16ToUtf8(said);
    EXPECT_TRUE(said.ends_with(text.substr(reason + 1))) << Utf16ToUtf8(said);
    // The @ is one character long, so a longer line means a reason of at least two; an empty one
    // would make it shorter by one.
    EXPECT_GT(said.size(), text.size()) << "a reason is given";
    EXPECT_EQ(jobs.size(), jobsBefore);
    InstallTextTables(nullptr);
}

TEST_F(Acquisition, SaneTestBackendFeedsTenPagesThenNoDocuments)
{
    const fs::path config = dir.path() / "sane";
    fs::create_directories(config);
    std::ofstream(config / "dll.conf") << "test\n";
    // Set before the first SANE call, which reads the configuration. With only the test backend
    // named in dll.conf, no real scanner is searched for.
    setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    const auto devices = ListSaneDevices();
    bool found = false;
    for (const auto& d : devices) found = found || d.name.starts_with("test");
    if (!found) GTEST_SKIP() << "SANE's test backend is not installed";

    std::vector<QSize> sizes;
    std::string error;
    const int pages = AcquireSanePages(
        "test:0", [&](const QImage& page) { sizes.push_back(page.size()); }, {}, error);
    EXPECT_EQ(pages, 10) << error;
    ASSERT_EQ(sizes.size(), 10u);
    for (const QSize& s : sizes) EXPECT_GT(s.width() * s.height(), 0);

    // Through the road: "--" takes the first device.
    ScannerAcquisition acquisition(*reading, [] { return std::size_t{0}; });
    acquisition.FillSources();
    acquisition.SelectScannerComboChange(0);
    EXPECT_EQ(acquisition.SelectedSource, -1);
    acquisition.StartScanningBtnClick();
    ASSERT_TRUE(acquisition.waitUntilDone(60000));
    EXPECT_EQ(jobs.size(), 10u) << acquisition.lastError;
    unsetenv("SANE_CONFIG_DIR");
}

} // namespace
} // namespace zembrik
