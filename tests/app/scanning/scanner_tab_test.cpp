// The scanner tab draws the road's state and hands its dialogs' answers on;
// the PDF options dialog keeps the shift only on Enter.

#include "scanning/scanner_tab.h"

#include "exports/common/export_env.h"
#include "model/language_file.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/folder_dialog.h"
#include "platform/qt_text.h"
#include "support/temp_dir.h"

#include "app/platform/qt_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

class ScannerTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Later checks compare the widgets with GetText(), so the language file has to load first.
        // A failed ASSERT here makes gtest skip the test body, yet TearDown still runs, with tab
        // still null.
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
        SetAppDialogs(&dialogs);
        SetAppFileOpener(&opener);
        values.ScannerBrightRulerPos = 40;
        values.ScannerKValue = 47;
        ScannerTabHost host;
        host.page = &page;
        host.scanFolder = "scans";
        host.adjustments.values = &values;
        host.adjustments.getEngine = [] { return AdjustmentInfo{}; };
        host.adjustments.setEngine = [](const AdjustmentInfo&) {};
        // Reads settingsWritable at the time of the call, so a test can make saving fail after the
        // tab has been built.
        host.saveSettings = [this](const AdjustmentInfo&, const fs::path& folder) {
            savedFolders.push_back(folder);
            return settingsWritable;
        };
        // The first letter of the file name picks the outcome: "r.jpg" returns the untouched
        // output, which the tab takes as refused, while "a.jpg" returns code 0 and the text "read
        // a.jpg".
        host.reading.job = [](const ScannerJobInput& in) {
            ScannerJobOutput out;
            if (in.image.filename().string()[0] == 'r') return out;
            out.code = 0;
            out.text = "read " + in.image.filename().string();
            return out;
        };
        fs::create_directory("scans");
        tab = std::make_unique<ScannerTab>(host);
    }
    // The tab goes before the dialogs and the opener are unhooked, so it never runs without them.
    // The global pointers must then be cleared, because they point at members that die with the
    // fixture.
    void TearDown() override
    {
        tab.reset();
        SetAppDialogs(nullptr);
        SetAppFileOpener(nullptr);
        SetFolderChooser({});
    }
    // Waiting for the reading alone is not enough: its results reach the widgets through the event
    // loop, and handling them may start the next file. So each round waits, delivers events and
    // looks again, until no thread is left or 100 rounds have passed. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Settle()
    {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(tab->reading().waitForIdle(5000));
            QCoreApplication::processEvents();
            if (!tab->reading().ScannerThread) return;
        }
    }

    // Order matters here: members are built from top to bottom and destroyed in reverse. The Qt
    // application must exist before the page widget and outlive it, and the tab, which holds
    // pointers to the page and values, comes last.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    QWidget page;
    AdjustmentInfo values{};
    std::vector<fs::path> savedFolders;
    bool settingsWritable = true;
    std::unique_ptr<ScannerTab> tab;
};

// "Reset" says the size limit it set, or that the file was not written;
// "Start" with no scanner says there is none.
TEST_F(ScannerTabTest, ResetAndStartSayWhatTheyDid)
{
    // Starts from a limit other than 85, so that the reset has something to change.
    values.scannerFileK = 110;
    tab->ResetAdjScannerBtn->click();
    EXPECT_EQ(values.scannerFileK, 85);
    // The whole memo is compared, so the reset must have written this one message and nothing
    // else.
    EXPECT_EQ(tab->ScannerResultsMemo->toPlainText(),
              toQString(FormatUiText(GetText(kScannerSettingsResetText), {std::int64_t{85}})));
    settingsWritable = false;
    tab->ResetAdjScannerBtn->click();
    EXPECT_TRUE(tab->ScannerResultsMemo->toPlainText().endsWith(toQString(GetText(kScannerSettingsNotSavedText))));

    // SANE without a backend finds no scanner.
    fs::create_directory("sane");
    const char* before = std::getenv("SANE_CONFIG_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards the
    // pointer itself is only compared with null, to choose between restoring the variable and
    // removing it.
    const std::string kept = before != nullptr ? before : "";
    setenv("SANE_CONFIG_DIR", fs::absolute("sane").c_str(), 1);
    tab->StartScanningBtn->click();
    ASSERT_TRUE(tab->acquisition().waitUntilDone(60000));
    if (before != nullptr)
        setenv("SANE_CONFIG_DIR", kept.c_str(), 1);
    else
        unsetenv("SANE_CONFIG_DIR");
    EXPECT_TRUE(tab->ScannerResultsMemo->toPlainText().endsWith(toQString(GetText(kNoScannerFoundText))))
        << tab->ScannerResultsMemo->toPlainText().toStdString();
}

TEST_F(ScannerTabTest, ARunShowsItsStateAndTheRecordOpens)
{
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before the run starts.
    for (const char* n : {"a.jpg", "r.jpg"}) std::ofstream(fs::path("scans") / n) << "x";
    const QString idle = tab->StartBtn->text();
    tab->StartBtn->click();
    // These checks come before Settle() on purpose: the click itself must switch the tab to its
    // running state, before any event is handled. It also ticks the text record, which the last
    // part of this test relies on.
    EXPECT_NE(tab->StartBtn->text(), idle) << "the pause caption";
    EXPECT_FALSE(tab->ManuelReadSuccessive->isEnabled());
    EXPECT_TRUE(tab->StartTextRecord->isChecked());
    Settle();
    EXPECT_EQ(tab->StartBtn->text(), idle);
    EXPECT_TRUE(tab->ManuelReadSuccessive->isEnabled());
    // Every line of the run, the refused file's after the read one's.
    const QStringList lines = tab->ScannerResultsMemo->toPlainText().split(QLatin1Char('\n'));
    // An ASSERT, since the next lines index both entries.
    ASSERT_EQ(lines.size(), 2) << tab->ScannerResultsMemo->toPlainText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("read a.jpg"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("r.jpg"))) << "the refused file";
    // A new run starts the lines afresh.
    fs::remove(fs::path("scans") / "a.jpg");
    // Only r.jpg is left, so the memo holds one line. Had the earlier lines stayed, there would be
    // three.
    tab->StartBtn->click();
    Settle();
    EXPECT_EQ(tab->ScannerResultsMemo->toPlainText().split(QLatin1Char('\n')).size(), 1);

    tab->GetScannerTextBtn->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(opener.opened[0].toLocalFile().contains(QStringLiteral("TaramaSonucu_")));
}

