// The tabs of the downloaded models: their lists, previews and the choice
// they leave on the main window; the developer tools' outlines and marks.

#include "sheets/downloaded_forms.h"
#include "sheets/havremont_forms_tab.h"
#include "sheets/my_forms_tab.h"
#include "sheets/our_forms_tab.h"
#include "sheets/pdf_opt_form.h"

#include "app/platform/qt_app.h"
#include "sheet_fixtures.h"

#include "model/current_selections.h"
#include "model/form_masks.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/template_stores.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/text_applier.h"
#include "support/temp_dir.h"
#include "web/form_selects.h"
#include "web/template_downloads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdlib>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// A name from a downloaded list becomes a path only when it is a single plain file name; otherwise
// the result is empty and the caller has no path to open.
TEST(DownloadedForms, OnlyPlainNamesBecomePicturePaths)
{
    const fs::path folder = "/work/ourforms";
    struct Row {
        std::u16string name;
        bool plain;
    };
    // Backslash and drive colon are refused on systems where they are ordinary characters too, so
    // a list gives the same result everywhere. Spaces and letters outside ASCII are allowed.
    for (const Row& r :
         {Row{u"form.png", true}, Row{u"ş form 1.jpg", true}, Row{u"..", false}, Row{u".", false}, Row{u"", false},
          Row{u"../db/Users.xml", false}, Row{u"sub/a.png", false}, Row{u"/etc/passwd", false},
          Row{u"..\\a.png", false}, Row{u"c:a.png", false}, Row{u"a\nb.png", false}}) {
        const auto path = DownloadedPicturePath(folder, r.name);
        EXPECT_EQ(path.has_value(), r.plain) << fs::path(r.name).string();
        if (path) {
            // The accepted name must have become the last part of the path, directly inside the
            // folder.
            EXPECT_EQ(path->parent_path(), folder);
        }
    }
}

TEST(DownloadedForms, NamesMatchTheFirstPositionOrNone)
{
    // "A" stands at 0 and 2 and is found at 0. An unknown name also gives 0, as does an empty
    // list, so the result alone does not tell a first-place match from no match.
    const std::vector<std::u16string> names = {u"A", u"B", u"A", u"C"};
    EXPECT_EQ(FormPositionOf(names, u"A"), 0u);
    EXPECT_EQ(FormPositionOf(names, u"C"), 3u);
    EXPECT_EQ(FormPositionOf(names, u"Z"), 0u);
    EXPECT_EQ(FormPositionOf({}, u"Z"), 0u);
}

TEST(DownloadedForms, TemplateFrameFollowsThePictureShape)
{
    test::QtApp app;
    struct Row {
        int w, h;
        bool landscape;
        SheetRect frame;
    };
    // A picture is landscape when it is wider than high; the square one counts as upright. The
    // frame keeps its size of 2195 by 3200 in both shapes and only its offset moves.
    for (const Row& r : {Row{3000, 2000, true, {181, 158, 2195, 3200}}, Row{2000, 2000, false, {129, 212, 2195, 3200}},
                         Row{2480, 3508, false, {129, 212, 2195, 3200}}}) {
        const QImage picture(r.w, r.h, QImage::Format_RGB32);
        EXPECT_EQ(IsLandscapePicture(picture), r.landscape);
        EXPECT_EQ(OurFormMarkFrameFor(IsLandscapePicture(picture)), r.frame);
    }
}

TEST(DownloadedForms, LandscapeCornersAreTurned)
{
    answer_key_choice c{};
    c.centreX = 0.1;
    c.centreY = 0.2;
    const SheetRect frame{0, 0, 1000, 1000};
    // Upright, the fractions scale straight to the frame: 0.1 * 1000 and 0.2 * 1000.
    EXPECT_EQ(MaskCorner(frame, c, false, 3508), (SheetPoint{100, 200}));
    // Turned, the old y becomes x and the old x is measured up from the picture's bottom edge:
    // 3508 - 100 = 3408.
    EXPECT_EQ(MaskCorner(frame, c, true, 3508), (SheetPoint{200, 3408}));
    // The frame's offsets and the half pixel, truncated.
    EXPECT_EQ(MaskCorner({129, 212, 2195, 3200}, c, false, 0), (SheetPoint{129 + 220, 212 + 640}));
}

