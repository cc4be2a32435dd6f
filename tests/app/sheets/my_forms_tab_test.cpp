// The my-forms tab: its list from the language file, the choice it leaves
// on the main window, and its blank PDF.

#include "sheets/my_forms_tab.h"

#include "app/platform/qt_app.h"
#include "sheets/pdf_opt_form.h"

#include "model/current_selections.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/text_applier.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Each test drives a real tab and a real options dialog, with the clock, client area, key-sheet
// command, student list, file opener and message boxes replaced by scripted ones. The tab gets
// choice_ by pointer, so a test can read what a choice left there or overwrite it as another tab
// would.
class MyFormsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::shared_ptr<TextTableSet> set;
        // A failed parse ends SetUp here, and GoogleTest then skips the test body, so no test
        // reaches a null tab_.
        ASSERT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml", set).ok);
        InstallTextTables(set);
        dialog_ = new PdfOptForm(&page_);
        MyFormsTabHost host;
        host.page = &page_;
        host.choice = &choice_;
        host.myFormsFolder = fs::path(ZEMBRIK_SOURCE_DIR) / "data/myforms";
        host.logFolder = dir_.path();
        host.dialog = dialog_;
        host.now = [] { return RunMoment{2026, 12, 13, 12, 0, 0}; };
        host.clientRect = [] { return QRect(0, 0, 1300, 1420); };
        host.keySheets = [this] { ++keySheetRuns_; };
        host.current = &current_;
        host.collectStudentIds = [] { return std::vector<int>{}; };
        tab_ = std::make_unique<MyFormsTab>(host);
        // Takes the place of the modal dialog, which would otherwise wait for a user. Returning
        // true accepts the options, and the lock state is noted at the moment the tab shows the
        // dialog.
        tab_->showDialog = [this](PdfOptForm& d) {
            ++dialogsShown_;
            dialogLocked_ = !d.HighResCheck->isEnabled() && !d.DoublePP->isEnabled();
            d.CopyCount->setValue(2);
            return true;
        };
        // Must follow the making of the tab, because it fills controls that already stand under
        // page_.
        ApplyFormTexts(*set, &page_, "mainWin", {}, false);
        SetAppFileOpener(&opener_);
        SetAppDialogs(&dialogs_);
    }
    // The opener and the dialogs are registered by address but belong to this fixture, so they are
    // withdrawn before the members die. Dropping the text tables keeps one test's language out of
    // the next.
    void TearDown() override
    {
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
        InstallTextTables(nullptr);
    }

    // Declared first so that the application outlives the widgets.
    test::QtApp app_;
    test::TempWorkDir dir_;
    QWidget page_;
    SheetChoice choice_;
    CurrentSelections current_;
    // Owned by page_, its Qt parent, so nothing here deletes it.
    PdfOptForm* dialog_ = nullptr;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;
    bool dialogLocked_ = false;
    int dialogsShown_ = 0;
    int keySheetRuns_ = 0;
    // Declared last and so destroyed first, while the page, choice and dialog it was given still
    // exist.
    std::unique_ptr<MyFormsTab> tab_;
};

TEST_F(MyFormsTabTest, ChoicesSetTheSchoolCodeMaskAndFrame)
{
    ASSERT_EQ(tab_->MyFormSelect->count(), 11);
    EXPECT_EQ(tab_->MyFormSelect->itemText(0).toStdString(), "---");
    struct Row {
        int index, mask;
    };
    // Covers the first two models and the last one; the mask differs for each while the frame and
    // picture size are the same.
    for (const Row& r : {Row{1, 18}, Row{2, 22}, Row{10, 15}}) {
        tab_->MyFormSelect->setCurrentIndex(r.index);
        EXPECT_EQ(choice_.SheetFormType, 'D');
        EXPECT_EQ(choice_.SheetLayoutNo, r.mask);
        EXPECT_EQ(choice_.MyFormMarkFrame, (SheetRect{82, 338, 2317, 2898}));
        EXPECT_EQ(tab_->MyFormImagePreview->image().size(), QSize(2480, 3508));
    }
    // "---": no model, the blank picture; mask and frame stay.
    tab_->MyFormSelect->setCurrentIndex(0);
    EXPECT_EQ(choice_.SheetFormType, kNoSheetModel);
    // 15 is what index 10, the last row of the loop, left behind.
    EXPECT_EQ(choice_.SheetLayoutNo, 15);
    EXPECT_EQ(choice_.MyFormMarkFrame, (SheetRect{82, 338, 2317, 2898}));
    EXPECT_FALSE(tab_->MyFormImagePreview->image().isNull());
    EXPECT_LT(tab_->MyFormImagePreview->image().width(), 2480);
}

TEST_F(MyFormsTabTest, PreviewPlaceFollowsTheClientArea)
{
    // The height is the client height less 120, here 1300, and the width 10/13 of it, 1000. It is
    // centred on the client's middle, 650, and starts 5 below the client's top.
    EXPECT_EQ(PlaceSheetPreview(QRect(0, 0, 1300, 1420)), QRect(650 - 500, 5, 1000, 1300));
    // 10/13 of the height, truncated; halves truncated too.
    EXPECT_EQ(PlaceSheetPreview(QRect(0, 30, 1001, 1121)), QRect(500 - 385, 35, 770, 1001));
    // 900 * 10 / 13 is 692.3, cut to 692.
    EXPECT_EQ(PlaceSheetPreview(QRect(0, 0, 900, 1020)), QRect(450 - 346, 5, 692, 900));
}

