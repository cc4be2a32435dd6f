// Loads the built shared library the way a program binds it: by name.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

extern "C" int zembrik_c_header_check(void);

namespace {

const char* const kEngineExports[] = {
    "initialize_scanner_handle",
    "release_scanner_handle",
    "initialize_zembrik_handle",
    "release_zembrik_handle",
    "getCheckTimeLines",
    "getTimelineBorders_x",
    "getRatioofSqueezing_y",
    "getRatioofSqueezing_x",
    "getCycoFlag",
    "getDirName",
    "getFileNameWoExt",
    "getExtention",
    "getHeadTrkScanner",
    "getHeadTrk",
    "getFrameTrkScanner",
    "getFrameTrk",
    "getHeadRegionScanner",
    "getHeadRegion",
    "getHeadAnswerKeyScanner",
    "getZembrikInsiderFrame",
    "getImageBits",
    "returnAnswerKeyViaKeyNo",
    "switchTheGenericKey",
    "returnTemplateLabelInfoViaType",
    "returnAnswerKeyItemViaQuestionNumber",
    "convertFormCoordinatesToRelative",
    "getAdjustmentInfo",
    "setAdjustmentInfo",
    "getAdjustmentInfoZembrik",
    "setAdjustmentInfoZembrik",
};

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(ZEMBRIK_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle) dlclose(handle);
    }
    void* handle = nullptr;
};

} // namespace

TEST_F(Library, ExportsEveryEngineFunctionByName)
{
    for (const char* name : kEngineExports) EXPECT_NE(dlsym(handle, name), nullptr) << name;
}

TEST_F(Library, KeepsItsInternalsHidden)
{
    for (const char* name : {
             "_ZNK7zembrik6engine11AnswerKeyDB7findKeyEi",
             "_ZN7zembrik6engine8TracksDB12groupPixels8ERNS0_7PlotsDBE",
             "_ZN7zembrik6engine18AdjustmentSettings9readFilesERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
         })
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
}

TEST_F(Library, AnswersWithoutAHandleThroughTheLoadedLibrary)
{
    using IntGetter = int (*)();
    auto get = reinterpret_cast<IntGetter>(dlsym(handle, "getCheckTimeLines"));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(), -1);
}

TEST(PublicHeader, CompilesAsCWithTheSameRecords) { EXPECT_EQ(zembrik_c_header_check(), 1); }