// Supplies a small answer layout and a list of mask records for the outline tests. The centres are
// chosen so that a frame of 1000 by 1000 turns them into round pixel positions.
class MaskOutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative paths land in the temporary folder, which dir_ makes the working folder.
        fs::create_directories("templates");
        fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/templates/templeyt.tmt", "templates/templeyt.tmt");
        initialize_scanner_handle();
        // Questions 1 to 9 of five choices each, a row apart; question 8 has three.
        for (int q = 1; q <= 9; ++q) {
            answer_key_item& item = keys_.Item();
            item.mode = KEY_MODE_QUESTION;
            item.number = q;
            // Choice c of question q sits at x = 0.1 + 0.1 * c and y = 0.05 * q. In a frame of
            // 1000 the five choices run from 100 to 500 and question 4 lies at y = 200.
            for (int c = 0; c < (q == 8 ? 3 : 5); ++c) keys_.Choice(item, 1, q, c, 0.1 + 0.1 * c, 0.05 * q);
        }
    }
    void TearDown() override
    {
        release_scanner_handle();
        // The records made by Mask hang in this list and are given back here.
        FreeDatabase(lists_);
    }
    // Adds one record that limits question qid to its first maxc choices in mask mid.
    void Mask(int mid, int qid, int maxc)
    {
        FormMask* m = NewFormMask();
        m->TID = 1;
        m->MID = mid;
        m->QID = qid;
        m->MAXC = maxc;
        AppendFormMask(lists_, m);
    }
    test::TempWorkDir dir_;
    test::KeyBuilder keys_;
    ListRegistry lists_;
};

TEST_F(MaskOutlineTest, MaskRecordsNarrowTheirQuestions)
{
    // Mask 7 says nothing about questions 1, 2, 4, 6 and 8. Those with five choices are outlined
    // whole, while question 8, with three, gets no box even without a record.
    Mask(7, 3, 2);
    Mask(7, 7, 4);
    Mask(7, 5, 0); // dropped by the mask
    Mask(8, 1, 1); // another mask's
    Mask(7, 9, 7); // more than the question has
    const SheetRect frame{0, 0, 1000, 1000};
    const std::vector<QRect> boxes = MaskOutlines(lists_, keys_.key(), 7, frame, false, 3508);
    // 1, 2, 4, 6 whole; 3 to its second, 7 to its fourth; 5, 8 (three
    // choices) and 9 (seven asked) none.
    ASSERT_EQ(boxes.size(), 6u);
    // An outline reaches 25 pixels beyond the outer choice centres. box(100, 50, 500) runs from
    // (75, 25) to (525, 75), both corners included, as QRect takes them.
    const auto box = [](int firstX, int y, int lastX) {
        return QRect(QPoint(firstX - 25, y - 25), QPoint(lastX + 25, y + 25));
    };
    EXPECT_EQ(boxes[0], box(100, 50, 500));
    EXPECT_EQ(boxes[1], box(100, 100, 500));
    EXPECT_EQ(boxes[2], box(100, 150, 200));
    EXPECT_EQ(boxes[3], box(100, 200, 500));
    // Dropped questions leave no gap in the result, so an index is not a question number: y = 300
    // shows that boxes[4] is question 6.
    EXPECT_EQ(boxes[4], box(100, 300, 500));
    EXPECT_EQ(boxes[5], box(100, 350, 400));

    // A single kept choice is boxed around itself.
    const std::vector<QRect> single = MaskOutlines(lists_, keys_.key(), 8, frame, false, 3508);
    // The vector is indexed next, so an empty one has to end the test first.
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single[0], box(100, 50, 100));
    // No mask or no layout: nothing.
    EXPECT_TRUE(MaskOutlines(lists_, keys_.key(), 0, frame, false, 3508).empty());
    // A missing layout is an accepted input here and yields an empty list.
    EXPECT_TRUE(MaskOutlines(lists_, nullptr, 7, frame, false, 3508).empty());
}

TEST_F(MaskOutlineTest, LandscapeOutlinesAreTurnedAndDrawnGreen)
{
    const SheetRect frame{0, 0, 1000, 1000};
    // Mask 3 has no records at all, so the questions are taken whole: nine of them, less question
    // 8 with its three choices.
    const std::vector<QRect> boxes = MaskOutlines(lists_, keys_.key(), 3, frame, true, 2000);
    ASSERT_EQ(boxes.size(), 8u);
    // Question 1 runs from (100, 50) to (500, 50), turned to (50, 1900) and (50, 1500).
    EXPECT_EQ(boxes[0], QRect(QPoint(25, 1475), QPoint(75, 1925)));

    // An 8-bit grey picture cannot hold green, so the drawing has to change the format of the
    // picture it was given; the caller's image is no longer greyscale afterwards.
    QImage picture(3000, 2000, QImage::Format_Grayscale8);
    picture.fill(255);
    DrawMaskOutlines(picture, boxes);
    // x = 25 is the left edge of the first box, halfway down. The point at x = 50 below lies
    // inside it and must stay white: the boxes are outlined, not filled, so the answers remain
    // readable.
    const QColor edge = picture.pixelColor(25, 1700);
    EXPECT_LT(edge.red(), 40);
    EXPECT_GT(edge.green(), 100);
    EXPECT_EQ(picture.pixelColor(50, 1700), QColor(Qt::white));
}

