// A grey page coded from its grey plane must give the very bytes OpenCV
// writes for its three-channel copy: the stored scans and their digests
// depend on it. A grey scan decoded on its own must give the very pixels
// cv::imread gives, whatever the file.

#include "analysis/grey_jpeg.h"
#include "analysis/image_file.h"
#include "support/temp_dir.h"

#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_renderer.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace sg = zembrik::sheetgen;
using zembrik::engine::encodeGreyAsColourJpeg;
using zembrik::engine::readGreyPicture;

std::vector<unsigned char> viaColourCopy(const cv::Mat& grey, int quality)
{
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(cv::imencode(".jpg", colour, bytes, {cv::IMWRITE_JPEG_QUALITY, quality}));
    return bytes;
}

std::vector<char> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Noise over a few flat and graded areas: every level, sharp edges, and
// flat blocks whose chroma and luma code to nothing.
cv::Mat mixedGrey(int rows, int cols, unsigned seed)
{
    cv::Mat grey(rows, cols, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    if (rows > 4 && cols > 4) {
        grey(cv::Rect(0, 0, cols / 2, rows / 2)).setTo(255);
        grey(cv::Rect(cols / 2, rows / 2, cols - cols / 2, rows - rows / 2)).setTo(0);
        for (int x = 0; x < cols / 2; ++x) {
            const int level = x * 255 / cols; // a whole grey level, as an 8-bit picture holds it
            grey(cv::Rect(x, rows / 2, 1, rows - rows / 2)).setTo(level);
        }
    }
    return grey;
}

TEST(GreyJpeg, GivesTheColourCopysBytesForEverySizeAndQuality)
{
    // Widths and heights on and off the 8- and 16-pixel block edges, the
    // smallest pictures, and the page size the reader writes.
    const struct {
        int rows, cols, quality;
    } cases[] = {
        {1, 1, 95},    {1, 9, 95},     {9, 1, 95},       {8, 8, 95},       {16, 16, 95},
        {17, 15, 95},  {33, 47, 95},   {40, 24, 50},     {31, 63, 0},      {64, 65, 100},
        {100, 77, 75}, {513, 257, 95}, {1754, 1240, 95}, {1755, 1241, 90}, {1754, 1240, 50},
    };
    for (const auto& c : cases) {
        const cv::Mat grey = mixedGrey(c.rows, c.cols, static_cast<unsigned>(c.rows * 131 + c.cols));
        std::vector<unsigned char> ours;
        ASSERT_TRUE(encodeGreyAsColourJpeg(grey, ours, c.quality)) << c.rows << " x " << c.cols;
        EXPECT_EQ(ours, viaColourCopy(grey, c.quality)) << c.rows << " x " << c.cols << " q " << c.quality;
    }
}

TEST(GreyJpeg, OutgrowsItsFirstBlockWithoutLosingBytes)
{
    // Pure noise at the best quality codes to more than a byte a pixel, past
    // the room the coder starts with.
    cv::Mat noise(600, 700, CV_8UC1);
    cv::RNG(11).fill(noise, cv::RNG::UNIFORM, 0, 256);
    std::vector<unsigned char> ours;
    ASSERT_TRUE(encodeGreyAsColourJpeg(noise, ours, 100));
    EXPECT_GT(ours.size(), noise.total() + 65536);
    EXPECT_EQ(ours, viaColourCopy(noise, 100));
}

TEST(GreyJpeg, GivesTheColourCopysBytesForAScanAndAView)
{
    sg::ScanRequest request;
    request.marks.answers = "ABCDE_ABCDE";
    request.marks.student = "4071";
    request.degradations.rotateDegrees = 0.9;
    request.degradations.noiseSigma = 3;
    request.dpi = 150;
    const cv::Mat scan = sg::renderScan(request);
    ASSERT_EQ(scan.type(), CV_8UC1);
    std::vector<unsigned char> ours;
    ASSERT_TRUE(encodeGreyAsColourJpeg(scan, ours));
    EXPECT_EQ(ours, viaColourCopy(scan, 95));
    // A view into a wider picture: rows are read by their own step.
    const cv::Mat view = scan(cv::Rect(13, 21, 600, 700));
    ASSERT_FALSE(view.isContinuous());
    ASSERT_TRUE(encodeGreyAsColourJpeg(view, ours));
    EXPECT_EQ(ours, viaColourCopy(view, 95));
    // The chroma is neutral: every decoded pixel is grey, near the page's.
    const cv::Mat back = cv::imdecode(ours, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(back.type(), CV_8UC3);
    ASSERT_EQ(back.size(), view.size());
    cv::Mat channels[3];
    cv::split(back, channels);
    EXPECT_EQ(cv::norm(channels[0], channels[1], cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(channels[1], channels[2], cv::NORM_INF), 0);
    EXPECT_LT(cv::norm(channels[0], view, cv::NORM_L1) / view.total(), 4.0);
}

TEST(GreyJpeg, RefusesWhatIsNoGreyPicture)
{
    std::vector<unsigned char> bytes{1, 2, 3};
    const cv::Mat refused[] = {cv::Mat(), cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(9)), cv::Mat(8, 8, CV_16UC1),
                               cv::Mat(8, 8, CV_32FC1)};
    for (const cv::Mat& m : refused) {
        EXPECT_FALSE(encodeGreyAsColourJpeg(m, bytes)) << m.type();
        EXPECT_TRUE(bytes.empty());
        bytes = {1};
    }
}

TEST(GreyJpeg, SavedOverAFileAsItsColourCopyWouldBe)
{
    zembrik::test::TempWorkDir dir;
    const cv::Mat grey = mixedGrey(70, 45, 7);
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    // Upper-case and long JPEG names take the grey coder; the others expand.
    for (const std::string name : {"a.jpg", "b.JPG", "c.jpeg", "d.png", "e.bmp", "f"}) {
        const std::filesystem::path viaGrey = dir.path() / ("grey_" + name);
        const std::filesystem::path viaColour = dir.path() / ("colour_" + name);
        ASSERT_TRUE(zembrik::engine::saveGreyAsColourOver(viaGrey.string(), grey)) << name;
        ASSERT_TRUE(zembrik::engine::saveImageOver(viaColour.string(), colour)) << name;
        const std::vector<char> written = fileBytes(viaGrey);
        EXPECT_FALSE(written.empty()) << name;
        EXPECT_EQ(written, fileBytes(viaColour)) << name;
    }
    // A picture with channels of its own is saved as it is.
    const cv::Mat tinted(20, 20, CV_8UC3, cv::Scalar(10, 200, 90));
    ASSERT_TRUE(zembrik::engine::saveGreyAsColourOver((dir.path() / "t.png").string(), tinted));
    ASSERT_TRUE(zembrik::engine::saveImageOver((dir.path() / "u.png").string(), tinted));
    EXPECT_EQ(fileBytes(dir.path() / "t.png"), fileBytes(dir.path() / "u.png"));
    // A folder that is not there fails and leaves nothing.
    EXPECT_FALSE(zembrik::engine::saveGreyAsColourOver((dir.path() / "none" / "x.jpg").string(), grey));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none"));
}

// An APP1 segment right after the start marker whose EXIF orientation is
// `orientation` (6: turned a quarter clockwise).
std::vector<unsigned char> withExifOrientation(const std::vector<unsigned char>& jpeg, unsigned char orientation)
{
    // "Exif", then a little-endian TIFF header whose one IFD entry is the
    // orientation (tag 0x0112, one SHORT), and no next IFD.
    const unsigned char segment[] = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,          0, 8, 0, 0, 0, 1, 0,
                                     0x12, 0x01, 3,   0,   1, 0, 0,   0,   orientation, 0, 0, 0, 0, 0, 0, 0};
    const std::size_t length = sizeof segment + 2;
    const unsigned char marker[] = {0xFF, 0xE1, static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length & 0xFF)};
    std::string out(jpeg.begin(), jpeg.end());
    out.insert(2, std::string(std::begin(segment), std::end(segment)));
    out.insert(2, std::string(std::begin(marker), std::end(marker)));
    return {out.begin(), out.end()};
}

