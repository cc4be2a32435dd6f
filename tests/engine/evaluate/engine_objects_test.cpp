/*
 * Builds the scanner and camera engines in a temporary working folder and checks what they load,
 * hold, reset, turn and compare. The folder must be entered first and its files written before an
 * engine is built, because the constructors read settings, layouts and databases by relative path.
 * From there a picture goes in through setImage or setImages, is reduced to the engine's work
 * size, and can be turned and handed out again. State without a public setter is planted through
 * EngineProbe. The last tests build marks by hand and check the sign and size of compareMarks in
 * both engines, whose rules differ.
 */
#include "engine/support/captured_log.h"
#include "engine/support/engine_probe.h"
#include "engine/support/tmt_builder.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

using namespace zembrik::engine;
using zembrik::test::baseGenericLayout;
using zembrik::test::QuietStderr;
using zembrik::test::TempWorkDir;
using zembrik::test::TmtBytes;
using zembrik::test::TmtLayout;
using zembrik::test::writeText;

namespace {

// Reads the file whole and in binary, so that two written pictures can be compared byte for byte.
// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills the current folder with one small file of each kind an engine loads. Call it after
// TempWorkDir has changed the folder and before the engine is constructed. The settings differ
// between the two XML files, so a test can tell which file an engine took a value from.
void writeWorkingFolder()
{
    // The dark threshold factor comes out as the sum of the ruler position and its base over 100:
    // 40 and 30 here give 0.7, while 60 and 20 in Adjustments.xml give 0.8. OpenEndedKVal 25 gives
    // the factor 0.75.
    writeText("db/ScannerAdjustments.xml", "<Ayarlar><ScannerBrightRulerPos>40</ScannerBrightRulerPos>"
                                           "<ScannerBrightRulerPosBase>30</ScannerBrightRulerPosBase>"
                                           "<ScannerDupDifference>21</ScannerDupDifference>"
                                           "<ScannerKValue>34</ScannerKValue><OpenEndedKVal>25</OpenEndedKVal>"
                                           "</Ayarlar>");
    // The scanner engine uses this file too: EmptyStdDevTh 50 becomes a minimum band deviation of
    // 5.0, and MaxInitialPlotCount 900 becomes its pixel limit.
    writeText("db/Adjustments.xml", "<Ayarlar><BrightRulerPos>60</BrightRulerPos>"
                                    "<BrightRulerPosBase>20</BrightRulerPosBase><DupDifference>12</DupDifference>"
                                    "<EmptyStdDevTh>50</EmptyStdDevTh><MaxInitialPlotCount>900</MaxInitialPlotCount>"
                                    "</Ayarlar>");
    // Key number 68 is what the change lookup is later made with. The second layout, 3 by 3, is
    // the one the generic template is placed on.
    TmtLayout d;
    d.keyNumber = 68;
    TmtBytes().layout(d).layout(baseGenericLayout(3, 3)).write("templates");
    // TEMPLATE_ID 52 is the number given to switchTemplate. The choice at x=2 on the 3 by 3 layout
    // must end up at centreX 0.5, the middle, and its letter B as value code 2.
    writeText("db/GenericTemplatesData.xml",
              "<GenericTemplatesDB><GenericTemplates><GenericTemplate><TID>1</TID><TEMPLATE_ID>52</TEMPLATE_ID>"
              "<TEMPLATE_XML><MODE id=\"1\"><ITEM id=\"1\"><CHOICE x=\"2\" y=\"2\">B</CHOICE></ITEM></MODE>"
              "</TEMPLATE_XML></GenericTemplate></GenericTemplates></GenericTemplatesDB>");
    writeText("db/MasksData.xml", "<MasksDB><Masks><Mask><TID>1</TID><MID>3</MID><QID>2</QID><MAXC>4</MAXC></Mask>"
                                  "</Masks></MasksDB>");
    // The change names just its end point, and the lookup at exactly (5, 5) must find it, so the
    // end belongs to the changed area.
    writeText("db/ChangesData.xml", "<ChangesDB><Changes><Change><TID>1</TID><CID>3</CID><XEND>5</XEND><YEND>5</YEND>"
                                    "<CTO>X</CTO></Change></Changes></ChangesDB>");
}

} // namespace