TEST(DownloadedForms, PerspectiveMarksSitAtTheFourCorners)
{
    test::QtApp app;
    test::TempWorkDir dir;
    QImage picture(2480, 3508, QImage::Format_Grayscale8);
    picture.fill(255);
    DrawPerspectiveMarks(picture);
    // The positions are fixed pixels of a 2480 by 3508 page. A mark is still black 20 pixels right
    // of its centre and has ended by 40.
    for (const QPoint p : {QPoint(438, 123), QPoint(2081, 123), QPoint(438, 3403), QPoint(2081, 3403)}) {
        EXPECT_EQ(picture.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
        EXPECT_EQ(picture.pixelColor(p + QPoint(20, 0)), QColor(Qt::black));
        EXPECT_EQ(picture.pixelColor(p + QPoint(40, 0)), QColor(Qt::white));
    }
    EXPECT_EQ(picture.pixelColor(1240, 1754), QColor(Qt::white));

    ASSERT_TRUE(SavePictureAtomically(picture, "marked.jpg"));
    // Read back from disk, so this checks the written file and not the picture in memory. JPEG
    // shifts pixel values a little, hence a limit of 60 where the drawn mark was pure black.
    const QImage back("marked.jpg");
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_LT(qGray(back.pixel(438, 123)), 60);
    // No extension, no format: nothing written.
    EXPECT_FALSE(SavePictureAtomically(picture, "marked"));
    EXPECT_FALSE(fs::exists("marked"));
}

// Goes through the tab's own button, first with no model and then with model 1, and watches the
// folder for changes. The marks may reach the disk in the second case alone.
TEST(PerspectiveMarksTool, OverwritesOnlyAChosenModelsPicture)
{
    test::QtApp app;
    test::TempWorkDir dir;
    fs::create_directories("forms");
    const SheetModel& model = *FindSheetModel(1);
    QImage clean(2480, 3508, QImage::Format_RGB32);
    clean.fill(Qt::white);
    ASSERT_TRUE(clean.save(QString::fromStdString("forms/" + std::string(model.picture))));
    // The blank picture shown for "---" has a size of its own, far smaller than a sheet.
    clean.scaled(200, 280).save("forms/Empty.bmp");
    std::shared_ptr<TextTableSet> set;
    std::string xml = "<Zembrik><Language><Form><Name>mainWin</Name><Object><Name>FormSelect</Name>"
                      "<Type>TComboBox</Type>";
    // Thirty captions, numbered 0 to 29; entry 1 of the list stands for model 1, whose picture was
    // written above.
    for (int i = 0; i <= 29; ++i) xml += "<Caption>Model " + std::to_string(i) + "</Caption>";
    ASSERT_TRUE(ParseLanguageText(xml + "</Object></Form></Language></Zembrik>", set).ok);
    InstallTextTables(set);
    QWidget page;
    ApplyFormTexts(*set, &page, "mainWin", {}, false);
    SheetChoice choice;
    CurrentSelections current;
    FormsTabHost host;
    host.page = &page;
    host.choice = &choice;
    host.current = &current;
    host.formsFolder = dir.path() / "forms";
    FormsTab tab(host);
    // The texts are applied once more because the tab has put its controls on the page since the
    // first call.
    ApplyFormTexts(*set, &page, "mainWin", {}, false);
    // Directory order is not specified, so the names are sorted before they are compared. The
    // comparison also catches a temporary file or backup left next to the picture.
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("forms")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();

    // "---": the marks land on the blank picture, no file changes.
    tab.FormSelect->setCurrentIndex(0);
    // The list may already stand at 0, and a combo box reports no change when the index stays the
    // same, so the handler is called directly.
    tab.FormSelectChange();
    tab.CreatePerspectiveMarksBtn->click();
    EXPECT_FALSE(tab.lastMarksSaved());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(QImage("forms/Empty.bmp").pixelColor(100, 100), QColor(Qt::white));

    tab.FormSelect->setCurrentIndex(1);
    tab.CreatePerspectiveMarksBtn->click();
    EXPECT_TRUE(tab.lastMarksSaved());
    // The picture is replaced under its own name and nothing is added beside it.
    EXPECT_EQ(files(), before);
    const QImage saved(QString::fromStdString("forms/" + std::string(model.picture)));
    ASSERT_EQ(saved.size(), clean.size());
    // One mark centre must be dark and the middle of the page light. The limits leave room for a
    // file format that alters pixel values slightly.
    EXPECT_LT(qGray(saved.pixel(2081, 3403)), 60);
    EXPECT_GT(qGray(saved.pixel(1240, 1754)), 200);
    // GetText reads tables shared by the whole process, so they are removed before the next test
    // runs.
    InstallTextTables(nullptr);
}

// Both tabs on one main-window choice, with pictures in a working folder.
class DownloadedTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("ourforms");
        fs::create_directories("havremontforms");
        // Sizes and colours tell the pictures apart later: the blank ones measure 100 and 90
        // pixels, and the two models on the maker's side differ in their grey.
        Picture(2480, 3508, Qt::white).save("ourforms/upright.png");
        Picture(3508, 2480, Qt::white).save("ourforms/wide.png");
        Picture(100, 100, Qt::white).save("ourforms/Empty.bmp");
        Picture(2480, 3508, Qt::lightGray).save("havremontforms/m1.png");
        Picture(2480, 3508, Qt::darkGray).save("havremontforms/m2.png");
        Picture(90, 90, Qt::white).save("havremontforms/Empty.bmp");
        // Lies one level above both picture folders, as the target for names that lead out of
        // them.
        Picture(10, 10, Qt::red).save("secret.png");

        // The template list covers an upright model, a wide one, one marked invalid and one whose
        // picture name leaves the folder.
        forms_.generic.push(50, 0, u"Dik", u"upright.png", true);
        forms_.generic.push(51, 0, u"Yatık", u"wide.png", true);
        forms_.generic.push(52, 0, u"Gizli", u"wide.png", false);
        forms_.generic.push(53, 0, u"Kaçak", u"../secret.png", true);
        // Two valid models with the same name but different numbers and pictures, to show which
        // one a choice by name picks.
        forms_.masks.push(11, u"İkiz", u"m1.png", u"m1_s.png", true);
        forms_.masks.push(12, u"İkiz", u"m2.png", u"m2_s.png", true);
        forms_.masks.push(13, u"Geçersiz", u"m2.png", u"m2_s.png", false);

        OurFormsTabHost ours;
        ours.page = &ourPage_;
        // Both tabs write to this one choice, which is what lets a choice on one tab replace that
        // of the other.
        ours.choice = &choice_;
        ours.ourFormsFolder = dir_.path() / "ourforms";
        // The tab keeps looking at this vector through the pointer, so the vector has to outlive
        // the tab.
        ours.forms = &forms_.generic;
        ours.lists = &lists_;
        ours.clientRect = [] { return QRect(0, 0, 1300, 1420); };
        our_ = std::make_unique<OurFormsTab>(ours);
        HavremontFormsTabHost maker;
        maker.page = &makerPage_;
        maker.choice = &choice_;
        maker.havremontFormsFolder = dir_.path() / "havremontforms";
        maker.forms = &forms_.masks;
        maker.clientRect = ours.clientRect;
        maker_ = std::make_unique<HavremontFormsTab>(maker);
        // Filled last, because the two lists belong to the tabs built above.
        FillDownloadedFormSelects(maker_->HavremontFormSelect, our_->OurFormSelect, forms_);
    }
    void TearDown() override { FreeDatabase(lists_); }
    static QImage Picture(int w, int h, Qt::GlobalColor color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        // A new QImage starts with undefined pixels, so it is filled before use.
        image.fill(color);
        return image;
    }
    static std::vector<QString> Items(const QComboBox* select)
    {
        std::vector<QString> items;
        items.reserve(static_cast<std::size_t>(select->count()));
        for (int i = 0; i < select->count(); ++i) items.push_back(select->itemText(i));
        return items;
    }

    test::QtApp app_;
    test::TempWorkDir dir_;
    QWidget ourPage_, makerPage_;
    SheetChoice choice_;
    TemplateFormVectors forms_;
    ListRegistry lists_;
    // The tabs are declared last and so destroyed first, while the pages, the choice and the lists
    // they point to still exist.
    std::unique_ptr<OurFormsTab> our_;
    std::unique_ptr<HavremontFormsTab> maker_;
};