// Without a viewer the record button names the record's file; before any
// record it says there is none.
TEST_F(ScannerTabTest, TheRecordButtonNamesItsFileWhenNothingOpensIt)
{
    const QString title = toQString(GetText(kInformationBoxTitle));
    tab->GetScannerTextBtn->click();
    // The dialogs keep every box shown so far, so the sizes and indexes in this test run on: the
    // first box is entry 0, the next one entry 1.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].information);
    EXPECT_EQ(dialogs.shown()[0].text, toQString(GetText(kNoRecordYetText)));
    EXPECT_EQ(dialogs.shown()[0].caption, title);
    EXPECT_TRUE(opener.opened.empty());

    // Ticking the record box is enough to give a record file; no scan has to be read first.
    tab->StartTextRecord->click();
    ASSERT_TRUE(tab->StartTextRecord->isChecked());
    const fs::path record = tab->reading().ResultFileToShow();
    ASSERT_FALSE(record.empty());
    // The opener still records the request but reports failure, which sends the tab to its
    // fallback box with the path in it.
    opener.answer = false;
    tab->GetScannerTextBtn->click();
    ASSERT_EQ(opener.opened.size(), 1u) << "the viewer was asked first";
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[1].information);
    EXPECT_EQ(dialogs.shown()[1].caption, title);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(toQString(GetText(kRecordNoProgramText))));
    EXPECT_TRUE(dialogs.shown()[1].text.endsWith(NativePath(record))) << dialogs.shown()[1].text.toStdString();

    // A viewer that opens it: no box.
    opener.answer = true;
    tab->GetScannerTextBtn->click();
    // Still the two earlier boxes: success adds none.
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

// "Otomatik Oku" on a folder with no scan says so, and the last run's
// counts go.
TEST_F(ScannerTabTest, AFolderWithNoScanSaysSo)
{
    std::ofstream("scans/a.jpg") << "x";
    tab->StartBtn->click();
    Settle();
    // Makes sure the label held something, as otherwise finding it empty further down would prove
    // nothing.
    ASSERT_FALSE(tab->ProgressLabel->text().isEmpty()) << "a run shows its counts";
    fs::remove("scans/a.jpg");
    // The message carries the folder as the host gave it, the relative "scans".
    const QString noScan = toQString(FormatUiText(GetText(kNoScanInFolderText), {u"scans"}));
    struct Case {
        const char* name;
        const char* other; // a file that is no scan, or none
    } cases[] = {{"an empty folder", nullptr}, {"a folder of other pictures", "page.png"}};
    // Both cases share one folder and one tab. Each click on StartBtn clears the memo, so the line
    // counts are 1 and then 2, not 1 and then 3. With page.png the line about the passed-over file
    // comes first and the "no scan" message stays last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other != nullptr) std::ofstream(fs::path("scans") / c.other) << "x";
        tab->StartBtn->click();
        Settle();
        const QStringList lines = tab->ScannerResultsMemo->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.back(), noScan);
        EXPECT_EQ(lines.size(), c.other != nullptr ? 2 : 1) << "the passed-over file is named too";
        EXPECT_TRUE(tab->ProgressLabel->text().isEmpty()) << tab->ProgressLabel->text().toStdString();
        EXPECT_EQ(tab->StartBtn->text(), toQString(GetText("mainWin", "StartBtn", 0))) << "ready to start again";
    }
    // Reading one scan at a time says it as well.
    fs::remove("scans/page.png");
    // Unlike StartBtn, this button adds to the memo without clearing it. The last case left 2
    // lines, so 3 are expected.
    const qsizetype before = tab->ScannerResultsMemo->toPlainText().split(QLatin1Char('\n')).size();
    tab->ManuelReadSuccessive->click();
    Settle();
    const QStringList lines = tab->ScannerResultsMemo->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), noScan);
}

