#include "analysis/file_utils.h"
#include "analysis/polygon.h"
#include "analysis/time_stamp.h"
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;
using namespace zembrik::engine;

namespace {

class FileUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zembrik_fu_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& content)
    {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    fs::path dir;
};

TEST_F(FileUtils, FileSize)
{
    EXPECT_EQ(fileSize(write("empty", "")), 0);
    EXPECT_EQ(fileSize(write("five", "12345")), 5);
    EXPECT_EQ(fileSize(dir.string()), -1);
    EXPECT_EQ(fileSize((dir / "missing").string()), -1);
}

TEST_F(FileUtils, SplitPath)
{
    const std::string file = write("a.b.jpg", "x");
    std::string name = "keep", ext = "keep";
    EXPECT_EQ(splitPath(file, name, ext), dir.string());
    EXPECT_EQ(name, "a.b");
    EXPECT_EQ(ext, ".jpg");

    name = ext = "keep";
    EXPECT_EQ(splitPath((dir / "nope.jpg").string(), name, ext), "");
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(ext, "keep");
}

TEST_F(FileUtils, FoldersMovesAndCopies)
{
    const std::string sub = (dir / "sub").string();
    EXPECT_TRUE(createFolder(sub));
    EXPECT_FALSE(createFolder(sub));
    EXPECT_THROW(createFolder((dir / "no/parent").string()), fs::filesystem_error);

    const std::string a = write("a.txt", "new");
    const std::string b = write("b.txt", "old");
    moveFile(a, b);
    EXPECT_FALSE(pathExists(a));
    EXPECT_EQ(fileSize(b), 3);
    moveFile(a, b); // missing source: nothing happens
    EXPECT_TRUE(pathExists(b));

    // An existing newer copy is kept; an older one is replaced.
    const std::string src = write("src.txt", "source");
    const std::string dst = write("dst.txt", "newer!!!");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(src, now - std::chrono::hours(1));
    fs::last_write_time(dst, now);
    copyFileIfExists(src, dst);
    EXPECT_EQ(fileSize(dst), 8);
    fs::last_write_time(dst, now - std::chrono::hours(2));
    copyFileIfExists(src, dst);
    EXPECT_EQ(fileSize(dst), 6);
    const std::string fresh = (dir / "fresh.txt").string();
    copyFileIfExists(src, fresh);
    EXPECT_EQ(fileSize(fresh), 6);

    removeAll(dir.string() + "/sub");
    EXPECT_FALSE(pathExists(sub));
    removeAll(sub);
    EXPECT_TRUE(pathExistsUtf8(write("çağ.txt", "")));
}

// The kept copy of a scan: it must keep the scan's bytes after the scan is
// replaced as the engine replaces it, and neither a link at the scan nor one
// at the copy's place may be written through or lead outside.
TEST_F(FileUtils, KeptCopyOutlivesTheScanItWasMadeFrom)
{
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string scan = write("scan.jpg", "as scanned");
    const std::string kept = (dir / "kept.jpg").string();
    const std::string outside = write("outside.jpg", "someone else's");
    // An older copy, or a link planted where the copy goes, is replaced.
    fs::create_symlink(outside, kept);
    linkOrCopyFile(scan, kept);
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(read(kept), "as scanned");
    EXPECT_EQ(read(outside), "someone else's");

    ASSERT_TRUE(zembrik::WriteWholeFile(scan, "turned and straightened"));
    EXPECT_EQ(read(kept), "as scanned");
    EXPECT_EQ(read(scan), "turned and straightened");

    // A scan that is a link is copied: the file it leads to may lie anywhere,
    // and the copy must not share it.
    const std::string linked = (dir / "linked.jpg").string();
    fs::create_symlink(outside, linked);
    linkOrCopyFile(linked, kept);
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_FALSE(fs::equivalent(kept, outside));
    EXPECT_EQ(read(kept), "someone else's");

    linkOrCopyFile((dir / "gone.jpg").string(), (dir / "none.jpg").string());
    EXPECT_FALSE(fs::exists(dir / "none.jpg"));
}

TEST(EngineNumbers, MeansAndPolygon)
{
    EXPECT_EQ(meanOfList({}), 0.0);
    EXPECT_DOUBLE_EQ(meanOfList({1.0, 2.0, 6.0}), 3.0);

    const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(4, square, 5, 5));
    EXPECT_TRUE(pointInPolygon(4, square, 5, 10));
    EXPECT_FALSE(pointInPolygon(4, square, 5, 0));
    EXPECT_FALSE(pointInPolygon(4, square, 11, 5));
}

// The row-cached test must answer every pixel as the plain one does, also on
// edges, corners, level and upright edges, a concave side and rows above
// and below the polygon.
TEST(EngineGeometry, PolygonRowsAgreeWithPointInPolygon)
{
    const double tilted[4][2] = {{10.4, 3.2}, {90.7, 12.9}, {84.1, 95.5}, {2.6, 80.3}};
    const double square[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const double dart[4][2] = {{0, 0}, {60, 30}, {0, 60}, {20, 30}};
    const double sliver[4][2] = {{5, 10}, {95, 10.5}, {95, 11}, {5, 11}};
    for (const auto* polygon : {tilted, square, dart, sliver}) {
        PolygonRows rows(4, polygon);
        int inside = 0;
        // Twice over: the second pass reads the cached rows.
        for (int pass = 0; pass < 2; ++pass)
            for (int y = -5; y <= 105; ++y)
                for (int x = -5; x <= 105; ++x) {
                    const bool expected = pointInPolygon(4, polygon, x, y);
                    ASSERT_EQ(rows.contains(x, y), expected) << "at " << x << "," << y << " pass " << pass;
                    inside += expected ? 1 : 0;
                }
        EXPECT_GT(inside, 0);
    }
}

TEST(EngineTime, TimeStampHasMillisecondsInThreeDigits)
{
    std::string out;
    EXPECT_EQ(&timeStampMillis(out), &out);
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << out;
}

} // namespace