TEST_F(DownloadedTabsTest, ListsHoldTheValidModelsAfterTheBlankEntry)
{
    // The invalid model is left out. The one with the outside path is listed all the same: its
    // name is checked when its picture is wanted, not when the list is filled.
    EXPECT_EQ(Items(our_->OurFormSelect),
              (std::vector<QString>{"---", "Dik", QString::fromUtf8("Yatık"), QString::fromUtf8("Kaçak")}));
    EXPECT_EQ(Items(maker_->HavremontFormSelect),
              (std::vector<QString>{"---", QString::fromUtf8("İkiz"), QString::fromUtf8("İkiz")}));
    // A refill is no choice: the state stays.
    EXPECT_EQ(choice_.SheetFormType, kNoSheetModel);
    // Standing at "---" after a fill does not load the blank picture either; that takes a real
    // change of the index.
    EXPECT_TRUE(our_->OurFormImagePreview->image().isNull());
    // Empty lists leave "---" alone.
    FillDownloadedFormSelects(maker_->HavremontFormSelect, our_->OurFormSelect, TemplateFormVectors{});
    EXPECT_EQ(Items(our_->OurFormSelect), (std::vector<QString>{"---"}));
    EXPECT_EQ(Items(maker_->HavremontFormSelect), (std::vector<QString>{"---"}));
}

