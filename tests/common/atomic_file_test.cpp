/*
 * Exercises whole-file writes that go through a temporary in the target's folder, using real files
 * in a scratch folder. The tests look at what is left after a write: content, permissions, the old
 * file after a failure, and which temporaries remain. The write and the clean-up depend on one
 * naming pattern, so the pattern is also tested by itself.
 */
#include "common/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary object, closed at the end of its statement. The time has to be set
// after that, since writing would move it back to now.
void Touch(const fs::path& p, std::chrono::minutes age)
{
    std::ofstream(p) << "left over";
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporary)
{
    test::TempWorkDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.path() / "a.xml", "old"));
    ASSERT_TRUE(WriteWholeFile(dir.path() / "a.xml", "new"));
    EXPECT_EQ(ReadAll(dir.path() / "a.xml"), "new");
    // Counts directory entries, hidden ones included, so a leftover temporary would make it 2.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A file of the longest name the folder takes is written over too: its
// temporary's name is cut to fit.
TEST(AtomicFile, ATargetOfTheLongestNameIsWritten)
{
    test::TempWorkDir dir;
    // A temporary adds 14 characters to the target's name: a dot, ".zbtmp-" and six random ones.
    // With a limit of 255, a name of 241 just fits, while 242 would give 256 and has to be cut.
    for (const std::size_t length : {240, 241, 242, 255}) {
        const fs::path target = dir.path() / std::string(length, 'n');
        std::ofstream(target) << "old";
        const FileWriteResult written = WriteWholeFile(target, "new");
        EXPECT_TRUE(written) << length << " " << written.error;
        EXPECT_EQ(ReadAll(target), "new") << length;
        // The cut name must still be recognised, or a stale temporary of a long target would not
        // be cleaned up.
        EXPECT_TRUE(IsOurTemporaryName(TemporaryPattern(target).filename().string())) << length;
        fs::remove(target);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(AtomicFile, NewFilesGetTheModeAskedForAndOwnerOnlyFilesLoseOthersAccess)
{
    test::TempWorkDir dir;
    // An existing file keeps its mode under Everyone, so 0600 is not widened to 0644. OwnerOnly
    // only takes bits away: 0644 becomes 0600, and 0400 stays 0400 without gaining write access.
    const struct {
        const char* name;
        NewFileAccess access;
        int existing; // -1: a new file
        fs::perms expected;
    } cases[] = {
        {"shared", NewFileAccess::Everyone, -1, fs::perms(0644)},
        {"private", NewFileAccess::OwnerOnly, -1, fs::perms(0600)},
        {"narrowed", NewFileAccess::OwnerOnly, 0644, fs::perms(0600)},
        {"narrowed, owner's kept", NewFileAccess::OwnerOnly, 0400, fs::perms(0400)},
        {"kept narrow", NewFileAccess::Everyone, 0600, fs::perms(0600)},
    };
    for (const auto& c : cases) {
        const fs::path p = dir.path() / c.name;
        if (c.existing >= 0) {
            std::ofstream(p) << "old";
            fs::permissions(p, fs::perms(c.existing));
        }
        ASSERT_TRUE(WriteWholeFile(p, "new", c.access)) << c.name;
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, c.expected) << c.name;
    }
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    test::TempWorkDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.path() / "a.xml", "old"));
    // The folder "missing" does not exist, so the write already fails at creating its temporary,
    // and the error has to say so.
    FileWriteResult r = WriteWholeFile(dir.path() / "missing" / "a.xml", "new");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("temporary"), std::string::npos) << r.error;
    EXPECT_EQ(ReadAll(dir.path() / "a.xml"), "old");
}

// Writing Settings.xml also clears the folder of stale temporaries that belong to other targets.
// To be removed, a file needs both the name pattern and the age: the foreign name has eight
// characters after the marker instead of six, and the fresh one is zero minutes old against
// thirty.
TEST(AtomicFile, RemovesOnlyOurStaleTemporaries)
{
    test::TempWorkDir dir;
    const fs::path staleOurs = dir.path() / ".ZembrikData.xml.zbtmp-a1B2c3";
    const fs::path freshOurs = dir.path() / ".Users.xml.zbtmp-Zz9yX8";
    const fs::path foreign = dir.path() / ".profile.zbtmp-toolong1";
    const fs::path plainDot = dir.path() / ".ZembrikData.xml.swp";
    Touch(staleOurs, std::chrono::minutes(30));
    Touch(freshOurs, std::chrono::minutes(0));
    Touch(foreign, std::chrono::minutes(30));
    Touch(plainDot, std::chrono::minutes(30));

    ASSERT_TRUE(WriteWholeFile(dir.path() / "Settings.xml", "x"));
    EXPECT_FALSE(fs::exists(staleOurs));
    EXPECT_TRUE(fs::exists(freshOurs)); // may belong to a writer still running
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(plainDot));
}

TEST(AtomicFile, TemporaryNamePattern)
{
    struct Case {
        const char* name;
        bool ours;
    };
    // Each false row breaks one part of the pattern and keeps the others, so a failure points at
    // the part that is no longer checked.
    const Case cases[] = {
        {".a.zbtmp-abc123", true},  {".ZembrikData.xml.zbtmp-XyZ09a", true},
        {"a.zbtmp-abc123", false},  // no leading dot
        {".a.zbtmp-abc12", false},  // five random characters
        {".a.zbtmp-abc12!", false}, // not alphanumeric
        {".zbtmp-abc123", false},   // no target name
        {".a.tmp-abc123", false},   // other marker
    };
    for (const Case& c : cases) EXPECT_EQ(IsOurTemporaryName(c.name), c.ours) << c.name;
}

} // namespace
} // namespace zembrik
