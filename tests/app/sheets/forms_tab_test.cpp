#include "sheets/forms_tab.h"

#include "app/platform/qt_app.h"
#include "sheets/pdf_opt_form.h"

#include "datagen/sheet_rosters.h"
#include "model/current_selections.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/roster_records.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/text_applier.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zembrik/zembrik_web_engine.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(ZEMBRIK_SOURCE_DIR) / "data";

// A working folder here, in the current directory, that prints on the
// shipped sheet template.
void PrepareSheetFolder()
{
    for (const char* folder : {"templates", "db", "log"}) fs::create_directories(folder);
    fs::copy_file(kData / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
}

// A tab host that prints the shipped forms into `work`'s log folder.
FormsTabHost SheetRunHost(QWidget& page, SheetChoice& choice, CurrentSelections& current, ListRegistry& lists,
                          const fs::path& work)
{
    FormsTabHost host;
    host.page = &page;
    host.choice = &choice;
    host.current = &current;
    host.lists = &lists;
    host.formsFolder = kData / "forms";
    host.logFolder = work / "log";
    return host;
}

class FormsTabTest : public ::testing::Test {
protected:
    void Load(std::string_view language)
    {
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageText(language, set).ok);
        InstallTextTables(set);
        ApplyFormTexts(*set, &page_, "mainWin", {}, false);
    }

    void SetUp() override
    {
        FormsTabHost host;
        host.page = &page_;
        host.choice = &choice_;
        host.current = &current_;
        host.lists = &lists_;
        host.formsFolder = kData / "forms";
        host.logFolder = fs::temp_directory_path();
        host.econoX = &shiftX_;
        host.econoY = &shiftY_;
        host.showStatus = [this](const QString& text) { statuses_.push_back(text); };
        host.collectStudentIds = [this] {
            ++collected_;
            return std::vector<int>{};
        };
        tab_ = std::make_unique<FormsTab>(host);
    }

    void TearDown() override { InstallTextTables(nullptr); }

    // A list whose entry 5 is hidden.
    static std::string Language()
    {
        std::string xml = "<Zembrik><Language><Form><Name>mainWin</Name><Object><Name>FormSelect</Name>"
                          "<Type>TComboBox</Type>";
        for (int i = 0; i <= 31; ++i)
            xml += "<Caption>" + std::string(i == 5 ? "*" : "") + "Model " + std::to_string(i) + "</Caption>";
        return xml + "</Object></Form></Language></Zembrik>";
    }

    test::QtApp app_;
    QWidget page_;
    SheetChoice choice_;
    int shiftX_ = 0, shiftY_ = 0; // the stored print shift, in hundredths of a millimetre
    CurrentSelections current_;
    ListRegistry lists_;
    std::vector<QString> statuses_;
    int collected_ = 0;
    std::unique_ptr<FormsTab> tab_;
};

TEST_F(FormsTabTest, ChoosingAModelSetsCodeFrameLayoutAndPicture)
{
    Load(Language());
    ASSERT_EQ(tab_->FormSelect->count(), 31); // entry 5 hidden
    struct Row {
        int entry;
        int code;
        SheetRect frame;
        int layout;
    };
    for (const Row& r : {Row{7, 'D', {82, 338, 2317, 2898}, 3}, Row{21, '@', {81, 209, 2316, 3100}, 12},
                         Row{23, 'D', {82, 338, 2317, 2898}, 11}, Row{6, 'D', {82, 338, 2317, 2898}, 2}}) {
        tab_->FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", r.entry));
        EXPECT_EQ(choice_.SheetFormType, r.code) << r.entry;
        EXPECT_EQ(choice_.SheetFrame, r.frame);
        EXPECT_EQ(choice_.SheetLayoutNo, r.layout);
        EXPECT_FALSE(tab_->FormImagePreview->image().isNull());
    }
    // The item after entry 4's is entry 6's.
    tab_->FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 4) + 1);
    EXPECT_EQ(choice_.SheetLayoutNo, 2);
    // Entries past the table change nothing; the first item means none.
    tab_->FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 30));
    EXPECT_EQ(choice_.SheetFormType, 'D');
    EXPECT_EQ(choice_.SheetLayoutNo, 2);
    tab_->FormSelect->setCurrentIndex(0);
    EXPECT_EQ(choice_.SheetFormType, kNoSheetModel);
    EXPECT_EQ(choice_.SheetLayoutNo, 2); // frame and layout stay
}