TEST_F(MyFormsTabTest, BlankPdfOfTheChosenModelOrARefusal)
{
    tab_->MyFormSelect->setCurrentIndex(3);
    tab_->MyFormPDFBtnClick();
    EXPECT_TRUE(dialogLocked_);
    const BlankSheetResult& run = tab_->lastBlankRun();
    ASSERT_TRUE(fs::exists(run.file)) << QString::fromStdU16String(run.message).toStdString();
    // Matches the copy count of 2 that the scripted dialog set.
    EXPECT_EQ(run.sections, 2);
    ASSERT_EQ(opener_.opened.size(), 1u);

    // The code of another tab's model with "---" here: no picture of ours,
    // so no options either; the box asks for a form.
    tab_->MyFormSelect->setCurrentIndex(0);
    // Set after the select has moved, since choosing "---" writes kNoSheetModel over the code.
    choice_.SheetFormType = 'C';
    // The successful run above has already raised these counts, so the refusal is measured against
    // them.
    const int shown = dialogsShown_;
    const std::size_t boxes = dialogs_.shown().size();
    tab_->MyFormPDFBtnClick();
    EXPECT_EQ(dialogsShown_, shown);
    EXPECT_TRUE(tab_->lastBlankRun().file.empty());
    ASSERT_EQ(dialogs_.shown().size(), boxes + 1);
    EXPECT_EQ(dialogs_.shown().back().text, QString::fromStdU16String(GetText(kChooseAFormText)));
    EXPECT_EQ(opener_.opened.size(), 1u);
}

// The pre-filled run needs this tab's own model: with "---" here and a
// code from another tab it asks for a form before any options; with no
// student it says so, writing nothing.
TEST_F(MyFormsTabTest, PreFilledRunNeedsTheTabsOwnModel)
{
    tab_->MyFormSelect->setCurrentIndex(0);
    choice_.SheetFormType = 'C';
    tab_->PDFMyFormBtnClick();
    EXPECT_EQ(dialogsShown_, 0);
    EXPECT_TRUE(tab_->lastRun().files.empty());
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown().back().text, QString::fromStdU16String(GetText(kChooseAFormText)));

    // Now the tab has its own model, so the run gets as far as the student list, which the fixture
    // leaves empty.
    tab_->MyFormSelect->setCurrentIndex(1);
    tab_->PDFMyFormBtnClick();
    EXPECT_TRUE(tab_->lastRun().files.empty());
    EXPECT_EQ(tab_->lastRun().message, GetText(kSheetNoStudentsText));
    // Without this, the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(tab_->lastRun().message.empty());
    EXPECT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_TRUE(opener_.opened.empty());
}

// The shipped texts name the tab's list and button in both languages. With
// ZEMBRIK_SHEET_SCREENS set, the tab with a model chosen is saved there as a
// picture to be looked at.
TEST_F(MyFormsTabTest, ShippedLanguagesNameTheTabsControls)
{
    struct Row {
        const char* file;
        const char* first;
        const char* button;
    };
    for (const Row& r :
         {Row{"Language_tr.xml", "9-12, 6 ders, 120 soru", "Formu PDF çıktısı olarak al."},
          Row{"Language_en.xml", "Grades 9-12, 6 subjects, 120 questions", "Make a PDF of the blank form."}}) {
        SCOPED_TRACE(r.file);
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db" / r.file, set).ok);
        InstallTextTables(set);
        ApplyFormTexts(*set, &page_, "mainWin", {}, false);
        // The fixture has already applied the Turkish texts, so a count still at 11 shows that
        // applying texts again replaces the list instead of adding to it.
        ASSERT_EQ(tab_->MyFormSelect->count(), 11);
        EXPECT_EQ(tab_->MyFormSelect->itemText(0).toStdString(), "---");
        EXPECT_EQ(tab_->MyFormSelect->itemText(1).toStdString(), r.first);
        EXPECT_EQ(tab_->MyFormPDFBtn->text().toStdString(), r.button);
        EXPECT_FALSE(tab_->PDFMyFormBtn->text().isEmpty());
        EXPECT_FALSE(tab_->SpeedButton5->text().isEmpty());
        // The key sheets are the forms tab's command.
        const int runs = keySheetRuns_;
        // The counter runs on through both languages, hence the comparison with its value before
        // the click.
        tab_->SpeedButton5->click();
        EXPECT_EQ(keySheetRuns_, runs + 1);
        for (int i = 1; i <= 10; ++i) EXPECT_FALSE(tab_->MyFormSelect->itemText(i).isEmpty()) << i;
        tab_->MyFormSelect->setCurrentIndex(5);
        EXPECT_EQ(choice_.SheetLayoutNo, 19);
        if (const char* keep = std::getenv("ZEMBRIK_SHEET_SCREENS")) {
            // "Language_" is nine characters long, so this takes "tr" or "en".
            const std::string lang = std::string(r.file).substr(9, 2);
            page_.resize(1280, 860);
            page_.show();
            // Lets Qt handle the pending show and resize events before the page is grabbed.
            QApplication::processEvents();
            page_.grab().save(QString::fromStdString(std::string(keep) + "/my_forms_tab_" + lang + ".png"));
        }
    }
}

} // namespace
} // namespace zembrik
