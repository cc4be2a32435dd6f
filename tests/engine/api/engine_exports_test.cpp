/*
 * Exercises the engine's C interface: taking and releasing the handles, reading values, looking up
 * layouts, switching generic templates and routing messages. The scanner engine and the camera
 * engine are separate, process-wide objects, each with its own settings. An engine reads its
 * settings, templates and stores from the working directory when it is created, so a test writes
 * its files first and takes the handle afterwards. Changes made through the setters or the
 * template switch last only as long as that engine. Without an engine, the exports answer fixed
 * values or leave the caller's variables alone.
 */
#include "engine/support/tmt_builder.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using zembrik::test::baseGenericLayout;
using zembrik::test::QuietStderr;
using zembrik::test::TempWorkDir;
using zembrik::test::TmtBytes;
using zembrik::test::TmtLayout;
using zembrik::test::writeText;

namespace {

// Every test starts and ends without handles.
class EngineExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handles belong to the whole process, so one left by earlier code would otherwise be
        // reused here. Releasing a handle that is not held does nothing.
        release_scanner_handle();
        release_zembrik_handle();
    }
    void TearDown() override
    {
        release_scanner_handle();
        release_zembrik_handle();
    }
    TempWorkDir dir;
    QuietStderr quiet;
};

// Writes three layouts in the order 68, generic base, 60, so that tests can check the entries on
// both sides of the base. The base is found under number 70. The store holds template 52, instance
// 0, with one question, number 3, and one label. Call it before taking a handle, or the engine
// will not see the files.
void writeLayoutsAndTemplate()
{
    TmtLayout d;
    d.keyNumber = 68;
    TmtLayout c;
    c.keyNumber = 60;
    TmtBytes().layout(d).layout(baseGenericLayout(4, 4)).layout(c).write("templates");
    writeText("db/GenericTemplatesData.xml",
              "<GenericTemplatesDB><GenericTemplates><GenericTemplate><TID>1</TID><TEMPLATE_ID>52</TEMPLATE_ID>"
              "<INSTANCE_ID>0</INSTANCE_ID><TEMPLATE_XML>"
              "<MODE id=\"1\"><ITEM id=\"3\"><CHOICE x=\"2\" y=\"2\">B</CHOICE></ITEM></MODE>"
              "<LABEL id=\"5\"><x>1</x><y>2</y><w>3</w><h>4</h></LABEL>"
              "</TEMPLATE_XML></GenericTemplate></GenericTemplates></GenericTemplatesDB>");
}

// Comparing bytes works because the record is 29 ints with no padding between them. A static
// object is zeroed in full.
bool isZero(const ADJUSTMENT_INFO& info)
{
    static const ADJUSTMENT_INFO zero{};
    return std::memcmp(&info, &zero, sizeof info) == 0;
}

} // namespace