TEST_F(DownloadedTabsTest, TemplateChoiceSetsShapeFrameAndTemplateNumber)
{
    struct Row {
        int index;
        int id, landscape;
        SheetRect frame;
        QSize size;
    };
    // The wide model comes first, so the second row also proves that the landscape flag falls back
    // from 1 to 0. Index 0 is "---", which puts template 50 at 1 and 51 at 2.
    for (const Row& r :
         {Row{2, 51, 1, {181, 158, 2195, 3200}, {3508, 2480}}, Row{1, 50, 0, {129, 212, 2195, 3200}, {2480, 3508}}}) {
        our_->OurFormSelect->setCurrentIndex(r.index);
        EXPECT_EQ(choice_.SheetFormType, 'F');
        EXPECT_EQ(choice_.SheetLayoutNo, r.id);
        EXPECT_EQ(choice_.OurFormLandscape, r.landscape);
        EXPECT_EQ(choice_.OurFormMarkFrame, r.frame);
        EXPECT_EQ(our_->OurFormImagePreview->image().size(), r.size);
        // The preview is sized by the window's rule.
        EXPECT_EQ(our_->OurFormImagePreview->maximumSize(), QSize(1000, 1300));
    }
    // "---": the blank picture and no model; number and frame stay.
    our_->OurFormSelect->setCurrentIndex(0);
    EXPECT_EQ(choice_.SheetFormType, kNoSheetModel);
    // Still the number of the last row. The type alone says that no model is chosen, so code that
    // reads the number must look at the type first.
    EXPECT_EQ(choice_.SheetLayoutNo, 50);
    EXPECT_EQ(choice_.OurFormMarkFrame, (SheetRect{129, 212, 2195, 3200}));
    EXPECT_EQ(our_->OurFormImagePreview->image().size(), QSize(100, 100));
}

TEST_F(DownloadedTabsTest, NameOutsideItsFolderShowsNoPicture)
{
    // Entry 3 is template 53, as the invalid 52 takes no place in the list.
    our_->OurFormSelect->setCurrentIndex(3);
    EXPECT_EQ(choice_.SheetLayoutNo, 53);
    // The choice goes through with its number while the preview stays empty, so a set number does
    // not prove that a picture was loaded.
    EXPECT_TRUE(our_->OurFormImagePreview->image().isNull());
}

TEST_F(DownloadedTabsTest, MakersModelsMatchTheFirstOfTheirName)
{
    // Set by hand as a marker, to see that a choice on the maker's tab leaves it alone.
    choice_.OurFormLandscape = 1;
    maker_->HavremontFormSelect->setCurrentIndex(2);
    EXPECT_EQ(choice_.SheetFormType, 'D');
    // Entry 2 is model 12, but it is looked up by its text, and the first model of that name is
    // 11. The light grey checked below is the picture of 11, so number and picture agree.
    EXPECT_EQ(choice_.SheetLayoutNo, 11);
    EXPECT_EQ(choice_.HavremontFormMarkFrame, (SheetRect{82, 338, 2317, 2898}));
    EXPECT_EQ(maker_->HavremontFormImagePreview->image().pixelColor(5, 5), QColor(Qt::lightGray));
    // Only the template choice sets the landscape flag.
    EXPECT_EQ(choice_.OurFormLandscape, 1);

    maker_->HavremontFormSelect->setCurrentIndex(0);
    EXPECT_EQ(choice_.SheetFormType, kNoSheetModel);
    EXPECT_EQ(choice_.SheetLayoutNo, 11);
    EXPECT_EQ(maker_->HavremontFormImagePreview->image().size(), QSize(90, 90));
}

TEST_F(DownloadedTabsTest, LastChoiceOnAnyTabWins)
{
    our_->OurFormSelect->setCurrentIndex(2);
    maker_->HavremontFormSelect->setCurrentIndex(1);
    EXPECT_EQ(choice_.SheetFormType, 'D');
    EXPECT_EQ(choice_.SheetLayoutNo, 11);
    // Left over from wide template 51. The flag describes the last template choice and has no
    // meaning while the type is 'D'.
    EXPECT_EQ(choice_.OurFormLandscape, 1);
    our_->OurFormSelect->setCurrentIndex(1);
    EXPECT_EQ(choice_.SheetFormType, 'F');
    EXPECT_EQ(choice_.SheetLayoutNo, 50);
    // The frame of the maker's model likewise survives a later template choice. Each tab has its
    // own frame field, and the type tells which one applies.
    EXPECT_EQ(choice_.HavremontFormMarkFrame, (SheetRect{82, 338, 2317, 2898}));
}

