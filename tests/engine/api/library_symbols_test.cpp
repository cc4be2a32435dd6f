// Loads the built shared library the way a program binds it: by name.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Compares the interface that the public headers declare with the one the built library offers.
// Declared names come from the header text through a regular expression, exported names from the
// output of nm, and the set comparison needs both to agree. The fixture opens the library anew for
// each of its tests, which look names up in that handle.
extern "C" int zembrik_c_header_check(void);

namespace {

// The function names a public header declares.
std::set<std::string> headerFunctions(const char* header = "zembrik_web_engine.h")
{
    std::ifstream in(std::string(ZEMBRIK_SOURCE_DIR) + "/engine/api/include/zembrik/" + header);
    // Takes the word right before the first parenthesis on a line that begins with ZEMBRIK_API, so
    // a line such as "ZEMBRIK_API int f(void);" gives f. A name on a continuation line is not
    // found.
    const std::regex declaration(R"(^ZEMBRIK_API [^(]*?\b(\w+)\()");
    std::set<std::string> names;
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, declaration)) names.insert(m[1]);
    return names;
}

// The dynamic symbols the built library defines.
std::set<std::string> exportedSymbols()
{
    const std::string command = std::string("nm -D --defined-only '") + ZEMBRIK_ENGINE_LIBRARY + "'";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty set cannot pass unnoticed, since the comparison below requires header names to
    // exist.
    if (!pipe) return names;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream fields(buffer);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) names.insert(name);
    }
    pclose(pipe);
    return names;
}

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves undefined functions at load, so an unresolved one fails here and not
        // at a later call.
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

TEST_F(Library, ExportsEveryHeaderFunctionByName)
{
    const std::set<std::string> names = headerFunctions();
    EXPECT_EQ(names.size(), 55u); // 50 of the engines, 4 of the cipher, the log sink
    for (const std::string& name : names) EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
}

TEST(LibrarySymbols, ExportsExactlyTheHeadersFunctions)
{
    std::set<std::string> headers = headerFunctions();
    ASSERT_FALSE(headers.empty());
    const std::set<std::string> scanFolder = headerFunctions("zembrik_scan_folder.h");
    ASSERT_FALSE(scanFolder.empty());
    headers.insert(scanFolder.begin(), scanFolder.end());
    // Set equality works both ways: a declared function that is not exported fails, and so does an
    // exported symbol that no header declares.
    EXPECT_EQ(exportedSymbols(), headers);
}

TEST_F(Library, KeepsItsInternalsHidden)
{
    // Mangled C++ names, because dlsym looks up the symbol as the linker stores it.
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
