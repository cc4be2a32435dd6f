#include "analysis/file_utils.h"
#include "analysis/polygon.h"
#include "analysis/time_stamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

TEST(EngineNumbers, MeansDeviationsAndPolygon)
{
    EXPECT_EQ(meanOfList({}), 0.0);
    EXPECT_DOUBLE_EQ(meanOfList({1.0, 2.0, 6.0}), 3.0);

    double m = 1, s = 1;
    EXPECT_FALSE(meanAndStdDev(static_cast<const double*>(nullptr), 0, m, s));
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(s, 0.0);
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_TRUE(meanAndStdDev(v, 8, m, s));
    EXPECT_DOUBLE_EQ(m, 5.0);
    EXPECT_DOUBLE_EQ(s, 2.0);
    const unsigned char bytes[] = {10, 20};
    EXPECT_TRUE(meanAndStdDev(bytes, 2, m, s));
    EXPECT_DOUBLE_EQ(m, 15.0);
    EXPECT_DOUBLE_EQ(s, 5.0);

    const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(pointInPolygon(4, square, 5, 5));
    EXPECT_TRUE(pointInPolygon(4, square, 5, 10));
    EXPECT_FALSE(pointInPolygon(4, square, 5, 0));
    EXPECT_FALSE(pointInPolygon(4, square, 11, 5));
}

TEST(EngineNumbers, SortsCarryParallelEntries)
{
    int values[] = {5, 1, 4, 1, 3};
    int tags[] = {50, 10, 40, 11, 30};
    sortInts(values, 4, tags);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{1, 1, 3, 4, 5}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tags[i] / 10, values[i]);

    int one[] = {7};
    int oneTag[] = {70};
    sortInts(one, 0, oneTag);
    EXPECT_EQ(one[0], 7);

    struct Track {
        int id;
    };
    Track t1{1}, t2{2}, t3{3};
    double keys[] = {3.0, 1.0, 2.0};
    Track* tracks[] = {&t3, &t1, &t2};
    sortDoubles(keys, 2, tracks);
    EXPECT_EQ(tracks[0]->id, 1);
    EXPECT_EQ(tracks[2]->id, 3);
}

TEST(EngineTime, TimeStampHasMillisecondsInThreeDigits)
{
    std::string out;
    EXPECT_EQ(&timeStampMillis(out), &out);
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << out;
}

} // namespace