// Each expected value here goes back to a number in writeWorkingFolder, except the initial state
// and the form tables, which are the engine's own.
TEST(EngineObjects, ScannerEngineLoadsEverythingFromTheWorkingFolder)
{
    TempWorkDir dir;
    writeWorkingFolder();
    // Held by pointer so that the test itself picks the moment of destruction, after a template
    // has been switched in.
    auto e = std::make_unique<EvaluateScannerTrack>();
    EXPECT_EQ(e->getMode(), EvalImageProcessing::kScannerMode);
    // 71 is the character code of 'G'. The row mark count is still 0, although setFormType('G')
    // gives 58: a new engine has a form type but no row count until setFormType is called.
    EXPECT_EQ(e->getFormType(), 71);
    EXPECT_EQ(e->getRowMarkCount(), 0);
    EXPECT_EQ(e->getVerifyCornersSwitch(), 1);
    EXPECT_TRUE(e->getCodeString().empty());
    EXPECT_TRUE(e->getDirName().empty());
    EXPECT_EQ(e->getFrameTrack(), nullptr);
    // The results fit 1.34 minus ScannerKValue / 100: 34 gives 1.0 here, and 50 gives 0.84 in the
    // reset test.
    EXPECT_DOUBLE_EQ(e->getScannerK(), 1.0);
    EXPECT_DOUBLE_EQ(e->getOpenEndedFactor(), 0.75);
    EXPECT_DOUBLE_EQ(e->getDupDifference(), 21);
    EXPECT_DOUBLE_EQ(e->getDarkThresholdFactor(), 0.7);
    EXPECT_DOUBLE_EQ(e->getMinBandDeviation(), 5.0);
    EXPECT_EQ(e->getMaxBandPixels(), 900);
    EXPECT_DOUBLE_EQ(e->getFormAspectRatio(54), 3.52773);
    EXPECT_EQ(e->getFormGroup(66), 18);
    // Form types without an entry answer -1, so callers must check for it before they use a ratio
    // or a group.
    EXPECT_DOUBLE_EQ(e->getFormAspectRatio(53), -1.0);
    EXPECT_EQ(e->getFormGroup(0), -1);
    EXPECT_EQ(e->getFormGroup(100), -1);

    ASSERT_EQ(e->getAnswerKeys().count, 2);
    ASSERT_EQ(e->getGenericTemplates().count, 1);
    // The template was converted against the layouts loaded before it.
    const answer_key_choice* b = e->getGenericTemplates().first->key->firstItem->firstChoice;
    EXPECT_DOUBLE_EQ(b->centreX, 0.5);
    EXPECT_EQ(b->valueCode, 2);
    EXPECT_NE(e->getMasks().findMask(1, 3, 2), nullptr);
    EXPECT_NE(e->getChanges().findChangeAt(68, 1, 3, 5, 5), nullptr);

    ASSERT_TRUE(e->getLayouts().switchTemplate(52, 0));
    // Destroying the engine with a template switched in frees each layout once.
    e.reset();
}

// Built from the same folder as the scanner engine, this one must take its values from
// Adjustments.xml: a duplicate difference of 12, not 21, and a dark threshold of (60 + 20) / 100 =
// 0.8.
TEST(EngineObjects, CameraEngineTakesTheProgramSettings)
{
    TempWorkDir dir;
    writeWorkingFolder();
    EvaluateZembrikTrack e;
    EXPECT_EQ(e.getMode(), EvalImageProcessing::kCameraMode);
    EXPECT_DOUBLE_EQ(e.getDarkThresholdFactor(), 0.8);
    EXPECT_DOUBLE_EQ(e.getDupDifference(), 12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.getInsiderFrame()[i].x, 0);
        EXPECT_EQ(e.getInsiderFrame()[i].y, 0);
    }
    EXPECT_EQ(e.imageBitsRgb(), nullptr); // no image yet
}

// With no files at all the constructor must still finish, leaving empty lists and built-in
// settings. The stderr guard keeps messages out of the test's output.
TEST(EngineObjects, EmptyWorkingFolderStillBuildsWithDefaults)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    EXPECT_TRUE(e.getAnswerKeys().isEmpty());
    EXPECT_TRUE(e.getGenericTemplates().isEmpty());
    EXPECT_NEAR(e.getScannerK(), 0.87, 1e-12);
    EXPECT_DOUBLE_EQ(e.getDupDifference(), 43);
    EXPECT_DOUBLE_EQ(e.getDarkThresholdFactor(), 0.77);
}