// The maker's run writes nothing when its tab has no picture to fill. No
// model chosen here (the code came from another tab, or none anywhere) or
// no downloaded list: the options are not asked for and the box says a form
// must be chosen. A downloaded name outside the folder is named.
TEST_F(DownloadedTabsTest, MakersRunWithoutItsPictureWritesNothing)
{
    const test::TurkishTexts texts;
    ScriptedDialogs dialogs;
    // Installed for the whole process but living on this test's stack, so it must be taken out
    // again before the test returns.
    SetAppDialogs(&dialogs);
    QWidget page;
    PdfOptForm form(&page);
    CurrentSelections current;
    fs::create_directories("log");
    MaskFormVectors outside;
    outside.push(12, u"Kaçak", u"../secret.png", u"", true);
    // An empty list stands for a store from which nothing was downloaded.
    MaskFormVectors none;
    struct Row {
        const MaskFormVectors* forms;
        int index;
        int code;          // as the last choice left it
        const char* named; // null: no dialog, the box asks for a form
    };
    // The code is deliberately at odds with the tab: 'D' with nothing chosen here, and 'F' with a
    // model chosen. The outcome must follow the tab's own list, not the shared code.
    for (const Row& r : {Row{&forms_.masks, 0, 'D', nullptr}, Row{&none, 0, 'F', nullptr},
                         Row{&forms_.masks, 0, kNoSheetModel, nullptr}, Row{&outside, 1, 'F', "../secret.png"}}) {
        SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(r.code));
        QWidget tabPage;
        HavremontFormsTabHost host;
        host.page = &tabPage;
        host.choice = &choice_;
        host.havremontFormsFolder = dir_.path() / "havremontforms";
        host.logFolder = dir_.path() / "log";
        host.forms = r.forms;
        host.dialog = &form;
        host.current = &current;
        host.lists = &lists_;
        // Two students are supplied, so the missing files cannot be put down to an empty student
        // list.
        host.collectStudentIds = [] { return std::vector<int>{1, 2}; };
        HavremontFormsTab tab(host);
        // The template list may be null; then the maker's list alone is filled.
        FillDownloadedFormSelects(tab.HavremontFormSelect, nullptr, TemplateFormVectors{*r.forms, {}});
        tab.HavremontFormSelect->setCurrentIndex(r.index);
        // Must follow the index change, since choosing an entry writes the type itself and would
        // replace the row's code.
        choice_.SheetFormType = r.code;
        bool asked = false;
        // Stands in for the options window: it records that it was asked for, checks the presets
        // and answers as if the user had accepted. The one row that gets here carries 'F', yet the
        // presets are those of the D sheet.
        tab.showDialog = [&asked](PdfOptForm& d) {
            asked = true;
            // The D sheet: one to a page, session 1, "no session" open.
            EXPECT_TRUE(d.SinglePP->isChecked());
            EXPECT_FALSE(d.DoublePP->isEnabled());
            EXPECT_TRUE(d.NotSessioned->isEnabled());
            return true;
        };
        // Messages pile up over the rows, so each row compares with the count before its own
        // click.
        const std::size_t before = dialogs.shown().size();
        tab.PDFHavremontFormBtn->click();
        // A missing choice is reported before the options are asked for, an unusable picture name
        // after them.
        EXPECT_EQ(asked, r.named != nullptr);
        EXPECT_TRUE(tab.lastRun().files.empty());
        // The folder is shared by the rows, so a file left by an earlier one would show here as
        // well.
        EXPECT_TRUE(fs::is_empty("log"));
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        const QString text = dialogs.shown().back().text;
        if (r.named == nullptr)
            EXPECT_EQ(text, QString::fromStdU16String(GetText(kChooseAFormText)));
        else
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(r.named))) << text.toStdString();
    }
    // The pointer would otherwise lead to an object that is gone when the test ends.
    SetAppDialogs(nullptr);
}

