// The our-forms tab's two runs on the demo's generic template: the PDF
// files of the pre-filled sheets, the test-data pictures for developers,
// and what both refuse when the tab has no template to fill.

#include "sheet_fixtures.h"

#include "sheets/downloaded_forms.h"
#include "sheets/our_forms_tab.h"
#include "sheets/pdf_opt_form.h"

#include "app/platform/qt_app.h"

#include "datagen/sheet_rosters.h"
#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/template_stores.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "support/temp_dir.h"
#include "web/form_selects.h"

#include <gtest/gtest.h>
#include <zembrik/zembrik_web_engine.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

class OurFormsRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        for (const char* folder : {"templates", "db", "log"}) fs::create_directories(folder);
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        initialize_scanner_handle();
        forms_ = ReadGenericTemplatesFormData(data / "db" / "GenericTemplatesFormData.xml");
        roster_ = datagen::SheetSchool(lists_, 61, 321, 3);
        exam_ = datagen::SheetExam(lists_, 62, 4567, 3, 0);
        datagen::SheetAnswerKey(exam_, 63);
        current_.CurrentSchool = roster_.school;
        current_.CurrentExam = exam_;
        SetAppDialogs(&dialogs_);
        SetAppFileOpener(&opener_);
    }
    void TearDown() override
    {
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
        release_scanner_handle();
        FreeDatabase(lists_);
    }

    OurFormsTabHost Host(const GenericFormVectors* forms, bool developer = true)
    {
        OurFormsTabHost host;
        host.page = &page_;
        host.choice = &choice_;
        host.ourFormsFolder = fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "ourforms";
        host.forms = forms;
        host.lists = &lists_;
        host.developerMode = developer;
        host.logFolder = dir_.path() / "log";
        host.dialog = &form_;
        host.current = &current_;
        host.collectStudentIds = [this] { return roster_.studentIds; };
        host.showStatus = [this](const QString& text) { statuses_.push_back(text); };
        host.now = [] { return RunMoment{2026, 12, 14, 10, 15, 0}; };
        host.minTestFileBytes = [this] { return minBytes_; };
        return host;
    }
    std::vector<fs::path> LogEntries() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "log")) out.push_back(e.path());
        return out;
    }

    test::QtApp app_;
    test::TempWorkDir dir_;
    QWidget page_;
    PdfOptForm form_{&page_};
    SheetChoice choice_;
    CurrentSelections current_;
    ListRegistry lists_;
    GenericFormVectors forms_;
    datagen::SheetRoster roster_;
    Exam* exam_ = nullptr;
    ScriptedDialogs dialogs_;
    RecordingFileOpener opener_;
    std::vector<QString> statuses_;
    std::size_t minBytes_ = 0;
};

// The chosen template printed for the three students: one file of three
// pages, opened; the dialog came preset for a generic template, and the
// preview shows the last student's sheet.
TEST_F(OurFormsRunTest, PdfButtonPrintsTheChosenTemplate)
{
    OurFormsTab tab(Host(&forms_));
    FillDownloadedFormSelects(nullptr, tab.OurFormSelect, TemplateFormVectors{{}, forms_});
    tab.OurFormSelect->setCurrentIndex(1);
    ASSERT_EQ(choice_.SheetLayoutNo, 50);
    const QImage blank = tab.OurFormImagePreview->image();
    bool asked = false;
    tab.showDialog = [&asked](PdfOptForm& d) {
        asked = true;
        EXPECT_TRUE(d.SinglePP->isChecked());
        EXPECT_FALSE(d.DoublePP->isEnabled());
        EXPECT_TRUE(d.NotSessioned->isEnabled());
        return true;
    };
    tab.PDFOurFormBtn->click();
    EXPECT_TRUE(asked);
    const SheetRunResult& run = tab.lastRun();
    ASSERT_EQ(run.files.size(), 1u) << QString::fromStdU16String(run.message).toStdString();
    EXPECT_EQ(run.pagesPerFile, std::vector<int>{3});
    EXPECT_EQ(run.files[0].parent_path(), dir_.path() / "log");
    EXPECT_GT(fs::file_size(run.files[0]), 0u);
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.opened[0].toLocalFile().toStdString(), run.files[0].string());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(tab.OurFormImagePreview->image().size(), blank.size());
    EXPECT_NE(tab.OurFormImagePreview->image(), blank);
    ASSERT_FALSE(statuses_.empty());
    EXPECT_TRUE(statuses_.back().isEmpty()); // the guard put the status back

    // A cancelled dialog writes nothing more.
    tab.showDialog = [](PdfOptForm&) { return false; };
    tab.PDFOurFormBtn->click();
    EXPECT_EQ(LogEntries().size(), 1u);
}