// Form types are plain integers, so 'D' is 68 and 'G' is 71, and characters and numbers can be
// mixed in calls. Setting the type also sets the row mark count that belongs to it.
TEST(EngineObjects, FormTypeAndCandidates)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateZembrikTrack e;
    e.setFormType('D');
    EXPECT_EQ(e.getRowMarkCount(), 58);
    e.setFormType('G');
    EXPECT_EQ(e.getFormType(), 'G');
    EXPECT_EQ(e.getRowMarkCount(), 58);
    e.setFormType(70);
    EXPECT_EQ(e.getRowMarkCount(), 63);

    const int codes[] = {68, 58};
    e.setCandidateFormTypes(codes, 2);
    // A count of zero is ignored: the two candidates set just before must survive.
    e.setCandidateFormTypes(codes, 0);
    EXPECT_EQ(e.getCandidateFormTypeCount(), 2);
    EXPECT_EQ(e.getCandidateFormTypes()[1], 58);
    // The list holds 100 candidates and the surplus is dropped. The odd value 61 at index 99 shows
    // that the last place is really filled.
    std::vector<int> many(150, 60);
    many[99] = 61;
    e.setCandidateFormTypes(many.data(), 150);
    EXPECT_EQ(e.getCandidateFormTypeCount(), 100);
    EXPECT_EQ(e.getCandidateFormTypes()[99], 61);
}

// Dirties the lists and the planted fields first, with values unlike those a reset leaves, so that
// each later check can fail if its field is forgotten.
TEST(EngineObjects, ResetEmptiesTheReadingAndTakesNewSettings)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    for (int i = 0; i < 3; ++i) e.getTracks().add(e.getTracks().createRecord());
    e.getPlots().addPlot(1, 1, 10);
    e.getRegions().add(e.getRegions().createRecord());
    // This record is not added to the tracks, and the test keeps no pointer to it; after the reset
    // the engine must no longer point to it.
    EngineProbe::frameTrack(e) = e.getTracks().createRecord();
    EngineProbe::columnMarkX(e)[5] = 0.4;
    EngineProbe::rowMarkY(e)[7] = 0.2;
    // The weight goes back to 0.4, not to zero like the other planted numbers.
    EngineProbe::timelineShiftWeight(e) = 9;
    EngineProbe::squeezeRatioX(e) = 1.2;
    EngineProbe::checkTimeLinesState(e) = 2;

    AdjustmentSettings s = e.getSettings();
    ADJUSTMENT_INFO info = s.info();
    info.EmptyStdDevTh = 80;
    info.ScannerKValue = 50;
    s.setInfo(&info);
    e.setSettings(s);
    EXPECT_DOUBLE_EQ(e.getMinBandDeviation(), 8.0); // default 80 already

    // The first change could not show when settings take effect, since 80 gives 8.0 before and
    // after. With 120 the two moments differ: setSettings leaves 8.0 standing, and resetForReading
    // brings 12.0.
    info.EmptyStdDevTh = 120;
    s.setInfo(&info);
    e.setSettings(s);
    EXPECT_DOUBLE_EQ(e.getMinBandDeviation(), 8.0); // not before the next reading
    e.resetForReading();
    EXPECT_DOUBLE_EQ(e.getMinBandDeviation(), 12.0);
    EXPECT_NEAR(e.getScannerK(), 0.84, 1e-12);
    EXPECT_TRUE(e.getTracks().isEmpty());
    EXPECT_TRUE(e.getPlots().isEmpty());
    EXPECT_TRUE(e.getRegions().isEmpty());
    EXPECT_EQ(e.getFrameTrack(), nullptr);
    EXPECT_EQ(EngineProbe::columnMarkX(e)[5], 0);
    EXPECT_EQ(EngineProbe::rowMarkY(e)[7], 0);
    EXPECT_DOUBLE_EQ(e.getTimelineShiftWeight(), 0.4);
    EXPECT_EQ(e.getSqueezeRatioX(), 0);
    EXPECT_EQ(e.getCheckTimeLinesState(), 0);
    // Record numbering must start again at 0 rather than carry on after the records made above.
    // The new record is never added to the list, so the test has to release it.
    pix_track* next = e.getTracks().createRecord();
    EXPECT_EQ(next->id, 0);
    e.getTracks().releaseRecord(next);
}

