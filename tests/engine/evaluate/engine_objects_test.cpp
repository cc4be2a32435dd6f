#include "engine/support/tmt_builder.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <iostream>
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

void writeWorkingFolder()
{
    writeText("db/ScannerAdjustments.xml", "<Ayarlar><ScannerBrightRulerPos>40</ScannerBrightRulerPos>"
                                           "<ScannerBrightRulerPosBase>30</ScannerBrightRulerPosBase>"
                                           "<ScannerDupDifference>21</ScannerDupDifference>"
                                           "<ScannerKValue>34</ScannerKValue><OpenEndedKVal>25</OpenEndedKVal>"
                                           "</Ayarlar>");
    writeText("db/Adjustments.xml", "<Ayarlar><BrightRulerPos>60</BrightRulerPos>"
                                    "<BrightRulerPosBase>20</BrightRulerPosBase><DupDifference>12</DupDifference>"
                                    "<EmptyStdDevTh>50</EmptyStdDevTh><MaxInitialPlotCount>900</MaxInitialPlotCount>"
                                    "</Ayarlar>");
    TmtLayout d;
    d.keyNumber = 68;
    TmtBytes().layout(d).layout(baseGenericLayout(3, 3)).write("templates");
    writeText("db/GenericTemplatesData.xml",
              "<GenericTemplatesDB><GenericTemplates><GenericTemplate><TID>1</TID><TEMPLATE_ID>52</TEMPLATE_ID>"
              "<TEMPLATE_XML><MODE id=\"1\"><ITEM id=\"1\"><CHOICE x=\"2\" y=\"2\">B</CHOICE></ITEM></MODE>"
              "</TEMPLATE_XML></GenericTemplate></GenericTemplates></GenericTemplatesDB>");
    writeText("db/MasksData.xml", "<MasksDB><Masks><Mask><TID>1</TID><MID>3</MID><QID>2</QID><MAXC>4</MAXC></Mask>"
                                  "</Masks></MasksDB>");
    writeText("db/ChangesData.xml", "<ChangesDB><Changes><Change><TID>1</TID><CID>3</CID><XEND>5</XEND><YEND>5</YEND>"
                                    "<CTO>X</CTO></Change></Changes></ChangesDB>");
}

} // namespace

TEST(EngineObjects, ScannerEngineLoadsEverythingFromTheWorkingFolder)
{
    TempWorkDir dir;
    writeWorkingFolder();
    auto e = std::make_unique<EvaluateScannerTrack>();
    EXPECT_EQ(e->getMode(), EvalImageProcessing::kScannerMode);
    EXPECT_EQ(e->getFormType(), 71);
    EXPECT_EQ(e->rowMarkCount, 0);
    EXPECT_EQ(e->verifyCornersSwitch, 1);
    EXPECT_STREQ(e->answersField, "");
    EXPECT_STREQ(e->formCodeField, "");
    EXPECT_TRUE(e->getDirName().empty());
    EXPECT_EQ(e->getFrameTrack(), nullptr);
    EXPECT_DOUBLE_EQ(e->scannerK, 1.0);
    EXPECT_DOUBLE_EQ(e->openEndedFactor, 0.75);
    EXPECT_DOUBLE_EQ(e->dupDifference, 21);
    EXPECT_DOUBLE_EQ(e->darkThresholdFactor, 0.7);
    EXPECT_DOUBLE_EQ(e->minBandDeviation, 5.0);
    EXPECT_EQ(e->maxBandPixels, 900);
    EXPECT_DOUBLE_EQ(e->formAspectRatios[54], 3.52773);
    EXPECT_EQ(e->formGroups[66], 18);
    EXPECT_DOUBLE_EQ(e->formAspectRatios[53], -1.0);
    EXPECT_EQ(e->formGroups[0], -1);

    ASSERT_EQ(e->answerKeys.count, 2);
    ASSERT_EQ(e->genericTemplates.count, 1);
    // The template was converted against the layouts loaded before it.
    const answer_key_choice* b = e->genericTemplates.first->key->firstItem->firstChoice;
    EXPECT_DOUBLE_EQ(b->centreX, 0.5);
    EXPECT_EQ(b->valueCode, 2);
    EXPECT_NE(e->masks.findMask(1, 3, 2), nullptr);
    EXPECT_NE(e->changes.findChangeAt(68, 1, 3, 5, 5), nullptr);

    ASSERT_TRUE(e->genericTemplates.switchTemplate(52, 0, e->answerKeys));
    // Destroying the engine with a template switched in frees each layout once.
    e.reset();
}