// Without a model no dialog opens and nothing is made, and each button says
// a form must be chosen first.
TEST_F(FormsTabTest, NoModelNoDialogAndTheButtonSaysWhy)
{
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    int shown = 0;
    tab_->showDialog = [&](PdfOptForm&) {
        ++shown;
        return true;
    };
    using Click = void (FormsTab::*)();
    for (const Click click :
         {&FormsTab::PDFFormBtnClick, &FormsTab::BlankFormPDFBtnClick, &FormsTab::KeyFormPDFBtnClick}) {
        statuses_.clear();
        ((*tab_).*click)();
        ASSERT_EQ(statuses_.size(), 1u);
        EXPECT_TRUE(statuses_.back().isEmpty());
    }
    SetAppDialogs(nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(collected_, 0);
    ASSERT_EQ(dialogs.shown().size(), 3u);
    for (const ScriptedDialogs::Shown& box : dialogs.shown())
        EXPECT_EQ(box.text, QString::fromStdU16String(GetText(kChooseAFormText)));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormsTabTest, SchoolModelPresetsAndACancelLeaveThemOnTheDialog)
{
    Load(Language());
    tab_->FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 1));
    PdfOptForm& dialog = *tab_->PDFOptForm;
    dialog.DoublePP->setChecked(true);
    dialog.Sessions[3]->setChecked(true);
    bool seen = false;
    tab_->showDialog = [&](PdfOptForm& d) {
        seen = true;
        EXPECT_TRUE(d.SinglePP->isChecked());
        EXPECT_FALSE(d.DoublePP->isEnabled());
        EXPECT_TRUE(d.Sessions[0]->isChecked());
        EXPECT_FALSE(d.Sessions[3]->isChecked());
        EXPECT_FALSE(d.NotSessioned->isEnabled());
        EXPECT_TRUE(d.HighResCheck->isChecked());
        EXPECT_FALSE(d.HighResCheck->isEnabled());
        EXPECT_FALSE(d.CopyCount->isEnabled());
        return false;
    };
    tab_->PDFFormBtnClick();
    EXPECT_TRUE(seen);
    EXPECT_EQ(collected_, 0);
    EXPECT_TRUE(statuses_.back().isEmpty());
    EXPECT_TRUE(dialog.Sessions[0]->isChecked());
    EXPECT_FALSE(dialog.DoublePP->isEnabled());
}

// Every run of the dialog shows the stored shift: one that showed the
// dialog's own starting text stored it for every later sheet when Enter was
// pressed in the field.
// The key run comes first, on a dialog no other run has preset.
TEST_F(FormsTabTest, EveryRunShowsTheStoredShiftAndAPageLayout)
{
    Load(Language());
    tab_->FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 1));
    // The key sheets ask for an exam before their dialog.
    Exam exam{};
    current_.CurrentExam = &exam;
    shiftX_ = 250;
    shiftY_ = -120;
    using Click = void (FormsTab::*)();
    for (const Click click :
         {&FormsTab::KeyFormPDFBtnClick, &FormsTab::BlankFormPDFBtnClick, &FormsTab::PDFFormBtnClick}) {
        PdfOptForm& dialog = *tab_->PDFOptForm;
        dialog.XDeltaEdit->setText(QStringLiteral("-11.5"));
        dialog.YDeltaEdit->setText(QStringLiteral("-11.5"));
        QString shown;
        bool layoutTicked = false;
        tab_->showDialog = [&](PdfOptForm& d) {
            shown = d.XDeltaEdit->text().trimmed() + u' ' + d.YDeltaEdit->text().trimmed();
            layoutTicked = d.SinglePP->isChecked() != d.DoublePP->isChecked();
            return false;
        };
        ((*tab_).*click)();
        EXPECT_EQ(shown, QStringLiteral("2.5 -1.2"));
        EXPECT_TRUE(layoutTicked);
    }
    current_.CurrentExam = nullptr;
}