TEST_F(EngineExports, EveryGetterAnswersItsValueWithoutAHandle)
{
    EXPECT_EQ(getCheckTimeLines(), -1);
    EXPECT_EQ(getTimelineBorders_x(), -1);
    EXPECT_EQ(getRatioofSqueezing_y(), -1.0);
    EXPECT_EQ(getRatioofSqueezing_x(), -1.0);
    EXPECT_EQ(getCycoFlag(), 0);

    using TextGetter = char* (*)(char*, size_t);
    for (TextGetter get : {TextGetter(getDirName), TextGetter(getFileNameWoExt), TextGetter(getExtention)}) {
        char buffer[16] = "leftover";
        EXPECT_EQ(get(buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, "");
        // A null buffer is returned as null and not written to, even though a size is given.
        EXPECT_EQ(get(nullptr, 16), nullptr);
    }

    EXPECT_EQ(getHeadTrkScanner(), nullptr);
    EXPECT_EQ(getHeadTrk(), nullptr);
    EXPECT_EQ(getFrameTrkScanner(), nullptr);
    EXPECT_EQ(getFrameTrk(), nullptr);
    EXPECT_EQ(getHeadRegionScanner(), nullptr);
    EXPECT_EQ(getHeadRegion(), nullptr);
    EXPECT_EQ(getHeadAnswerKeyScanner(), nullptr);
    EXPECT_EQ(getZembrikInsiderFrame(), nullptr);
    EXPECT_EQ(getImageBits(), nullptr);
    EXPECT_EQ(returnAnswerKeyViaKeyNo(68), nullptr);
    answer_key key{};
    template_label_info label{};
    label.type = LABEL_TYPE_SCHOOL_NAME;
    // The label really is in this layout, so the null answer below comes from the missing engine
    // and not from a failed search.
    key.firstLabel = key.lastLabel = &label;
    EXPECT_EQ(returnTemplateLabelInfoViaType(&key, LABEL_TYPE_SCHOOL_NAME), nullptr);
    EXPECT_EQ(returnAnswerKeyItemViaQuestionNumber(&key, KEY_MODE_QUESTION, 1), nullptr);
    // The starting values 7 and 8 show that the outputs are left as they were, not set to zero.
    double rx = 7, ry = 8;
    convertFormCoordinatesToRelative(1, 1, &rx, &ry);
    EXPECT_EQ(rx, 7);
    EXPECT_EQ(ry, 8);
    switchTheGenericKey(52, 0);
    EXPECT_TRUE(isZero(getAdjustmentInfo()));
    EXPECT_TRUE(isZero(getAdjustmentInfoZembrik()));
    ADJUSTMENT_INFO info{};
    info.ScannerKValue = 50;
    // With no engine to hold them, the settings are dropped, and the getter still answers zeros
    // afterwards.
    setAdjustmentInfo(info);
    setAdjustmentInfoZembrik(info);
    EXPECT_TRUE(isZero(getAdjustmentInfo()));
}

TEST_F(EngineExports, FreshEnginesAnswerTheirStartingValues)
{
    writeLayoutsAndTemplate();
    initialize_scanner_handle();
    initialize_zembrik_handle();
    EXPECT_EQ(getCheckTimeLines(), 0);
    EXPECT_EQ(getTimelineBorders_x(), 0);
    EXPECT_EQ(getRatioofSqueezing_x(), 0.0);
    EXPECT_EQ(getRatioofSqueezing_y(), 0.0);
    EXPECT_EQ(getCycoFlag(), 0);
    char buffer[8] = "x";
    EXPECT_STREQ(getDirName(buffer, sizeof buffer), "");
    EXPECT_EQ(getHeadTrk(), nullptr);
    EXPECT_EQ(getHeadTrkScanner(), nullptr);
    EXPECT_EQ(getFrameTrk(), nullptr);
    EXPECT_EQ(getHeadRegion(), nullptr);
    // A fresh camera engine answers four points at zero, whereas without an engine this pointer is
    // null. A caller therefore cannot take a non-null frame as a sign that something was read.
    const MyPoint* frame = getZembrikInsiderFrame();
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame[i].x, 0);
        EXPECT_EQ(frame[i].y, 0);
    }
    EXPECT_EQ(getImageBits(), nullptr); // nothing read yet
    // The list keeps the order of the template file, so its head is layout 68, the first one
    // written.
    const answer_key* head = getHeadAnswerKeyScanner();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->keyNumber, 68);
    // No settings files were written, so 47 and 50 are the built-in defaults.
    EXPECT_EQ(getAdjustmentInfo().ScannerKValue, 47);
    EXPECT_EQ(getAdjustmentInfoZembrik().BrightRulerPos, 50);
}

TEST_F(EngineExports, CreatingTwiceKeepsTheFirstEngineReleasingTwiceIsHarmless)
{
    initialize_scanner_handle();
    ADJUSTMENT_INFO info = getAdjustmentInfo();
    info.ScannerKValue = 50;
    info.subsectTreeShowLevelOthers = 9;
    setAdjustmentInfo(info);
    EXPECT_EQ(getAdjustmentInfo().ScannerKValue, 50);
    EXPECT_EQ(getAdjustmentInfo().subsectTreeShowLevelOthers, 9);
    // A second call keeps the existing engine together with the changed settings; a replacement
    // would show 47 again.
    initialize_scanner_handle();
    EXPECT_EQ(getAdjustmentInfo().ScannerKValue, 50);
    EXPECT_TRUE(isZero(getAdjustmentInfoZembrik())); // the camera engine is apart

    release_scanner_handle();
    release_scanner_handle();
    EXPECT_EQ(getCheckTimeLines(), -1);
    // A new engine reads the files again, not the values set before.
    initialize_scanner_handle();
    EXPECT_EQ(getAdjustmentInfo().ScannerKValue, 47);

    initialize_zembrik_handle();
    info.DupDifference = 77;
    // The record still carries the scanner's edited values. Only the camera engine takes them
    // here, so the scanner's DupDifference stays at its default of 10.
    setAdjustmentInfoZembrik(info);
    EXPECT_EQ(getAdjustmentInfoZembrik().DupDifference, 77);
    EXPECT_EQ(getAdjustmentInfo().DupDifference, 10);
}

