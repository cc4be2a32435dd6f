// Blank copies of a chosen model: the page and the places of the copies on
// every tab, the dialog's locks, and the file a run writes.

#include "model/number_text.h"
#include "sheets/blank_sheets.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Returns what the command prints on its standard output. The exit status is dropped and a pipe
// that does not open gives an empty string, so a missing or failing tool shows up in the caller as
// a pattern that is not found.
std::string RunTool(const std::string& command)
{
    std::string out;
    // The tools print numbers as the locale does.
    FILE* pipe = popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

TEST(BlankSheets, PageOfEachTabAndCode)
{
    struct Row {
        SheetTab tab;
        int code;
        bool two, landscape;
        SheetPageFormat page;
    };
    // The first two numbers are height and then width in millimetres: A4 portrait reads 297, 210.
    const SheetPageFormat portrait{297, 210, 0, 0, 0, 0}, landscape{210, 297, 0, 0, 0, 0};
    const SheetPageFormat margins{297, 210, 5, 10, 5, 5};
    // The two-per-page flag matters for 'F' on the forms tab: margins without it, a landscape page
    // with it. 'C' there keeps the same page either way. The last flag turns the page of 'F' on
    // the OurForms tab.
    const Row rows[] = {
        {SheetTab::Forms, '@', false, false, landscape},
        {SheetTab::Forms, 'D', false, false, portrait},
        {SheetTab::Forms, 'C', false, false, margins},
        {SheetTab::Forms, 'F', false, false, margins}, // a generic template chosen last
        {SheetTab::Forms, 'C', true, false, margins},
        {SheetTab::Forms, 30, true, false, margins},
        {SheetTab::Forms, '4', true, false, {210, 297, 0, 10, 5, 5}},
        {SheetTab::Forms, 19, true, false, landscape},
        {SheetTab::Forms, 'F', true, false, landscape},
        {SheetTab::MyForms, '@', false, false, landscape},
        {SheetTab::MyForms, 'D', false, false, portrait},
        {SheetTab::MyForms, 'C', false, false, portrait}, // another tab's code: A4 portrait
        {SheetTab::Maker, 'D', false, false, portrait},
        {SheetTab::Maker, 'C', false, false, portrait},
        {SheetTab::OurForms, 'F', false, true, landscape},
        {SheetTab::OurForms, 'F', false, false, portrait},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.tab) << " " << r.code << " " << r.two << r.landscape);
        EXPECT_EQ(BlankPageFormat(r.tab, r.code, r.two, r.landscape), r.page);
    }
}

TEST(BlankSheets, PlacesOfTheCopies)
{
    struct Row {
        int code;
        bool two;
        int widthPt;
        std::vector<BlankPlacement> copies;
    };
    // Places are in points, cut to whole numbers: 149 mm * 72 / 25.4 = 422.4 gives 422, and 145 mm
    // gives 411. With two to a page, copy i lands in section i / 2, so copy 2 opens section 1 at
    // the origin again.
    const Row rows[] = {
        {'D', false, 595, {{0, 0, 0, false}, {1, 0, 0, false}, {2, 0, 0, false}}},
        // Halves stacked, the second 149 mm lower.
        {'C', true, 515, {{0, 0, 0, false}, {0, 0, 422, false}, {1, 0, 0, false}, {1, 0, 422, false}}},
        {26, true, 335, {{0, 0, 0, false}, {0, 0, 422, false}, {1, 0, 0, false}}},
        // In tables side by side, 145 mm apart.
        {'4', true, 373, {{0, 0, 0, true}, {0, 411, 0, true}, {1, 0, 0, true}}},
        // Side by side, the second right next to the first.
        {19, true, 419, {{0, 0, 0, false}, {0, 419, 0, false}, {1, 0, 0, false}}},
    };
    for (const Row& r : rows)
        for (std::size_t i = 0; i < r.copies.size(); ++i) {
            SCOPED_TRACE(testing::Message() << r.code << " copy " << i);
            // The place follows from the arguments alone, with copies counted from 0. The width
            // moves the second copy for code 19 (419 wide, x = 419), while for '4' x is 411
            // although the picture is 373 wide.
            const BlankPlacement p = BlankSheetPlace(r.code, r.two, static_cast<int>(i), r.widthPt);
            EXPECT_EQ(p.section, r.copies[i].section);
            EXPECT_EQ(p.x, r.copies[i].x);
            EXPECT_EQ(p.y, r.copies[i].y);
            EXPECT_EQ(p.inTable, r.copies[i].inTable);
        }
}