TEST(EngineObjects, CameraEngineTakesTheProgramSettings)
{
    TempWorkDir dir;
    writeWorkingFolder();
    EvaluateZembrikTrack e;
    EXPECT_EQ(e.getMode(), EvalImageProcessing::kCameraMode);
    EXPECT_DOUBLE_EQ(e.darkThresholdFactor, 0.8);
    EXPECT_DOUBLE_EQ(e.dupDifference, 12);
    for (const MyPoint& p : e.insiderFrame) {
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
    EXPECT_EQ(e.imageBitsRgb(), nullptr); // no image yet
}

TEST(EngineObjects, EmptyWorkingFolderStillBuildsWithDefaults)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    EXPECT_TRUE(e.answerKeys.isEmpty());
    EXPECT_TRUE(e.genericTemplates.isEmpty());
    EXPECT_NEAR(e.scannerK, 0.87, 1e-12);
    EXPECT_DOUBLE_EQ(e.dupDifference, 43);
    EXPECT_DOUBLE_EQ(e.darkThresholdFactor, 0.77);
}

TEST(EngineObjects, FormTypeAndCandidates)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateZembrikTrack e;
    e.setFormType('D');
    EXPECT_EQ(e.rowMarkCount, 57);
    e.setFormType('G');
    EXPECT_EQ(e.getFormType(), 'G');
    EXPECT_EQ(e.rowMarkCount, 57);
    e.setFormType(70);
    EXPECT_EQ(e.rowMarkCount, 63);

    const int codes[] = {68, 58};
    e.setCandidateFormTypes(codes, 2);
    e.setCandidateFormTypes(codes, 0);
    EXPECT_EQ(e.candidateFormTypeCount, 2);
    EXPECT_EQ(e.candidateFormTypes[1], 58);
    std::vector<int> many(150, 60);
    many[99] = 61;
    e.setCandidateFormTypes(many.data(), 150);
    EXPECT_EQ(e.candidateFormTypeCount, 100);
    EXPECT_EQ(e.candidateFormTypes[99], 61);
}

TEST(EngineObjects, ResetEmptiesTheReadingAndTakesNewSettings)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    for (int i = 0; i < 3; ++i) e.tracks.add(e.tracks.createRecord());
    e.plots.addPlot(1, 1, 10);
    e.regions.add(e.regions.createRecord());
    e.frameTrack = e.tracks.createRecord();
    e.columnMarkX[5] = 0.4;
    e.rowMarkHits[7] = 2;
    e.timelineShiftWeight = 9;
    e.squeezeRatioX = 1.2;
    e.checkTimeLinesState = 2;

    AdjustmentSettings s = e.getSettings();
    ADJUSTMENT_INFO info = s.info();
    info.EmptyStdDevTh = 80;
    info.ScannerKValue = 50;
    s.setInfo(&info);
    e.setSettings(s);
    EXPECT_DOUBLE_EQ(e.minBandDeviation, 8.0); // default 80 already

    info.EmptyStdDevTh = 120;
    s.setInfo(&info);
    e.setSettings(s);
    EXPECT_DOUBLE_EQ(e.minBandDeviation, 8.0); // not before the next reading
    e.resetForReading();
    EXPECT_DOUBLE_EQ(e.minBandDeviation, 12.0);
    EXPECT_NEAR(e.scannerK, 0.84, 1e-12);
    EXPECT_TRUE(e.tracks.isEmpty());
    EXPECT_TRUE(e.plots.isEmpty());
    EXPECT_TRUE(e.regions.isEmpty());
    EXPECT_EQ(e.getFrameTrack(), nullptr);
    EXPECT_EQ(e.columnMarkX[5], 0);
    EXPECT_EQ(e.rowMarkHits[7], 0);
    EXPECT_DOUBLE_EQ(e.timelineShiftWeight, 0.4);
    EXPECT_EQ(e.squeezeRatioX, 0);
    EXPECT_EQ(e.getCheckTimeLinesState(), 0);
    pix_track* next = e.tracks.createRecord();
    EXPECT_EQ(next->id, 0);
    e.tracks.releaseRecord(next);
}