// The shipped texts reach the tab and the dialog in both languages. With
// ZEMBRIK_SHEET_SCREENS set, the tab and the dialog preset for 'D' are
// saved there as pictures to be looked at.
TEST_F(FormsTabTest, ShippedLanguagesNameTheTabsControls)
{
    struct Row {
        const char* file;
        const char* first;
        const char* button;
        const char* single;
    };
    for (const Row& r :
         {Row{"Language_tr.xml", "-- Form Seçiniz --", "Tüm öğrenciler için PDF çıktısı al.", "Tek Form"},
          Row{"Language_en.xml", "-- Choose a form --", "Make PDF sheets for all students.", "One per page"}}) {
        SCOPED_TRACE(r.file);
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageFile(kData / "db" / r.file, set).ok);
        InstallTextTables(set);
        ApplyFormTexts(*set, &page_, "mainWin", {}, false);
        ApplyFormTexts(*set, tab_->PDFOptForm, "PDFOptForm", {}, true);
        ASSERT_EQ(tab_->FormSelect->count(), 30);
        EXPECT_EQ(tab_->FormSelect->itemText(0).toStdString(), r.first);
        EXPECT_EQ(tab_->PDFFormBtn->text().toStdString(), r.button);
        EXPECT_EQ(tab_->PDFOptForm->SinglePP->text().toStdString(), r.single);
        for (int i = 1; i < 30; ++i) EXPECT_FALSE(tab_->FormSelect->itemText(i).isEmpty()) << i;
        EXPECT_FALSE(tab_->FormPrintBtn->isVisibleTo(&page_));
        EXPECT_TRUE(tab_->BlankFormPDFBtn->isEnabled());
        EXPECT_TRUE(tab_->KeyFormPDFBtn->isEnabled());
        EXPECT_TRUE(tab_->CreatePerspectiveMarksBtn->isEnabled());

        tab_->FormSelect->setCurrentIndex(1);
        EXPECT_EQ(choice_.SheetFormType, 'D');
        PdfOptState state = tab_->PDFOptForm->state();
        ApplyPdfPresets(state, choice_.SheetFormType, nullptr);
        tab_->PDFOptForm->setState(state);
        tab_->PDFOptForm->FormShow(-1150, 235);
        EXPECT_EQ(tab_->PDFOptForm->XDeltaEdit->text().toStdString(), "-11.5");
        EXPECT_EQ(tab_->PDFOptForm->YDeltaEdit->text().toStdString(), "2.4");
        if (const char* keep = std::getenv("ZEMBRIK_SHEET_SCREENS")) {
            const std::string lang = std::string(r.file).substr(9, 2);
            page_.resize(1280, 860);
            page_.show();
            QApplication::processEvents();
            page_.grab().save(QString::fromStdString(std::string(keep) + "/forms_tab_" + lang + ".png"));
            tab_->PDFOptForm->adjustSize();
            tab_->PDFOptForm->show();
            QApplication::processEvents();
            tab_->PDFOptForm->grab().save(
                QString::fromStdString(std::string(keep) + "/pdf_options_D_" + lang + ".png"));
            tab_->PDFOptForm->hide();
        }
    }
}

TEST(PdfOptions, SessionButtonsFollowTheExamAndTicksCarryOver)
{
    PdfOptState s;
    s.TickSession(6);
    auto exam = NewExam();
    for (int i = 1; i <= 4; ++i) {
        Section* section = NewSection();
        section->SectionID = i;
        AppendSection(exam, section);
    }
    SsnInfo* info = NewSession();
    info->SsnCnt = 2;
    AppendSession(exam, info);
    ApplyPdfPresets(s, 'C', exam);
    EXPECT_EQ(s.sessionsEnabled, (std::array<bool, 6>{true, true, true, true, false, false}));
    EXPECT_TRUE(s.DoublePPEnabled);
    EXPECT_TRUE(s.NotSessionedEnabled);
    // A button ticked earlier stays ticked and counts although disabled.
    EXPECT_TRUE(s.sessions[5]);
    EXPECT_EQ(ReadPdfOptions(s).session, 6);
    // Without an exam the enabled states stay as they were.
    ApplyPdfPresets(s, 'C', nullptr);
    EXPECT_EQ(s.sessionsEnabled, (std::array<bool, 6>{true, true, true, true, false, false}));
    // Seven sections: only the first.
    for (int i = 5; i <= 7; ++i) {
        Section* section = NewSection();
        section->SectionID = i;
        AppendSection(exam, section);
    }
    ApplyPdfPresets(s, 'C', exam);
    EXPECT_EQ(s.sessionsEnabled, (std::array<bool, 6>{true, false, false, false, false, false}));
    // An exam without a session record counts as code 0.
    Exam* one = NewExam();
    AppendSection(one, NewSection());
    ApplyPdfPresets(s, 'C', one);
    EXPECT_EQ(s.sessionsEnabled, (std::array<bool, 6>{true, true, false, false, false, false}));
    s.TickNotSessioned();
    const PdfFormOptions o = ReadPdfOptions(s);
    EXPECT_TRUE(o.notSessioned);
    EXPECT_EQ(o.session, 0);
    FreeExam(exam);
    FreeExam(one);
}