TEST_F(EngineExports, LayoutLookupsAndTheGenericSwitch)
{
    writeLayoutsAndTemplate();
    initialize_scanner_handle();
    ASSERT_NE(returnAnswerKeyViaKeyNo(60), nullptr);
    EXPECT_EQ(returnAnswerKeyViaKeyNo(61), nullptr);

    double rx = -1, ry = -1;
    // Relative coordinates are worked out from layout 1000, which exists only after a successful
    // switch. Until then rx and ry keep their -1.
    convertFormCoordinatesToRelative(2, 2, &rx, &ry); // no layout 1000 before a switch
    EXPECT_EQ(rx, -1);

    switchTheGenericKey(99, 0); // not stored: nothing changes
    EXPECT_EQ(returnAnswerKeyViaKeyNo(1000), nullptr);

    switchTheGenericKey(52, 7); // falls back to instance 0
    // After the switch, number 70 answers with the stored template, whose single item is the
    // question from the XML.
    answer_key* generic = returnAnswerKeyViaKeyNo(70);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->itemCount, 1);
    ASSERT_NE(returnAnswerKeyViaKeyNo(1000), nullptr);
    ASSERT_NE(returnAnswerKeyViaKeyNo(60), nullptr); // layouts after the base stay reachable

    // Columns and rows count from 1, and the result is the cell's centre as a share of the 4 by 4
    // grid: column 2 gives (2 - 0.5) / 4 = 0.375 and row 3 gives 0.625.
    convertFormCoordinatesToRelative(2, 3, &rx, &ry);
    EXPECT_DOUBLE_EQ(rx, 1.5 / 4);
    EXPECT_DOUBLE_EQ(ry, 2.5 / 4);
    // Cell 9, 9 lies outside the grid, so rx keeps the value from the call before.
    convertFormCoordinatesToRelative(9, 9, &rx, &ry);
    EXPECT_DOUBLE_EQ(rx, 1.5 / 4);
    // Either output may be null: ry is still filled, with 0.5 / 4 = 0.125 for row 1.
    convertFormCoordinatesToRelative(1, 1, nullptr, &ry);
    EXPECT_DOUBLE_EQ(ry, 0.5 / 4);

    // An item is found by mode and number together, so question 3 is not found under
    // KEY_MODE_NUMBER just below.
    const answer_key_item* item = returnAnswerKeyItemViaQuestionNumber(generic, KEY_MODE_QUESTION, 3);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->firstChoice->label, "B");
    EXPECT_EQ(returnAnswerKeyItemViaQuestionNumber(generic, KEY_MODE_NUMBER, 3), nullptr);
    EXPECT_EQ(returnAnswerKeyItemViaQuestionNumber(nullptr, KEY_MODE_QUESTION, 3), nullptr);
    const template_label_info* label = returnTemplateLabelInfoViaType(generic, LABEL_TYPE_SCHOOL_NAME);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->h, 4);
    EXPECT_EQ(returnTemplateLabelInfoViaType(generic, LABEL_TYPE_QRCODE_1), nullptr);

    // Switching again and releasing with a template switched in is clean.
    switchTheGenericKey(52, 0);
    // Switching to the same template again gives the same address for layout 70, so the pointer
    // taken earlier still matches.
    EXPECT_EQ(returnAnswerKeyViaKeyNo(70), generic);
    std::vector<int> numbers;
    // Walks the whole list to show that layout 1000 stands just before 70, that two successful
    // switches added it only once, and that 60 is still linked behind them.
    for (const answer_key* k = getHeadAnswerKeyScanner(); k; k = k->next) numbers.push_back(k->keyNumber);
    EXPECT_EQ(numbers, (std::vector<int>{68, 1000, 70, 60}));
    release_scanner_handle();
    initialize_scanner_handle();
    // The switch lives in the engine, not in the files: a new engine has its base layout under 70
    // again and no layout 1000.
    EXPECT_NE(returnAnswerKeyViaKeyNo(70), nullptr);
    EXPECT_EQ(returnAnswerKeyViaKeyNo(1000), nullptr);
}

// Each file is broken in its own way: an unclosed element with a value that is no number, a number
// too large for an int, a store with wrong elements, plain garbage, and a template of 0xff bytes.
// The engines must still start, and both settings checked fall back to their defaults.
TEST_F(EngineExports, BrokenFilesStillGiveAnEngine)
{
    writeText("db/ScannerAdjustments.xml", "<Ayarlar><ScannerKValue>zz</ScannerKValue>");
    writeText("db/Adjustments.xml", "<Ayarlar><DupDifference>99999999999999</DupDifference></Ayarlar>");
    writeText("db/GenericTemplatesData.xml", "<a><b><GenericTemplate><TID>x</TID></GenericTemplate></b></a>");
    writeText("db/MasksData.xml", "\x01\x02garbage");
    writeText("templates/templeyt.tmt", std::string(100, '\xff'));
    initialize_scanner_handle();
    initialize_zembrik_handle();
    EXPECT_EQ(getCheckTimeLines(), 0);
    EXPECT_EQ(getAdjustmentInfo().ScannerKValue, 47);
    EXPECT_EQ(getAdjustmentInfoZembrik().DupDifference, 10);
}