// Covers both choosers: the file dialog behind LoadScanBtn and the folder chooser behind
// ChangeScanDirBtn, including a cancelled answer for each.
TEST_F(ScannerTabTest, DialogsChooseTheFileAndTheFolder)
{
    std::ofstream("scans/b.jpg") << "x";
    // Scripts a single answer, so the second click below finds none left and counts as cancelled.
    dialogs.chooseFile(QStringLiteral("scans/b.jpg"));
    tab->LoadScanBtn->click();
    Settle();
    EXPECT_EQ(tab->ScannerResultsMemo->toPlainText(), QStringLiteral("read b.jpg"));
    tab->LoadScanBtn->click(); // cancelled: nothing more
    Settle();

    // This name has 40 characters, the longest the label shows whole. With the "x" added it has
    // 41, so the label shows the first 40 and " ..." and the tooltip carries the full name.
    const std::string deep = "folder_with_a_long_name_of_forty_one_chr";
    fs::create_directories(deep + "x");
    SetFolderChooser([&](const QString&) { return QString::fromStdString(deep + "x"); });
    tab->ChangeScanDirBtn->click();
    EXPECT_EQ(tab->reading().ScanFolder, fs::path(deep + "x"));
    EXPECT_EQ(tab->ScannerDirLbl->text(), QString::fromStdString(deep) + QStringLiteral(" ..."));
    EXPECT_EQ(tab->ScannerDirLbl->toolTip(), QString::fromStdString(deep + "x"));
    ASSERT_EQ(savedFolders.size(), 1u) << "the settings file keeps the folder";
    EXPECT_EQ(savedFolders[0], fs::path(deep + "x"));

    // Exactly 40 characters: nothing is cut, and the tooltip left by the longer folder must be
    // cleared.
    fs::create_directories(deep);
    SetFolderChooser([&](const QString&) { return QString::fromStdString(deep); });
    tab->ChangeScanDirBtn->click();
    EXPECT_EQ(tab->ScannerDirLbl->text(), QString::fromStdString(deep));
    EXPECT_TRUE(tab->ScannerDirLbl->toolTip().isEmpty());
    // An empty string is how the chooser reports a cancelled choice.
    SetFolderChooser([](const QString&) { return QString(); });
    tab->ChangeScanDirBtn->click();
    EXPECT_EQ(tab->reading().ScanFolder, fs::path(deep)) << "a cancelled choice changes nothing";
}

TEST_F(ScannerTabTest, PreviewShowsItsButtonsUntilClosed)
{
    std::ofstream("scans/c.jpg") << "x";
    tab->TestMode->click();
    // Asks for visibility relative to the page, because the page itself is never shown and
    // isVisible() would be false for everything on it.
    EXPECT_TRUE(tab->PreviewModeLabel->isVisibleTo(&page));
    tab->reading().LoadScanFile("scans/c.jpg");
    // Polls for the button instead of calling Settle(), which this test does only once the preview
    // is closed. The loop gives up after 200 rounds, and the check below then fails.
    for (int i = 0; i < 200 && !tab->ClosePreviewBtn->isVisibleTo(&page); ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    EXPECT_TRUE(tab->ClosePreviewBtn->isVisibleTo(&page));
    EXPECT_TRUE(tab->ReadOnceWithCurrentSettingsBtn->isVisibleTo(&page));
    EXPECT_FALSE(tab->TestMode->isEnabled());
    tab->ClosePreviewBtn->click();
    Settle();
    EXPECT_FALSE(tab->ClosePreviewBtn->isVisibleTo(&page));
    EXPECT_FALSE(tab->TestMode->isChecked());
    EXPECT_TRUE(tab->TestMode->isEnabled());
    // The job would have returned "read c.jpg", but a scan looked at in preview and then closed
    // leaves no result line.
    EXPECT_TRUE(tab->ScannerResultsMemo->toPlainText().isEmpty());
}

} // namespace
} // namespace zembrik