TEST(BlankSheets, DialogLocksFollowTabAndCode)
{
    {
        // The forms tab always works in high resolution; its full-page
        // models print one to a page.
        PdfOptState s;
        // The state starts opposite to what the presets must set, so the checks below cannot pass
        // by leaving it untouched.
        s.TickDoublePP();
        s.CopyCountEnabled = false;
        ApplyBlankPresets(s, SheetTab::Forms, 'D');
        EXPECT_TRUE(s.SinglePP);
        EXPECT_FALSE(s.DoublePPEnabled);
        EXPECT_TRUE(s.HighResCheck);
        EXPECT_FALSE(s.HighResCheckEnabled);
        EXPECT_TRUE(s.CopyCountEnabled);
        // Same state, next model: the lock set for 'D' has to be lifted again, or the two-per-page
        // choice would stay closed for 'C'.
        ApplyBlankPresets(s, SheetTab::Forms, 'C');
        EXPECT_TRUE(s.DoublePPEnabled);
        s.TickDoublePP();
        // The same tick counts on the forms tab and is ignored on the MyForms tab, so callers have
        // to ask with the tab and not read the tick themselves.
        EXPECT_TRUE(BlankTwoPerPage(s, SheetTab::Forms));
        EXPECT_FALSE(BlankTwoPerPage(s, SheetTab::MyForms));
    }
    struct Row {
        SheetTab tab;
        int code;
        bool locked;
    };
    // The code that locks differs by tab: '@' locks on the MyForms tab but not on the Maker tab,
    // and 'F' locks on the OurForms tab where 'D' does not.
    for (const Row& r :
         {Row{SheetTab::MyForms, 'D', true}, Row{SheetTab::MyForms, '@', true}, Row{SheetTab::MyForms, 'C', false},
          Row{SheetTab::OurForms, 'F', true}, Row{SheetTab::OurForms, 'D', false}, Row{SheetTab::Maker, 'D', true},
          Row{SheetTab::Maker, '@', false}}) {
        SCOPED_TRACE(testing::Message() << int(r.tab) << " " << r.code);
        // A fresh state for each row, set against the locked outcome: two to a page, low
        // resolution, copy count closed.
        PdfOptState s;
        s.TickDoublePP();
        s.HighResCheck = false;
        s.CopyCountEnabled = false;
        ApplyBlankPresets(s, r.tab, r.code);
        EXPECT_TRUE(s.CopyCountEnabled);
        // Unlocked, the other controls stay as the last use left them.
        EXPECT_EQ(s.SinglePP, r.locked);
        EXPECT_EQ(s.HighResCheck, r.locked);
        EXPECT_EQ(s.HighResCheckEnabled, !r.locked);
        EXPECT_EQ(s.DoublePPEnabled, !r.locked);
        // High resolution was switched off above, so true can only come from the lock.
        EXPECT_EQ(BlankHighResolution(s, r.tab, r.code), r.locked);
    }
}

// Runs the real writer on pictures from the source tree, with the output in a temporary folder.
// Members are built in this order and destroyed in reverse, so the Qt application is there before
// a picture is loaded and outlives the recorders.
class BlankSheetRun : public ::testing::Test {
protected:
    test::QtApp app_;
    test::TempWorkDir dir_;
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;

