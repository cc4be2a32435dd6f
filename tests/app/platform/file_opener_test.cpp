/*
 * Checks which paths and addresses a recording opener accepts and what it records, then how the
 * program-wide opener is swapped.
 */
#include "platform/file_opener.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

TEST(FileOpener, OpensExistingFilesAsFileUrlsAndOnlyWebAddresses)
{
    test::TempWorkDir dir;
    std::ofstream(dir.path() / "notes one.txt") << "x";
    RecordingFileOpener opener;
    EXPECT_TRUE(opener.openFile(dir.path() / "notes one.txt"));
    EXPECT_TRUE(opener.openFile("notes one.txt")) << "relative to the working folder";
    EXPECT_FALSE(opener.openFile(dir.path() / "missing.exe"));
    EXPECT_FALSE(opener.openFile(dir.path())) << "a folder is not a file";
    EXPECT_FALSE(opener.openFile({}));
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString((dir.path() / "notes one.txt").string()));

    // Schemes match whatever their case and outer spaces are tolerated, but a scheme without a
    // host, or a host without a scheme, is refused.
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://a.example/x?y=1", true},
        {"HTTP://a.example", true},
        {" https://a.example/ ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"https://", false},
        {"a.example", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(opener.openAddress(QString::fromLatin1(c.address)), c.opened) << c.address;
    // Two files and three web addresses; a refused request leaves no entry.
    ASSERT_EQ(opener.opened.size(), 5u);
    EXPECT_EQ(opener.opened[0], file);
    // The relative path was recorded as the same absolute URL.
    EXPECT_EQ(opener.opened[1], file);
    EXPECT_EQ(opener.opened[2].scheme(), QStringLiteral("https"));

    // With this answer even an acceptable address reports failure.
    opener.answer = false;
    EXPECT_FALSE(opener.openAddress(QStringLiteral("https://a.example")));
}

TEST(FileOpener, TheProgramsOpenerCanBeReplacedAndPutBack)
{
    RecordingFileOpener fake;
    // Taken before the swap, so the last check can prove that nullptr brings back the same object.
    // The fake lives on the stack and must be uninstalled before the test returns.
    FileOpener& desktop = AppFileOpener();
    SetAppFileOpener(&fake);
    EXPECT_EQ(&AppFileOpener(), &fake);
    SetAppFileOpener(nullptr);
    EXPECT_EQ(&AppFileOpener(), &desktop);
}

} // namespace
} // namespace zembrik