TEST(EngineObjects, ImagesAreReducedToTheWorkSizeAndTurned)
{
    TempWorkDir dir;
    QuietStderr quiet;
    cv::Mat picture(600, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    picture.at<cv::Vec3b>(0, 0) = cv::Vec3b(10, 20, 30);
    ASSERT_TRUE(cv::imwrite("sheet.png", picture));

    EvaluateScannerTrack scanner;
    scanner.setImagePath("sheet.png");
    scanner.setImage(picture);
    EXPECT_EQ(scanner.imageCols(), 290);
    EXPECT_EQ(scanner.imageRows(), 410);
    scanner.turnImage180();
    const cv::Mat written = cv::imread("sheet.png");
    EXPECT_EQ(written.at<cv::Vec3b>(599, 399), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(picture.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30)); // the caller's pixels stay

    EvaluateZembrikTrack camera;
    camera.setImagePath("sheet.png");
    camera.setImage(picture);
    EXPECT_EQ(camera.imageCols(), 320);
    EXPECT_EQ(camera.imageRows(), 240);
    camera.turnImage180();
    EXPECT_EQ(cv::imread("sheet.png").at<cv::Vec3b>(599, 399), cv::Vec3b(10, 20, 30)); // unchanged file

    const unsigned char* rgb = camera.imageBitsRgb();
    ASSERT_NE(rgb, nullptr);
    const size_t last = (size_t{599} * 400 + 399) * 3;
    EXPECT_EQ(rgb[last], 30);
    EXPECT_EQ(rgb[last + 2], 10);

    camera.setImage(cv::Mat(1300, 700, CV_8UC3)); // 2,730,000 bytes: does not fit
    EXPECT_EQ(camera.imageBitsRgb(), nullptr);
}

namespace {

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

TEST(EngineObjects, CameraCompareMarks)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateZembrikTrack e;
    e.dupDifference = 10;
    pix_track* a = markWithChoice(e.tracks, 3, 3, 20, 50);
    pix_track* same = markWithChoice(e.tracks, 3, 3, 20, 50);
    pix_track* big = markWithChoice(e.tracks, 4, 3, 40, 50);
    pix_track* pale = markWithChoice(e.tracks, 4, 3, 20, 70);
    pix_track* close = markWithChoice(e.tracks, 4, 3, 20, 55);
    EXPECT_EQ(e.compareMarks(nullptr, a, same), 10);
    EXPECT_EQ(e.compareMarks(nullptr, same, a), 10);
    EXPECT_EQ(e.compareMarks(nullptr, a, big), -1);
    EXPECT_EQ(e.compareMarks(nullptr, big, a), 1);
    EXPECT_EQ(e.compareMarks(nullptr, a, pale), 1);
    EXPECT_EQ(e.compareMarks(nullptr, pale, a), -1);
    EXPECT_EQ(e.compareMarks(nullptr, a, close), 0); // same place on the grid
    pix_track bare{};
    EXPECT_EQ(e.compareMarks(nullptr, &bare, a), -20);
    EXPECT_EQ(e.compareMarks(nullptr, a, &bare), 20);
}

TEST(EngineObjects, ScannerCompareMarks)
{
    TempWorkDir dir;
    QuietStderr quiet;
    EvaluateScannerTrack e;
    e.dupDifference = 10;
    e.markGreyRef = 50;
    e.bubbleGreyMean = 50;
    e.columnMarkX[0] = 0.0;
    e.columnMarkX[1] = 0.01;
    e.rowMarkY[0] = 0.0;
    e.rowMarkY[1] = 0.01;
    e.setImage(cv::Mat(410, 290, CV_8UC3, cv::Scalar::all(255)));
    pix_track* a = markWithChoice(e.tracks, 3, 3, 20, 50, 0, 0);
    pix_track* same = markWithChoice(e.tracks, 3, 3, 20, 50, 100, 0);
    pix_track* pale = markWithChoice(e.tracks, 4, 3, 20, 90, 200, 0);
    pix_track* large = markWithChoice(e.tracks, 5, 3, 30, 52, 0, 100);
    pix_track* twin = markWithChoice(e.tracks, 6, 3, 20, 52, 100, 100);
    EXPECT_EQ(e.compareMarks(nullptr, a, a), 0);
    EXPECT_EQ(e.compareMarks(nullptr, a, same), 10);
    EXPECT_EQ(e.compareMarks(nullptr, a, pale), 1); // b much paler than the reference
    EXPECT_EQ(e.compareMarks(nullptr, pale, a), -1);
    EXPECT_EQ(e.compareMarks(nullptr, a, large), -1); // 10 pixels more
    EXPECT_EQ(e.compareMarks(nullptr, a, twin), 0);   // far apart, alike
}