    // Gives a complete set of inputs that a test then bends to its case. The opener and dialogs
    // are pointers into the fixture, so what a test sets on them later still reaches the run.
    BlankSheetInputs Inputs(SheetTab tab, int code, const char* picture)
    {
        BlankSheetInputs in;
        in.tab = tab;
        in.code = code;
        in.picturePath = fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / picture;
        in.picture = QImage(QString::fromStdString(in.picturePath.string()));
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns one.
        EXPECT_FALSE(in.picture.isNull()) << picture;
        in.logFolder = dir_.path();
        // A fixed moment makes the file name predictable: 20261213_101501.
        in.moment = {2026, 12, 13, 10, 15, 1};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        return in;
    }
};

TEST_F(BlankSheetRun, CopiesFillTheirPagesAtTheSheetsTrueSize)
{
    struct Row {
        SheetTab tab;
        int code;
        const char* picture;
        bool two;
        int copies;
        int pages;
        const char* mediaBox; // points
    };
    // Three copies at two to a page need 2 pages. The last row ticks two per page on the MyForms
    // tab, where the tick is ignored, so its 2 copies also take 2 pages. The boxes are A4 in
    // points, 595.28 by 841.89, swapped for landscape.
    const Row rows[] = {
        {SheetTab::Forms, 'C', "1-3_6_1_300dpi.jpg", true, 3, 2, "0\\.00\\s+0\\.00\\s+595\\.28\\s+841\\.89"},
        {SheetTab::Forms, 'C', "1-3_6_1_300dpi.jpg", false, 2, 2, "0\\.00\\s+0\\.00\\s+595\\.28\\s+841\\.89"},
        {SheetTab::Forms, '@', "TYT9-12_4_2_A4L_300dpi.jpg", true, 1, 1, "0\\.00\\s+0\\.00\\s+841\\.89\\s+595\\.28"},
        {SheetTab::Forms, '4', "TYT9-12_4_2_300dpi.jpg", true, 4, 2, "0\\.00\\s+0\\.00\\s+841\\.89\\s+595\\.28"},
        {SheetTab::MyForms, 'D', "1-3_6_1_A4P_300dpi.jpg", true, 2, 2, "0\\.00\\s+0\\.00\\s+595\\.28\\s+841\\.89"},
    };
    int run = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picture);
        BlankSheetInputs in = Inputs(r.tab, r.code, r.picture);
        in.options.HighResCheck = true;
        if (r.two) in.options.TickDoublePP();
        in.copies = r.copies;
        // The rows share one folder; a second of its own gives each run its own file name.
        in.moment.second = ++run;
        const BlankSheetResult result = WriteBlankSheetPdf(in);
        // The path goes into the shell commands below, so the test stops here when nothing was
        // written.
        ASSERT_FALSE(result.file.empty()) << QString::fromStdU16String(result.message).toStdString();
        EXPECT_EQ(result.sections, r.pages);
        const std::string info = RunTool("pdfinfo '" + result.file.string() + "'");
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(r.pages) + "\n"))) << info;
        const std::string box = RunTool("pdfinfo -box '" + result.file.string() + "' | grep MediaBox");
        EXPECT_TRUE(std::regex_search(box, std::regex(r.mediaBox))) << box;
        // One picture, stored once, placed at 300 dpi: width x 0.24 points.
        const std::string images = RunTool("pdfimages -list '" + result.file.string() + "'");
        std::istringstream lines(images);
        std::string line;
        int listed = 0;
        std::set<std::string> objects;
        // The list opens with two lines of headings; both are skipped.
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type, width, height, color, comp, bpc, enc, interp, object, id, xppi, yppi;
            // The columns are read by position, so the unused ones must be read too, up to the
            // horizontal resolution near the end.
            f >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object >> id >>
                xppi >> yppi;
            ++listed;
            // The tool lists a picture once per use with the number of its stored object.
            // Collecting the numbers in a set tells repeated use of one object from repeated
            // storage: 4 copies give 4 lines but 1 number.
            objects.insert(object);
            EXPECT_EQ(width, std::to_string(in.picture.width()));
            EXPECT_NEAR(ParseDoubleLenient(xppi), 300, 1) << line;
        }
        EXPECT_EQ(listed, r.copies);
        EXPECT_EQ(objects.size(), 1u);
        EXPECT_EQ(opener_.opened.back().toLocalFile().toStdString(), result.file.string());
    }
}