TEST(EngineObjects, ImagesAreReducedToTheWorkSizeAndTurned)
{
    TempWorkDir dir;
    QuietStderr quiet;
    // 600 rows by 400 columns, white but for one pixel in the top left corner. A half turn takes
    // (0, 0) to (599, 399), which shows the turn by a single look. OpenCV stores blue first, so
    // the pixel is blue 10, green 20, red 30.
    cv::Mat picture(600, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    picture.at<cv::Vec3b>(0, 0) = cv::Vec3b(10, 20, 30);
    ASSERT_TRUE(cv::imwrite("sheet.png", picture));

    EvaluateScannerTrack scanner;
    scanner.setImagePath("sheet.png");
    scanner.setImage(picture);
    // The work size is fixed for each engine, 290 by 410 here and 320 by 240 for the camera,
    // whatever the picture's own proportions.
    EXPECT_EQ(scanner.imageCols(), 290);
    EXPECT_EQ(scanner.imageRows(), 410);
    EXPECT_TRUE(scanner.turnImage180());
    // PNG keeps pixels exactly, so the corner can be compared for equality.
    const cv::Mat written = cv::imread("sheet.png");
    EXPECT_EQ(written.at<cv::Vec3b>(599, 399), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(picture.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30)); // the caller's pixels stay

    EvaluateZembrikTrack camera;
    camera.setImagePath("sheet.png");
    camera.setImage(picture);
    EXPECT_EQ(camera.imageCols(), 320);
    EXPECT_EQ(camera.imageRows(), 240);
    EXPECT_TRUE(camera.turnImage180());
    EXPECT_EQ(cv::imread("sheet.png").at<cv::Vec3b>(599, 399), cv::Vec3b(10, 20, 30)); // unchanged file

    const unsigned char* rgb = camera.imageBitsRgb();
    ASSERT_NE(rgb, nullptr);
    // Rows are packed without padding, three bytes a pixel: (599 * 400 + 399) * 3 = 719997 is the
    // start of the last pixel. The bytes are in RGB order, so red 30 comes first and blue 10 two
    // bytes later.
    const size_t last = (size_t{599} * 400 + 399) * 3;
    EXPECT_EQ(rgb[last], 30);
    EXPECT_EQ(rgb[last + 2], 10);

    // The buffer takes 1280 * 624 * 3 = 2,396,160 bytes. A larger picture must give null, not the
    // bytes of the picture before it.
    camera.setImage(cv::Mat(1300, 700, CV_8UC3)); // 2,730,000 bytes: does not fit
    EXPECT_EQ(camera.imageBitsRgb(), nullptr);
}

TEST(EngineObjects, TurnedScanReplacesTheFileWholeOrReportsWhyNot)
{
    TempWorkDir dir;
    QuietStderr quiet;
    cv::Mat picture(60, 40, CV_8UC3, cv::Scalar(255, 255, 255));
    picture.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 0);
    ASSERT_TRUE(cv::imwrite("scan.jpg", picture));
    EvaluateScannerTrack scanner;

    // The file keeps its kind: a JPEG stays a JPEG, and no temporary stays behind.
    scanner.setImagePath("scan.jpg");
    scanner.setImage(picture);
    ASSERT_TRUE(scanner.turnImage180());
    std::ifstream in("scan.jpg", std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    // FF D8 are the first two bytes of a JPEG file. Below, the corner is only expected to be dark,
    // under 60, because JPEG blurs a single black pixel into its white surroundings.
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    EXPECT_LT(cv::imread("scan.jpg").at<cv::Vec3b>(59, 39)[0], 60);
    // The working folder is dir.path(), so its whole listing must be the one scan.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"scan.jpg"});
}

// A grey page kept as its grey plane turns, writes and hands out exactly
// what its colour copy would.
TEST(EngineObjects, GreyPageTurnsAndIsWrittenAsItsColourCopy)
{
    TempWorkDir dir;
    QuietStderr quiet;
    // Noise from a fixed seed gives the same page each run and makes a misplaced pixel show. The
    // black corner, 30 by 20, gives one pixel whose colour after the turn is known: (169, 119).
    cv::Mat grey(170, 120, CV_8UC1);
    cv::RNG(3).fill(grey, cv::RNG::UNIFORM, 0, 256);
    grey(cv::Rect(0, 0, 30, 20)).setTo(0);
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    // The lossy and the lossless format are both tried: equal bytes mean that the same pixels went
    // through the same encoding.
    for (const std::string extension : {".jpg", ".png"}) {
        EvaluateScannerTrack fromGrey, fromColour;
        fromGrey.setImagePath("grey" + extension);
        fromGrey.setImages(cv::Mat(), cv::Mat(), grey);
        fromColour.setImagePath("colour" + extension);
        fromColour.setImage(colour);
        // The colour copy is made when asked for, not before.
        EXPECT_EQ(cv::norm(fromGrey.getImage(), colour, cv::NORM_INF), 0) << extension;

        // A fresh engine is needed here: getImage has already made the colour copy in fromGrey,
        // and the turn must be tested while only the grey plane exists.
        EvaluateScannerTrack turnedGrey;
        turnedGrey.setImagePath("grey" + extension);
        turnedGrey.setImages(cv::Mat(), cv::Mat(), grey);
        ASSERT_TRUE(turnedGrey.turnImage180()) << extension;
        ASSERT_TRUE(fromColour.turnImage180()) << extension;
        EXPECT_EQ(readBytes("grey" + extension), readBytes("colour" + extension)) << extension;
        const cv::Mat& picture = turnedGrey.getImage();
        ASSERT_EQ(picture.type(), CV_8UC3);
        EXPECT_EQ(cv::norm(picture, fromColour.getImage(), cv::NORM_INF), 0) << extension;
        EXPECT_EQ(picture.at<cv::Vec3b>(169, 119), cv::Vec3b(0, 0, 0));
        // The reduced picture must have been turned along with the full one, or marks would be
        // looked for on the page the wrong way up.
        const cv::Mat& work = EngineProbe::workImage(turnedGrey);
        ASSERT_EQ(work.size(), cv::Size(290, 410));
        EXPECT_EQ(cv::norm(work, EngineProbe::workImage(fromColour), cv::NORM_INF), 0) << extension;
    }
}

TEST(EngineObjects, TurnedScanThatCannotBeWrittenIsReported)
{
    TempWorkDir dir;
    QuietStderr quiet;
    cv::Mat picture(60, 40, CV_8UC3, cv::Scalar(255, 255, 255));
    picture.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 0);
    EvaluateScannerTrack scanner;
    zembrik::test::CapturedLog log;
    // Two different failures: a folder that does not exist, and an extension no encoder is known
    // for. Both must give a false result that carries the path, a log message naming it, and no
    // file left behind.
    for (const char* path : {"no/such/folder/scan.png", "scan.unknownformat"}) {
        scanner.setImagePath(path);
        scanner.setImage(picture);
        const FileResult r = scanner.turnImage180();
        EXPECT_FALSE(r) << path;
        EXPECT_EQ(r.path, path);
        EXPECT_TRUE(log.has({path})) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(EngineObjects, CameraEngineKeepsItsPictureBufferOffTheStack)
{
    // Built on a worker thread's stack, the engine must stay small.
    EXPECT_LT(sizeof(EvaluateZembrikTrack), 64u * 1024u);
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateZembrikTrack camera;
    // 1280 * 624 * 3 fills the buffer to its last byte, so this is the largest picture that fits.
    // That last byte is the blue of the last pixel, 1, since the order is RGB.
    camera.setImage(cv::Mat(624, 1280, CV_8UC3, cv::Scalar(1, 2, 3))); // exactly the buffer
    const unsigned char* rgb = camera.imageBitsRgb();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb[EvaluateZembrikTrack::kImageBitsSize - 1], 1);
}

namespace {

// Builds a mark of equal grey pixels in rows of five, so 20 pixels make a block 5 wide and 4 high
// with its corner at (x0, y0). The statistics are computed after the last pixel is in and before
// the mark is added. The grid cell is the same for all marks, which leaves value code, type, size,
// grey and place to tell them apart. The record goes into tracks, and callers do not release the
// returned pointer.
pix_track* markWithChoice(TracksDB& tracks, int valueCode, int type, int pixels, int grey, int x0 = 0, int y0 = 0)
{
    pix_track* t = tracks.createRecord();
    for (int i = 0; i < pixels; ++i) {
        pix_plot* p = new pix_plot();
        p->x = x0 + i % 5;
        p->y = y0 + i / 5;
        p->grey = grey;
        TracksDB::addPixel(t, p);
    }
    TracksDB::computeTrackStats(t);
    t->choice = new answer_key_choice();
    t->choice->valueCode = valueCode;
    t->choice->type = type;
    t->choice->gridX = t->choice->gridY = 1;
    tracks.add(t);
    return t;
}

} // namespace

// A positive result favours the first mark and a negative one the second; 0 means neither wins.
// Most pairs are compared both ways round, to show that the sign turns with the order.
TEST(EngineObjects, CameraCompareMarks)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateZembrikTrack e;
    EngineProbe::dupDifference(e) = 10;
    // The card's own marks: 20 pixels of grey 50 on white.
    pix_track* a = markWithChoice(e.getTracks(), 3, 3, 20, 50);
    // A separate mark with the same value code gives 10, in either order: it repeats the answer
    // and does not compete with it.
    pix_track* same = markWithChoice(e.getTracks(), 3, 3, 20, 50);
    pix_track* big = markWithChoice(e.getTracks(), 4, 3, 40, 50);
    pix_track* pale = markWithChoice(e.getTracks(), 4, 3, 20, 70);
    pix_track* close = markWithChoice(e.getTracks(), 4, 3, 20, 55);
    pix_track* speck = markWithChoice(e.getTracks(), 5, 3, 6, 50);
    pix_track* smear = markWithChoice(e.getTracks(), 5, 3, 20, 190);
    EXPECT_EQ(e.compareMarks(nullptr, a, same), 10);
    EXPECT_EQ(e.compareMarks(nullptr, same, a), 10);
    // Two marks of the card's kind are a double mark, however much they differ.
    for (pix_track* other : {big, pale, close}) {
        EXPECT_EQ(e.compareMarks(nullptr, a, other), 0);
        EXPECT_EQ(e.compareMarks(nullptr, other, a), 0);
    }
    // A speck or a smear beside a mark gives way to it.
    for (pix_track* smudge : {speck, smear}) {
        EXPECT_EQ(e.compareMarks(nullptr, a, smudge), 1);
        EXPECT_EQ(e.compareMarks(nullptr, smudge, a), -1);
    }
    // Zeroed, so it has no choice, and kept on the stack outside the tracks. A mark without a
    // choice loses by 20, more than by any difference in size or grey tested here.
    pix_track bare{};
    EXPECT_EQ(e.compareMarks(nullptr, &bare, a), -20);
    EXPECT_EQ(e.compareMarks(nullptr, a, &bare), 20);
}