// The test pictures: one JPEG a student in a new folder of the log folder,
// each at least the reader's size gate long, the preview the last sheet.
TEST_F(OurFormsRunTest, TestDataButtonWritesAPictureAStudent)
{
    OurFormsTab tab(Host(&forms_));
    FillDownloadedFormSelects(nullptr, tab.OurFormSelect, TemplateFormVectors{{}, forms_});
    tab.OurFormSelect->setCurrentIndex(1);
    tab.showDialog = [](PdfOptForm&) { return true; };
    minBytes_ = std::size_t{400} * 1024;
    tab.GenerateTestDataBtn->click();
    const TestDataResult& run = tab.lastTestData();
    ASSERT_EQ(run.pictures.size(), 3u) << QString::fromStdU16String(run.message).toStdString();
    EXPECT_EQ(run.folder.parent_path(), dir_.path() / "log");
    EXPECT_TRUE(run.folder.filename().string().ends_with("20261214_101500_Btest")) << run.folder;
    for (std::size_t i = 0; i < run.pictures.size(); ++i) {
        EXPECT_EQ(run.pictures[i], run.folder / (std::to_string(i + 1) + ".jpg"));
        EXPECT_EQ(QImage(QString::fromStdString(run.pictures[i].string())).size(), QSize(1240, 1754));
        EXPECT_GE(fs::file_size(run.pictures[i]), minBytes_) << i;
        EXPECT_FALSE(run.answers[i].empty()) << i; // school and exam are current: answered
    }
    // No file is opened, no message shown.
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_EQ(tab.OurFormImagePreview->image().size(), QSize(2480, 3508));
}

// Without a template on this tab the runs write nothing. With none chosen
// here ("---" while another tab's code is chosen, no downloaded list, no
// model anywhere) the options are not asked for and the box says a form
// must be chosen; a downloaded name outside the folder is named after them.
TEST_F(OurFormsRunTest, RunsWithoutTheTabsTemplateWriteNothing)
{
    const test::TurkishTexts texts;
    GenericFormVectors outside;
    outside.push(50, 0, u"Kaçak", u"../secret.png", true);
    const GenericFormVectors none;
    struct Row {
        const GenericFormVectors* forms;
        int index;
        int code;          // as the last choice left it
        const char* named; // null: no dialog, the box asks for a form
    };
    const Row rows[] = {
        {&forms_, 0, 'D', nullptr},
        {&none, 0, 'F', nullptr},
        {&outside, 1, 'F', "../secret.png"},
        {&forms_, 0, kNoSheetModel, nullptr},
    };
    for (const Row& r : rows)
        for (const bool testData : {false, true}) {
            SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(r.code) + (testData ? " test data" : " pdf"));
            QWidget page;
            OurFormsTabHost host = Host(r.forms);
            host.page = &page;
            OurFormsTab tab(host);
            FillDownloadedFormSelects(nullptr, tab.OurFormSelect, TemplateFormVectors{{}, *r.forms});
            tab.OurFormSelect->setCurrentIndex(r.index);
            choice_.SheetFormType = r.code;
            bool asked = false;
            tab.showDialog = [&asked](PdfOptForm&) { return asked = true; };
            const std::size_t before = dialogs_.shown().size();
            (testData ? tab.GenerateTestDataBtn : tab.PDFOurFormBtn)->click();
            EXPECT_EQ(asked, r.named != nullptr);
            EXPECT_TRUE(LogEntries().empty());
            EXPECT_TRUE(tab.lastRun().files.empty());
            EXPECT_TRUE(tab.lastTestData().pictures.empty());
            ASSERT_EQ(dialogs_.shown().size(), before + 1);
            const QString text = dialogs_.shown().back().text;
            if (!r.named) {
                EXPECT_EQ(text, QString::fromStdU16String(GetText(kChooseAFormText)));
                continue;
            }
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(r.named))) << text.toStdString();
        }
}