TEST_F(BlankSheetRun, NamesCountersAndRefusals)
{
    BlankSheetInputs in = Inputs(SheetTab::Forms, 'D', "1-3_6_1_A4P_300dpi.jpg");
    // No prefix text: the name is the date and time alone; a second run in
    // the same second gets a counter instead of overwriting the first.
    const BlankSheetResult first = WriteBlankSheetPdf(in);
    const BlankSheetResult second = WriteBlankSheetPdf(in);
    EXPECT_EQ(first.file.filename().string(), "20261213_101501.pdf");
    EXPECT_EQ(second.file.filename().string(), "20261213_101501 (2).pdf");
    EXPECT_TRUE(fs::exists(first.file));

    // No model: nothing at all.
    in.code = kNoSheetModel;
    // Without a model the run ends silently. The dialog count therefore still stands at 0, and the
    // sizes 1, 2 and 3 further down count on from there.
    EXPECT_TRUE(WriteBlankSheetPdf(in).file.empty());
    EXPECT_TRUE(dialogs_.shown().empty());

    // A picture that cannot be read: a message naming it, no file.
    in = Inputs(SheetTab::MyForms, 'D', "1-3_6_1_A4P_300dpi.jpg");
    in.picture = QImage();
    in.picturePath = dir_.path() / "myforms" / "missing.jpg";
    // Counts the entries of the output folder before the refused runs. A partial or temporary file
    // left behind by one of them would raise the count.
    const int files = static_cast<int>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
    const BlankSheetResult refused = WriteBlankSheetPdf(in);
    EXPECT_TRUE(refused.file.empty());
    EXPECT_NE(QString::fromStdU16String(refused.message).toStdString().find("missing.jpg"), std::string::npos);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator())), files);

    // A half-size copy of the model's picture would print the sheet at half
    // size: refused as a picture that cannot be used, no file.
    in = Inputs(SheetTab::Forms, 'D', "1-3_6_1_A4P_300dpi.jpg");
    // The full-size picture passes with this same frame further down, so the refusal here comes
    // from the scaling and not from the frame.
    in.frame = FindSheetModel(1)->frame;
    in.picture = in.picture.scaled(in.picture.width() / 2, in.picture.height() / 2);
    const BlankSheetResult halfSize = WriteBlankSheetPdf(in);
    EXPECT_TRUE(halfSize.file.empty());
    EXPECT_NE(QString::fromStdU16String(halfSize.message).toStdString().find("1-3_6_1_A4P_300dpi.jpg"),
              std::string::npos);
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    // The count from before the first refusal still holds, as no run has written a file since.
    EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator())), files);
    // The whole picture with its frame prints.
    in = Inputs(SheetTab::Forms, 'D', "1-3_6_1_A4P_300dpi.jpg");
    in.frame = FindSheetModel(1)->frame;
    EXPECT_FALSE(WriteBlankSheetPdf(in).file.empty());

    // No program for the file: it stays written and the user is told.
    in = Inputs(SheetTab::Forms, 'D', "1-3_6_1_A4P_300dpi.jpg");
    // Changed after Inputs, yet it takes effect, because the inputs hold a pointer to this opener.
    // It stays false for the rest of the test, so this case comes last.
    opener_.answer = false;
    const BlankSheetResult unopened = WriteBlankSheetPdf(in);
    EXPECT_TRUE(fs::exists(unopened.file));
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    // Shown as information and not as an error: the file exists and its path closes the text, so
    // the user can open it by hand.
    EXPECT_TRUE(dialogs_.shown().back().information);
    EXPECT_TRUE(dialogs_.shown().back().text.endsWith(NativePath(unopened.file)));
}

} // namespace
} // namespace zembrik