TEST_F(DownloadedTabsTest, MaskListIsForDevelopersOnly)
{
    QWidget page;
    OurFormsTabHost host;
    host.page = &page;
    host.choice = &choice_;
    host.developerMode = true;
    OurFormsTab developer(host);
    // The page is not shown in this test, so isVisible would be false for either list. isVisibleTo
    // asks whether the list would appear once its page does.
    EXPECT_TRUE(developer.OurMaskSelect->isVisibleTo(&page));
    EXPECT_FALSE(our_->OurMaskSelect->isVisibleTo(&ourPage_));
    // The keyboard reaches the list, then the mask list.
    EXPECT_EQ(our_->OurFormSelect->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(developer.OurFormSelect->nextInFocusChain(), developer.OurMaskSelect);
}

TEST_F(DownloadedTabsTest, MaskChoiceWithoutAModelDrawsNothing)
{
    // The list already holds an entry at 0, which makes the added mask number 1.
    our_->OurMaskSelect->addItem(QStringLiteral("7"));
    our_->OurFormSelect->setCurrentIndex(1);
    // Taken while a model was shown, to prove that the preview held a picture before "---"
    // replaced it.
    const QImage before = our_->OurFormImagePreview->image();
    our_->OurFormSelect->setCurrentIndex(0);
    our_->OurMaskSelect->setCurrentIndex(1);
    // With no model chosen anywhere the preview keeps the blank picture.
    EXPECT_EQ(our_->OurFormImagePreview->image().size(), QSize(100, 100));
    EXPECT_FALSE(before.isNull());
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The four model tabs in each language on the demo folder's models: their
// buttons carry the language's texts, the downloaded lists and pictures
// show. With ZEMBRIK_SHEET_SCREENS set, each tab is kept there as a picture.
TEST(ModelTabs, BothLanguagesOnTheDemoModels)
{
    test::QtApp app;
    test::TempWorkDir dir;
    const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
    fs::create_directories("templates");
    fs::create_directories("db");
    // The template files sit in the working folder before the scanner handle is set up.
    fs::copy_file(data / "templates/templeyt.tmt", "templates/templeyt.tmt");
    fs::copy_file(data / "db/GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
    initialize_scanner_handle();
    TemplateFormVectors forms;
    forms.generic = ReadGenericTemplatesFormData(data / "db/GenericTemplatesFormData.xml");
    const MasksStoreData masks = ReadMasksData(data / "db/MasksData.xml");
    forms.masks = masks.forms;
    // Empty lists would let the checks below fail for a reason hard to see, so the demo data is
    // checked first.
    ASSERT_GT(forms.generic.size(), 0u);
    ASSERT_GT(forms.masks.size(), 0u);
    struct Row {
        const char* file;
        const char* all; // the per-student button
    };
    for (const Row& r : {Row{"Language_tr.xml", "Tüm öğrenciler için PDF çıktısı al."},
                         Row{"Language_en.xml", "Make PDF sheets for all students."}}) {
        SCOPED_TRACE(r.file);
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageFile(data / "db" / r.file, set).ok);
        InstallTextTables(set);
        QTabWidget tabs;
        SheetChoice choice;
        CurrentSelections current;
        ListRegistry lists;
        // The tab widget takes over each page added to it and deletes it at the end of the round,
        // so the plain new needs no delete. The object name serves later as the file name of a
        // kept picture.
        const auto page = [&](const char* name) {
            auto* w = new QWidget;
            w->setObjectName(QLatin1String(name));
            tabs.addTab(w, QLatin1String(name));
            return w;
        };
        FormsTabHost formsHost;
        formsHost.page = page("FormsTab");
        formsHost.choice = &choice;
        formsHost.current = &current;
        formsHost.formsFolder = data / "forms";
        FormsTab formsTab(formsHost);
        MyFormsTabHost mineHost;
        mineHost.page = page("MyFormsTab");
        mineHost.choice = &choice;
        mineHost.myFormsFolder = data / "myforms";
        MyFormsTab mine(mineHost);
        OurFormsTabHost oursHost;
        oursHost.page = page("OurFormsTab");
        oursHost.choice = &choice;
        oursHost.ourFormsFolder = data / "ourforms";
        oursHost.forms = &forms.generic;
        oursHost.lists = &lists;
        oursHost.developerMode = true;
        OurFormsTab ours(oursHost);
        HavremontFormsTabHost makerHost;
        makerHost.page = page("HavremontFormsTab");
        makerHost.choice = &choice;
        makerHost.havremontFormsFolder = data / "havremontforms";
        makerHost.forms = &forms.masks;
        HavremontFormsTab maker(makerHost);
        // Runs once the four tabs have built their controls, so that one pass reaches them
        // together with the tab captions.
        ApplyFormTexts(*set, &tabs, "mainWin", {}, false);
        FillDownloadedFormSelects(maker.HavremontFormSelect, ours.OurFormSelect, forms);
        ours.OurMaskSelect->addItem(QStringLiteral("12"));

        EXPECT_EQ(maker.PDFHavremontFormBtn->text().toStdString(), r.all);
        EXPECT_EQ(mine.PDFMyFormBtn->text().toStdString(), r.all);
        EXPECT_FALSE(formsTab.CreatePerspectiveMarksBtn->text().isEmpty());
        EXPECT_EQ(formsTab.CreatePerspectiveMarksBtn->toolTip(), QStringLiteral("CreatePerspectiveMarksBtn"));
        // The pages were added under their object names, so a caption that differs proves that the
        // language text arrived. Numbers 2 and 3 follow the order of the page calls above.
        EXPECT_NE(tabs.tabText(2), QStringLiteral("OurFormsTab"));
        EXPECT_NE(tabs.tabText(3), QStringLiteral("HavremontFormsTab"));
        // The demo's withdrawn maker's model is not listed.
        EXPECT_EQ(maker.HavremontFormSelect->count(), 2);

        // Three tabs choose in turn on one shared choice, so the number checked next is that of
        // the last, the maker's model 12.
        formsTab.FormSelect->setCurrentIndex(1);
        mine.MyFormSelect->setCurrentIndex(1);
        maker.HavremontFormSelect->setCurrentIndex(1);
        EXPECT_EQ(choice.SheetLayoutNo, 12);
        EXPECT_EQ(maker.HavremontFormImagePreview->image().size(), QSize(2480, 3508));
        ours.OurFormSelect->setCurrentIndex(1);
        EXPECT_EQ(choice.SheetFormType, 'F');
        EXPECT_FALSE(ours.OurFormImagePreview->image().isNull());
        // Mask 12 outlined on the template: green boxes over its answers.
        for (const FormMask& m : masks.masks) {
            FormMask* copy = NewFormMask();
            *copy = m;
            // The record is a node of a linked list and the copy brings along the links of its
            // source. They are cleared before the copy joins this list, or it would point at
            // records outside it.
            copy->next = copy->prev = nullptr;
            AppendFormMask(lists, copy);
        }
        // The outlines are drawn at this change, so the records have to be in the list by now.
        ours.OurMaskSelect->setCurrentIndex(1);
        const QImage outlined = ours.OurFormImagePreview->image();
        // Looks at every third pixel in both directions, about one in nine, so 1000 hits stand for
        // some 9000 green pixels. The limits on red and blue keep white and grey from counting.
        int green = 0;
        for (int y = 0; y < outlined.height(); y += 3)
            for (int x = 0; x < outlined.width(); x += 3) {
                const QColor p = outlined.pixelColor(x, y);
                green += p.green() > 100 && p.red() < 40 && p.blue() < 40;
            }
        EXPECT_GT(green, 1000);

        if (const char* keep = std::getenv("ZEMBRIK_SHEET_SCREENS")) {
            // "Language_" has nine characters, so the two that follow are the language: "tr" or
            // "en".
            const std::string lang = std::string(r.file).substr(9, 2);
            tabs.resize(1300, 900);
            tabs.show();
            for (int i = 0; i < tabs.count(); ++i) {
                tabs.setCurrentIndex(i);
                // Lets Qt carry out the pending layout and painting of the new tab before it is
                // captured.
                QApplication::processEvents();
                tabs.grab().save(QString::fromStdString(
                    std::string(keep) + "/" + tabs.widget(i)->objectName().toStdString() + "_" + lang + ".png"));
            }
            tabs.hide();
        }
        // The list is new in each round, so its copies are given back before the round ends.
        FreeDatabase(lists);
        InstallTextTables(nullptr);
    }
    // Set up once before the loop and released once after it; both languages use the same handle.
    release_scanner_handle();
}

// A downloaded form picture is kept only whole: one cut short (its upper
// part would decode, the rest blank) or damaged in its middle is refused.
TEST(DownloadedPictures, OnlyWholePicturesAreKept)
{
    test::QtApp app;
    // One PNG and one JPEG, since the two formats show damage in different ways.
    for (const char* name : {"zembrik_form_70_72dpi.png", "ZMB-D120_72dpi.jpg"}) {
        SCOPED_TRACE(name);
        std::ifstream file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / name, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(IsUsablePicture(whole));
        // Keeps the first 40 percent: the header with the picture's size is intact, so checking
        // the header alone would not notice the cut.
        EXPECT_FALSE(IsUsablePicture(whole.substr(0, whole.size() * 4 / 10)));
        std::string damaged = whole;
        // Overwrites 64 bytes from the middle on and leaves the length unchanged, so a check of
        // the size or of the two ends would miss it. In a PNG the checksum of the block no longer
        // fits; in a JPEG the byte 0xFF introduces a marker and breaks up the picture data.
        for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] = '\xff';
        EXPECT_FALSE(IsUsablePicture(damaged));
    }
}

} // namespace
} // namespace zembrik