// The options box takes the session's language when the tab shows it, as
// every other window does, not only the Turkish it is built with.
TEST_F(FormsTabTest, TheOptionsBoxSpeaksTheSessionsLanguage)
{
    std::shared_ptr<TextTableSet> set;
    ASSERT_TRUE(ParseLanguageFile(kData / "db" / "Language_en.xml", set).ok);
    InstallTextTables(set);
    PdfOptForm& box = *tab_->PDFOptForm;
    box.FormShow(0, 0);
    EXPECT_EQ(box.windowTitle().toStdString(), "PDF Options");
    EXPECT_EQ(box.SinglePP->text().toStdString(), "One per page");
    EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("ShiftLbl"))->text().toStdString(), "Shift ( +/- mm) ");
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text().toStdString(), "Cancel");
}

// The shift is typed in millimetres and stored in hundredths; a comma typed
// as the decimal mark (a Turkish keyboard's) is the point, never dropped to
// make "2,5" 25 mm.
TEST(PdfOptions, TypedShiftsAreStoredInHundredthsOfAMillimetre)
{
    test::QtApp app;
    PdfOptForm box;
    std::vector<std::pair<int, int>> stored;
    box.onShiftStored = [&](int x, int y) { stored.emplace_back(x, y); };
    struct Case {
        const char* x;
        const char* y;
        const char* shownX;
        std::pair<int, int> stored;
    } cases[] = {
        {"-11.5", "2.35", "-11.5", {-1150, 235}},
        {"2,5", "-1,25", "2.5", {250, -125}},
        {"3a", "", "3", {300, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        box.FormShow(0, 0);
        box.XDeltaEdit->clear();
        box.YDeltaEdit->clear();
        QTest::keyClicks(box.XDeltaEdit, QString::fromUtf8(c.x));
        QTest::keyClicks(box.YDeltaEdit, QString::fromUtf8(c.y));
        EXPECT_EQ(box.XDeltaEdit->text().toStdString(), c.shownX);
        QTest::keyClick(box.XDeltaEdit, Qt::Key_Return);
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back(), c.stored);
    }
    // The stored shift comes back in millimetres with a point.
    box.FormShow(-1150, 250);
    EXPECT_EQ(box.XDeltaEdit->text().toStdString(), "-11.5");
    EXPECT_EQ(box.YDeltaEdit->text().toStdString(), "2.5");
}

// A run of the tab's turned model with long Turkish names: the preview shows
// the last pupil's sheet with the names turned in their labelled box, and
// nothing where they once stood flat. With ZEMBRIK_SHEET_SCREENS set, the
// tab is saved there in both languages, and the run's file beside it.
TEST(FormsTabRun, TurnedModelsPreviewShowsTheNamesTurnedInTheirBox)
{
    test::QtApp app;
    test::TempWorkDir dir;
    PrepareSheetFolder();
    initialize_scanner_handle();
    ListRegistry lists;
    const datagen::SheetRoster roster = datagen::SheetSchool(lists, 61, 321, 2);
    roster.school->Name.setUtf8(
        "Şehit Piyade Astsubay Üstçavuş Mehmet Ali Karaoğlanoğlu Mesleki ve Teknik Anadolu Lisesi Bilim ve Sanat "
        "Merkezi Müdürlüğü");
    Student* last = FindStudent(lists, roster.studentIds.back());
    last->Name.setUtf8("Ayşegül Nurcihan");
    last->Last.setUtf8("Büyükşehirlioğulları Çağlayangillerden");
    CurrentSelections current;
    current.CurrentSchool = roster.school;
    current.CurrentExam = datagen::SheetExam(lists, 62, 4567, 3, 0);
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    SetAppDialogs(&dialogs);
    SetAppFileOpener(&opener);

    for (const char* file : {"Language_tr.xml", "Language_en.xml"}) {
        SCOPED_TRACE(file);
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageFile(kData / "db" / file, set).ok);
        InstallTextTables(set);
        QWidget page;
        SheetChoice choice;
        FormsTabHost host = SheetRunHost(page, choice, current, lists, dir.path());
        host.collectStudentIds = [&roster] { return roster.studentIds; };
        host.now = [] { return RunMoment{2026, 12, 14, 17, 0, 0}; };
        FormsTab tab(host);
        ApplyFormTexts(*set, &page, "mainWin", {}, false);
        tab.FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 21));
        ASSERT_EQ(choice.SheetFormType, '@');
        const QImage blank = tab.FormImagePreview->image().convertToFormat(QImage::Format_Grayscale8);
        tab.showDialog = [](PdfOptForm&) { return true; };
        tab.PDFFormBtnClick();
        ASSERT_EQ(tab.lastRun().files.size(), 1u) << QString::fromStdU16String(tab.lastRun().message).toStdString();
        const QImage shown = tab.FormImagePreview->image().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(shown.size(), blank.size());
        // Pixels the run darkened inside a box of the picture.
        auto inked = [&](QRect box) {
            int n = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    n += qGray(shown.pixel(x, y)) + 60 < qGray(blank.pixel(x, y));
            return n;
        };
        // The names' line of the sheet, (1130, 170)-(2440, 215), lies turned at the picture's left edge.
        EXPECT_GT(inked(QRect(QPoint(170, 2480 - 2440), QPoint(215, 2480 - 1130))), 500);
        // Where the names stood flat before, and the top band the code digits took.
        EXPECT_EQ(inked(QRect(QPoint(627, 730), QPoint(2200, 775))), 0);
        EXPECT_EQ(inked(QRect(QPoint(897, 160), QPoint(1600, 215))), 0);
        if (const char* keep = std::getenv("ZEMBRIK_SHEET_SCREENS")) {
            page.resize(1280, 860);
            page.show();
            QApplication::processEvents();
            page.grab().save(
                QString::fromStdString(std::string(keep) + "/forms_tab_at_" + std::string(file).substr(9, 2) + ".png"));
            fs::copy_file(tab.lastRun().files[0], fs::path(keep) / "forms_tab_at.pdf",
                          fs::copy_options::overwrite_existing);
        }
    }
    InstallTextTables(nullptr);
    SetAppFileOpener(nullptr);
    SetAppDialogs(nullptr);
    release_scanner_handle();
    FreeDatabase(lists);
}