// An exam without a sitting, or a class with none of its pupils, gives the
// collector no student: both buttons say so instead of ending unseen.
TEST_F(OurFormsRunTest, ButtonsSayWhyNothingIsMadeWithoutStudents)
{
    const test::TurkishTexts texts;
    OurFormsTabHost host = Host(&forms_);
    host.collectStudentIds = [] { return std::vector<int>{}; };
    OurFormsTab tab(host);
    FillDownloadedFormSelects(nullptr, tab.OurFormSelect, TemplateFormVectors{{}, forms_});
    tab.OurFormSelect->setCurrentIndex(1);
    tab.showDialog = [](PdfOptForm&) { return true; };
    const QString expected = QStringLiteral("Form hazırlanmadı: seçimde seçili sınava giren öğrenci yok.");
    for (QPushButton* button : {tab.PDFOurFormBtn, tab.GenerateTestDataBtn}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const std::size_t before = dialogs_.shown().size();
        button->click();
        EXPECT_TRUE(LogEntries().empty());
        ASSERT_EQ(dialogs_.shown().size(), before + 1);
        EXPECT_TRUE(dialogs_.shown().back().text.startsWith(expected)) << dialogs_.shown().back().text.toStdString();
    }
    EXPECT_FALSE(tab.lastRun().message.empty());
    EXPECT_FALSE(tab.lastTestData().message.empty());
}

TEST_F(OurFormsRunTest, TestDataButtonOnlyInDeveloperMode)
{
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        QWidget page;
        OurFormsTabHost host = Host(&forms_, developer);
        host.page = &page;
        OurFormsTab tab(host);
        EXPECT_EQ(tab.GenerateTestDataBtn->isVisibleTo(&page), developer);
        EXPECT_TRUE(tab.PDFOurFormBtn->isVisibleTo(&page));
        EXPECT_EQ(tab.PDFOurFormBtn->toolTip(), QString::fromUtf8("Tüm öğrenciler için PDF çıktısı al."));
    }
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// A model chosen on the answer-sheets tab after the template was chosen
// here: the tab's button prints its own template, shown in its select.
TEST_F(OurFormsRunTest, PdfButtonPrintsTheTabsTemplateAfterAModelOfAnotherTab)
{
    OurFormsTab tab(Host(&forms_));
    FillDownloadedFormSelects(nullptr, tab.OurFormSelect, TemplateFormVectors{{}, forms_});
    tab.OurFormSelect->setCurrentIndex(1);
    // The answer-sheets tab's model 'D', chosen last.
    choice_.SheetFormType = 'D';
    choice_.SheetLayoutNo = 1;
    returnAnswerKeyViaKeyNo('D');
    tab.showDialog = [](PdfOptForm&) { return true; };
    tab.PDFOurFormBtn->click();
    const SheetRunResult& run = tab.lastRun();
    ASSERT_EQ(run.files.size(), 1u) << QString::fromStdU16String(run.message).toStdString();
    EXPECT_EQ(run.pagesPerFile, std::vector<int>{3});
    EXPECT_EQ(choice_.SheetFormType, 'F');
    EXPECT_EQ(choice_.SheetLayoutNo, 50);
}

} // namespace
} // namespace zembrik