// No exception can cross into a C caller: every export says so to the compiler.
namespace {
// The operand of noexcept is never evaluated, so these lines call nothing and need no handle. They
// fail the build if an export loses its noexcept.
static_assert(noexcept(initialize_scanner_handle()));
static_assert(noexcept(release_scanner_handle()));
static_assert(noexcept(initialize_zembrik_handle()));
static_assert(noexcept(release_zembrik_handle()));
static_assert(noexcept(getCheckTimeLines()));
static_assert(noexcept(getTimelineBorders_x()));
static_assert(noexcept(getRatioofSqueezing_y()));
static_assert(noexcept(getRatioofSqueezing_x()));
static_assert(noexcept(getCycoFlag()));
static_assert(noexcept(getDirName(static_cast<char*>(nullptr), 4)));
static_assert(noexcept(getFileNameWoExt(static_cast<char*>(nullptr), 4)));
static_assert(noexcept(getExtention(static_cast<char*>(nullptr), 4)));
static_assert(noexcept(getHeadTrkScanner()));
static_assert(noexcept(getHeadTrk()));
static_assert(noexcept(getFrameTrkScanner()));
static_assert(noexcept(getFrameTrk()));
static_assert(noexcept(getHeadRegionScanner()));
static_assert(noexcept(getHeadRegion()));
static_assert(noexcept(getHeadAnswerKeyScanner()));
static_assert(noexcept(getZembrikInsiderFrame()));
static_assert(noexcept(getImageBits()));
static_assert(noexcept(returnAnswerKeyViaKeyNo(70)));
static_assert(noexcept(switchTheGenericKey(1, 0)));
static_assert(noexcept(returnTemplateLabelInfoViaType(static_cast<answer_key*>(nullptr), LABEL_TYPE_NONE)));
static_assert(noexcept(returnAnswerKeyItemViaQuestionNumber(static_cast<answer_key*>(nullptr), KEY_MODE_QUESTION, 1)));
static_assert(noexcept(convertFormCoordinatesToRelative(1, 1, static_cast<double*>(nullptr),
                                                        static_cast<double*>(nullptr))));
static_assert(noexcept(getAdjustmentInfo()));
static_assert(noexcept(setAdjustmentInfo(ADJUSTMENT_INFO{})));
static_assert(noexcept(getAdjustmentInfoZembrik()));
static_assert(noexcept(setAdjustmentInfoZembrik(ADJUSTMENT_INFO{})));
static_assert(noexcept(setEngineLogSink(nullptr, nullptr)));
static_assert(noexcept(initialize_cipher_handle()));
static_assert(noexcept(release_cipher_handle()));
static_assert(noexcept(encryptString("", static_cast<char*>(nullptr), 4)));
static_assert(noexcept(decryptString("", static_cast<char*>(nullptr), 4)));
} // namespace

namespace {
// The context is the pointer given to setEngineLogSink, so the vector must live as long as the
// route is set. The line is copied into a string, so it need not outlast the call.
void collectLine(const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); }
} // namespace

TEST_F(EngineExports, MessagesGoWhereTheProgramRoutesThem)
{
    std::vector<std::string> lines;
    setEngineLogSink(collectLine, &lines);
    // This local object hides the fixture's member of the same name, so the text checks below read
    // what was caught from here on.
    QuietStderr quiet;
    initialize_scanner_handle();
    // The route is removed before the handle is released and before lines goes out of scope, so no
    // later message can reach a vector that is gone.
    setEngineLogSink(nullptr, nullptr);
    release_scanner_handle();
    // The settings files and stores are missing: the settings keep their
    // defaults without a word, each store gives one line naming it, and
    // nothing goes to the standard error stream. A missing template file is
    // no fault and says nothing.
    const std::vector<std::string> files{"db/GenericTemplatesData.xml", "db/MasksData.xml", "db/ChangesData.xml"};
    ASSERT_EQ(lines.size(), files.size());
    // rfind with position 0 looks only at the start of the string, so this asks whether the line
    // begins with the file name and a colon. The order of the lines matters too.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(lines[i].rfind(files[i] + ": ", 0), 0u) << lines[i];
    EXPECT_EQ(quiet.text(), "");

    // Routed back, the lines reach the standard error stream again.
    initialize_scanner_handle();
    // The second engine meets the same missing stores. With the sink set to null, its lines are
    // caught by quiet, which was empty a moment ago.
    EXPECT_NE(quiet.text().find("db/GenericTemplatesData.xml"), std::string::npos);
}