// The key-sheet button makes the sheet of the exam chosen on the Exams tab,
// with no grade or type filter set there; with none chosen it says so and
// brings that tab to the front.
TEST(FormsTabRun, TheKeySheetIsTheChosenExamsWithNoFilterSet)
{
    test::QtApp app;
    test::TempWorkDir dir;
    PrepareSheetFolder();
    fs::copy_file(kData / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
    initialize_scanner_handle();
    ListRegistry lists;
    std::vector<Exam*> exams;
    for (int i = 0; i < 3; ++i) {
        exams.push_back(datagen::SheetExam(lists, 70 + i, 5000 + i, 2, 0));
        datagen::SheetAnswerKey(exams.back(), 80 + i);
    }
    CurrentSelections current;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    SetAppDialogs(&dialogs);
    SetAppFileOpener(&opener);
    std::shared_ptr<TextTableSet> set;
    ASSERT_TRUE(ParseLanguageFile(kData / "db" / "Language_en.xml", set).ok);
    InstallTextTables(set);

    QWidget page;
    SheetChoice choice;
    FormsTabHost host = SheetRunHost(page, choice, current, lists, dir.path());
    host.now = [] { return RunMoment{2026, 12, 15, 7, 0, 0}; };
    int examsTabShown = 0;
    host.showExamsTab = [&] { ++examsTabShown; };
    FormsTab tab(host);
    ApplyFormTexts(*set, &page, "mainWin", {}, false);
    tab.FormSelect->setCurrentIndex(GetTextPosition("mainWin", "FormSelect", 13));
    ASSERT_NE(FindKeySheetPicture(choice.SheetFormType), nullptr);
    int asked = 0;
    tab.showDialog = [&](PdfOptForm&) {
        ++asked;
        return true;
    };

    tab.KeyFormPDFBtnClick();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(examsTabShown, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("To make an answer-key sheet, first choose its exam on the Exams tab."));
    EXPECT_TRUE(tab.lastKeyRun().file.empty());

    current.CurrentExam = exams[1];
    tab.KeyFormPDFBtnClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(examsTabShown, 1);
    EXPECT_EQ(dialogs.shown().size(), 1u) << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(tab.lastKeyRun().sheets, 1);
    EXPECT_TRUE(tab.lastKeyRun().skipped.empty());
    EXPECT_TRUE(fs::exists(tab.lastKeyRun().file));
    EXPECT_EQ(opener.opened.size(), 1u);

    InstallTextTables(nullptr);
    SetAppFileOpener(nullptr);
    SetAppDialogs(nullptr);
    release_scanner_handle();
    FreeDatabase(lists);
}

} // namespace
} // namespace zembrik