// Unlike the camera, the scanner lets size and paleness decide between two marks of the same kind.
TEST(EngineObjects, ScannerCompareMarks)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    EngineProbe::dupDifference(e) = 10;
    // Paleness is judged against these references: the mark of grey 90 is 40 levels lighter than
    // 50 and loses, while 52 passes as alike.
    EngineProbe::markGreyRef(e) = 50;
    EngineProbe::bubbleGreyMean(e) = 50;
    EngineProbe::columnMarkX(e)[0] = 0.0;
    EngineProbe::columnMarkX(e)[1] = 0.01;
    EngineProbe::rowMarkY(e)[0] = 0.0;
    EngineProbe::rowMarkY(e)[1] = 0.01;
    // The page already has the work size of 290 by 410, so it needs no scaling and the marks'
    // pixel positions hold on it.
    e.setImage(cv::Mat(410, 290, CV_8UC3, cv::Scalar::all(255)));
    pix_track* a = markWithChoice(e.getTracks(), 3, 3, 20, 50, 0, 0);
    pix_track* same = markWithChoice(e.getTracks(), 3, 3, 20, 50, 100, 0);
    pix_track* pale = markWithChoice(e.getTracks(), 4, 3, 20, 90, 200, 0);
    pix_track* large = markWithChoice(e.getTracks(), 5, 3, 30, 52, 0, 100);
    pix_track* twin = markWithChoice(e.getTracks(), 6, 3, 20, 52, 100, 100);
    // Comparing a mark with itself gives 0, while another mark with the same value code gives 10.
    EXPECT_EQ(e.compareMarks(nullptr, a, a), 0);
    EXPECT_EQ(e.compareMarks(nullptr, a, same), 10);
    EXPECT_EQ(e.compareMarks(nullptr, a, pale), 1); // b much paler than the reference
    EXPECT_EQ(e.compareMarks(nullptr, pale, a), -1);
    // The larger mark wins with 30 pixels to 20, although it is slightly paler, 52 against 50.
    EXPECT_EQ(e.compareMarks(nullptr, a, large), -1); // 10 pixels more
    EXPECT_EQ(e.compareMarks(nullptr, a, twin), 0);   // far apart, alike
}
