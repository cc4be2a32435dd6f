// The committed template file and form pictures are exactly what the model generates: the files
// byte for byte, the pictures pixel for pixel (their encoded bytes change with the encoder).

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <iterator>

#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

using namespace zembrik::sheetgen;

namespace {

// Binary mode keeps line endings untranslated, so the comparison sees the true bytes. A file that
// cannot be opened gives an empty vector, just like an empty file.
std::vector<char> readAll(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Pairs files by name alone; the generated file's folder is ignored. A failed ASSERT leaves only
// this helper, so the calling test goes on to its next check.
void expectCommittedCopies(const std::vector<std::filesystem::path>& generated, const std::filesystem::path& committed)
{
    ASSERT_FALSE(generated.empty());
    for (const auto& g : generated) {
        const std::filesystem::path c = committed / g.filename();
        ASSERT_TRUE(std::filesystem::exists(c)) << c << " is not committed; run zembrik-sheetgen";
        const std::vector<char> want = readAll(g);
        // Without this, two files that both failed to open would compare equal and pass.
        EXPECT_FALSE(want.empty());
        // Comparing inside EXPECT_TRUE keeps gtest from listing the bytes of both vectors on a
        // mismatch.
        EXPECT_TRUE(want == readAll(c)) << c << " differs from the model; regenerate it with zembrik-sheetgen";
    }
}

void expectCommittedPictures(const std::vector<std::filesystem::path>& generated,
                             const std::filesystem::path& committed)
{
    ASSERT_FALSE(generated.empty());
    for (const auto& g : generated) {
        const std::filesystem::path c = committed / g.filename();
        ASSERT_TRUE(std::filesystem::exists(c)) << c << " is not committed; run zembrik-sheetgen";
        // IMREAD_UNCHANGED keeps the stored depth and channels; the default would convert both
        // pictures to 8-bit BGR and hide a difference in type.
        const cv::Mat want = cv::imread(g.string(), cv::IMREAD_UNCHANGED);
        const cv::Mat have = cv::imread(c.string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(want.empty()) << g;
        ASSERT_FALSE(have.empty()) << c << " does not decode";
        // Size and type are asserted first because cv::norm throws on matrices that differ in
        // either.
        ASSERT_EQ(have.size(), want.size()) << c;
        ASSERT_EQ(have.type(), want.type()) << c;
        // NORM_INF is the largest absolute difference over all pixels and channels, so zero means
        // identical pictures.
        EXPECT_EQ(cv::norm(have, want, cv::NORM_INF), 0.0)
            << c << " differs from the model; regenerate it with zembrik-sheetgen";
    }
}

} // namespace

TEST(GeneratedData, CommittedTemplatesMatchTheModel)
{
    zembrik::test::TempWorkDir dir;
    const auto generated = writeTemplateFiles(dir.path());
    // The calls below pick files by position, so both the count and the order of the returned list
    // matter.
    ASSERT_EQ(generated.size(), 4u);
    const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
    expectCommittedCopies({generated[0]}, data / "templates");
    expectCommittedCopies({generated[1], generated[2]}, data / "db");
    expectCommittedPictures({generated[3]}, data / "ourforms");
}

TEST(GeneratedData, CommittedFormsMatchTheModel)
{
    zembrik::test::TempWorkDir dir;
    expectCommittedPictures(writeFormFiles(dir.path() / "forms"),
                            std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "forms");
}

TEST(GeneratedData, CommittedMyFormsAndBlankPicturesMatchTheModel)
{
    zembrik::test::TempWorkDir dir;
    const auto generated = writeMyFormFiles(dir.path());
    ASSERT_EQ(generated.size(), myFormPictureNames().size() + 4);
    const std::filesystem::path data = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";
    // The files belong to several folders, so each goes alone: one generated as forms/a.png would
    // be compared with data/forms/a.png.
    for (const auto& g : generated) expectCommittedPictures({g}, data / g.parent_path().filename());
}