TEST(GreyJpeg, ReadsEveryFileAsOpenCvDoes)
{
    zembrik::test::TempWorkDir dir;
    sg::ScanRequest request;
    request.marks.answers = "ABCDE_ABCDE";
    request.degradations.noiseSigma = 8;
    request.dpi = 150;
    // A page one pixel past the block edges, whose half size rounds up.
    cv::Mat page;
    cv::copyMakeBorder(sg::renderScan(request), page, 0, 1, 0, 1, cv::BORDER_REPLICATE);
    // The same page cut to whole blocks across but not down, which is
    // decoded by its rows of blocks.
    const cv::Mat blocks = page(cv::Rect(0, 0, page.cols / 16 * 16, page.rows));
    ASSERT_NE(blocks.rows % 16, 0);
    const auto coded = [&](const std::vector<int>& options, const cv::Mat& picture) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(cv::imencode(".jpg", picture, bytes, options));
        return bytes;
    };
    const std::vector<unsigned char> plain = coded({cv::IMWRITE_JPEG_QUALITY, 90}, page);
    const std::vector<unsigned char> plainBlocks = coded({cv::IMWRITE_JPEG_QUALITY, 90}, blocks);
    cv::Mat colour;
    cv::cvtColor(page, colour, cv::COLOR_GRAY2BGR);
    std::vector<unsigned char> colourJpeg, png;
    ASSERT_TRUE(cv::imencode(".jpg", colour, colourJpeg));
    ASSERT_TRUE(cv::imencode(".png", page, png));
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } files[] = {
        {"plain.jpg", plain},
        {"progressive.jpg", coded({cv::IMWRITE_JPEG_PROGRESSIVE, 1}, page)},
        {"restarts.jpg", coded({cv::IMWRITE_JPEG_RST_INTERVAL, 3}, page)},
        {"blocks.jpg", plainBlocks},
        {"blocks_progressive.jpg", coded({cv::IMWRITE_JPEG_PROGRESSIVE, 1}, blocks)},
        {"blocks_cut.jpg",
         std::vector<unsigned char>(plainBlocks.begin(), plainBlocks.begin() + plainBlocks.size() / 2)},
        // OpenCV turns the page by its EXIF orientation.
        {"turned.jpg", withExifOrientation(plain, 6)},
        {"upright_exif.jpg", withExifOrientation(plain, 1)},
        // OpenCV keeps what it decoded of a cut file, grey below.
        {"cut.jpg", std::vector<unsigned char>(plain.begin(), plain.begin() + plain.size() * 3 / 5)},
        {"colour.jpg", colourJpeg},
        {"page.png", png},
        {"junk.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1}},
        {"empty.jpg", {}},
    };
    for (const auto& f : files) {
        const std::string path = (dir.path() / f.name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        for (const int flags : {cv::IMREAD_GRAYSCALE, cv::IMREAD_REDUCED_GRAYSCALE_2}) {
            const cv::Mat expected = cv::imread(path, flags);
            const cv::Mat ours = readGreyPicture(path, flags);
            ASSERT_EQ(ours.empty(), expected.empty()) << f.name << " flags " << flags;
            if (expected.empty()) continue;
            ASSERT_EQ(ours.type(), expected.type()) << f.name << " flags " << flags;
            ASSERT_EQ(ours.size(), expected.size()) << f.name << " flags " << flags;
            EXPECT_EQ(cv::norm(ours, expected, cv::NORM_INF), 0) << f.name << " flags " << flags;
        }
    }
    // The page's own pixels come through, and the turn is the file's.
    EXPECT_EQ(readGreyPicture((dir.path() / "plain.jpg").string(), cv::IMREAD_GRAYSCALE).size(), page.size());
    EXPECT_EQ(readGreyPicture((dir.path() / "turned.jpg").string(), cv::IMREAD_GRAYSCALE).size(),
              cv::Size(page.rows, page.cols));
    EXPECT_TRUE(readGreyPicture((dir.path() / "none.jpg").string(), cv::IMREAD_GRAYSCALE).empty());
}

} // namespace
