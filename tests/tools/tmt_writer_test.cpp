// The template file as the sheet generator writes it and the engine reads it.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "analysis/answer_keys.h"
#include "common/atomic_file.h"
#include "sheetgen/strip_forms.h"
#include "sheetgen/tmt_writer.h"
#include "support/temp_dir.h"

using namespace zembrik::sheetgen;

namespace {

// Builds the value from its bytes, lowest first, so the result doesn't depend on the host's byte
// order. The shifts are done unsigned because a top byte of 0x80 or more would not fit a signed
// int: FE FF FF FF comes back as -2.
std::int32_t i32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// Runs from byte 7 down to byte 0, so p[7], the sign and high exponent bits, ends up at the top of
// u. memcpy then takes over the bit pattern without a pointer cast that would break aliasing
// rules.
double f64(const std::uint8_t* p)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// The engine's own reader, on the bytes written to a template file.
struct EngineRead {
    zembrik::test::TempWorkDir dir;
    zembrik::engine::AnswerKeyDB layouts;
    zembrik::engine::FileResult result;

    // The loader is handed the directory and not the file, so the name templeyt.tmt here has to be
    // the one the engine looks for itself.
    explicit EngineRead(const std::vector<std::uint8_t>& bytes)
    {
        writeBinaryFile(dir.path() / "templeyt.tmt", bytes);
        result = layouts.loadTemplateFile(dir.path().string());
    }
};

// Walks the engine's linked lists and the written vectors in step. The ASSERT lines on counts and
// pointers come before the dereferences they guard. They leave this helper, not the calling test.
// Plain values use EXPECT, so one wrong field doesn't hide the next.
void expectSameLayouts(const zembrik::engine::AnswerKeyDB& read, const std::vector<Layout>& written)
{
    ASSERT_EQ(read.count, static_cast<int>(written.size()));
    const answer_key* k = read.first;
    for (const Layout& l : written) {
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->keyNumber, l.keyNumber);
        EXPECT_EQ(k->questionCount, l.questionCount);
        EXPECT_EQ(k->numberCount, l.numberCount);
        EXPECT_EQ(k->markCount, l.markCount);
        EXPECT_EQ(k->columnCount, l.columnCount);
        EXPECT_EQ(k->rowCount, l.rowCount);
        ASSERT_EQ(k->itemCount, static_cast<int>(l.items.size()));
        const answer_key_item* item = k->firstItem;
        for (const Item& x : l.items) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->number, x.number);
            EXPECT_EQ(item->mode, x.mode);
            EXPECT_EQ(item->attachedMode, x.attachedMode);
            EXPECT_EQ(item->attachedItem, x.attachedItem);
            ASSERT_EQ(item->choiceCount, static_cast<int>(x.choices.size()));
            const answer_key_choice* c = item->firstChoice;
            for (const Choice& d : x.choices) {
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->itemNumber, d.itemNumber);
                EXPECT_EQ(c->gridX, d.gridX);
                EXPECT_EQ(c->gridY, d.gridY);
                EXPECT_EQ(c->type, d.type);
                EXPECT_EQ(c->mode, d.mode);
                EXPECT_EQ(c->attachedMode, d.attachedMode);
                EXPECT_EQ(c->attachedItem, d.attachedItem);
                EXPECT_EQ(c->centreX, d.centreX);
                EXPECT_EQ(c->centreY, d.centreY);
                EXPECT_EQ(c->width, d.width);
                EXPECT_EQ(c->height, d.height);
                EXPECT_EQ(c->valueCode, d.valueCode);
                // A label "2x" reads back as "2". An empty label stays valid here, since substr at
                // position 0 of an empty string gives an empty string.
                EXPECT_EQ(std::string(c->label), d.label.substr(0, 1));
                c = c->next;
            }
            item = item->next;
        }
        k = k->next;
    }
}

} // namespace

TEST(TmtWriter, PlacesEveryFieldAtItsOffset)
{
    Layout l;
    l.keyNumber = 70;
    l.questionCount = -2; // negative numbers are two's complement
    l.numberCount = 4;
    l.markCount = 18;
    l.columnCount = 43;
    l.rowCount = 63;
    l.labelCount = 3;
    l.cropCount = 5;
    Item item;
    // Four different bytes, so a wrong byte order shows up at once: little-endian gives 4, 3, 2,
    // 1.
    item.number = 0x01020304;
    item.mode = 11;
    item.attachedMode = 1;
    item.attachedItem = 9;
    Choice c;
    c.itemNumber = 7;
    c.gridX = 42;
    c.gridY = 61;
    c.type = 18;
    c.mode = 11;
    c.attachedMode = 1;
    c.attachedItem = 9;
    c.centreX = 0.25;
    c.centreY = -1.5;
    c.width = 0.125;
    c.height = 2.0;
    c.valueCode = 200;
    c.label = "2x"; // only the first byte is stored
    item.choices = {c};
    l.items = {item};

    const std::vector<std::uint8_t> b = encodeTemplateFile({l});
    ASSERT_EQ(b.size(), 68u + 32u + 72u);
    // Ten 32-bit words. The seventh, 1, is not set through a number above but agrees with the
    // single item, and the eighth is expected to be zero.
    const std::vector<std::uint8_t> head{70, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 18, 0, 0, 0, 43, 0, 0, 0,
                                         63, 0, 0, 0, 1,    0,    0,    0,    0, 0, 0, 0, 3,  0, 0, 0, 5,  0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 40), head);
    for (std::size_t i = 40; i < 68; ++i) EXPECT_EQ(b[i], 0) << "layout padding at " << i;
    const std::uint8_t* ir = b.data() + 68;
    EXPECT_EQ(std::vector<std::uint8_t>(ir, ir + 4), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(i32(ir + 4), 11);
    EXPECT_EQ(i32(ir + 8), 1);
    EXPECT_EQ(i32(ir + 12), 1);
    EXPECT_EQ(i32(ir + 16), 9);
    // The choice follows the 68-byte layout record and the 32-byte item record: 68 + 32 = 100.
    const std::uint8_t* cr = b.data() + 100;
    EXPECT_EQ(i32(cr), 7);
    EXPECT_EQ(i32(cr + 4), 42);
    EXPECT_EQ(i32(cr + 8), 61);
    // Type, mode and attachedMode take one byte each. The zero at 15 brings the next integer to
    // offset 16, and the zero word at 20 brings the doubles to 24, a multiple of 8.
    EXPECT_EQ(cr[12], 18);
    EXPECT_EQ(cr[13], 11);
    EXPECT_EQ(cr[14], 1);
    EXPECT_EQ(cr[15], 0);
    EXPECT_EQ(i32(cr + 16), 9);
    EXPECT_EQ(i32(cr + 20), 0);
    // 0.25 = 0x3FD0000000000000, little-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(cr + 24, cr + 32), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xD0, 0x3F}));
    EXPECT_EQ(f64(cr + 32), -1.5);
    EXPECT_EQ(f64(cr + 40), 0.125);
    EXPECT_EQ(f64(cr + 48), 2.0);
    // 200 is above 127, so this also shows that the byte is read as unsigned.
    EXPECT_EQ(cr[56], 200);
    EXPECT_EQ(cr[57], '2');
    for (std::size_t i = 58; i < 72; ++i) EXPECT_EQ(cr[i], 0) << "choice padding at " << i;
}

TEST(TmtWriter, RejectsValuesThatDoNotFitTheirByte)
{
    // The nearest values on either side of 0 to 255. A plain narrowing cast would quietly store
    // them as 255 and 0.
    for (int bad : {-1, 256}) {
        Layout l;
        Item item;
        Choice c;
        c.valueCode = bad;
        item.choices = {c};
        l.items = {item};
        EXPECT_THROW(encodeTemplateFile({l}), std::runtime_error) << bad;
    }
}

TEST(TmtWriter, TemplateFileReadsBackWhole)
{
    const std::vector<Layout> layouts = templateLayouts();
    const std::vector<std::uint8_t> bytes = encodeTemplateFile(layouts);

    std::size_t expected = 0;
    for (const Layout& l : layouts) {
        expected += kLayoutRecordSize + l.items.size() * kItemRecordSize;
        expected += static_cast<std::size_t>(l.choiceCount()) * kChoiceRecordSize;
    }
    EXPECT_EQ(bytes.size(), expected);
    // Base layout 70: 63 items, 2709 choices; the school models; camera layout 66: 33 items, 100
    // choices; then the cards.
    const std::size_t models = stripForms().size();
    // Layout 0 is the base and the strip forms follow it, so the camera layout sits at 1 + models.
    // This is an ASSERT because the size below is for exactly these two: 136 + 3072 + 202248 =
    // 205456 bytes.
    ASSERT_EQ(layouts[1 + models].keyNumber, 66);
    EXPECT_EQ(encodeTemplateFile({layouts[0], layouts[1 + models]}).size(),
              2 * 68u + (63 + 33) * 32u + (2709 + 100) * 72u);

    const EngineRead back(bytes);
    // Stops before the list is followed if the load failed. The count check further down likewise
    // makes sure first->next exists.
    ASSERT_TRUE(back.result) << back.result.describe();
    ASSERT_EQ(back.layouts.count, static_cast<int>(layouts.size()));
    ASSERT_GT(back.layouts.count, 2);
    EXPECT_EQ(back.layouts.first->keyNumber, 70);
    EXPECT_EQ(back.layouts.first->next->keyNumber, 68);
    expectSameLayouts(back.layouts, layouts);
}

TEST(TmtWriter, WritesTheFileWholeThroughTheAtomicWriter)
{
    zembrik::test::TempWorkDir dir;
    // A leftover of a fixed temporary name must not stand in the way.
    std::filesystem::create_directory(dir.path() / "templeyt.tmt.tmp");
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    writeBinaryFile(dir.path() / "templeyt.tmt", bytes);
    std::ifstream f(dir.path() / "templeyt.tmt", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(zembrik::IsOurTemporaryName(entry.path().filename().string())) << entry.path();
    // The parent folder doesn't exist, so the write has to throw. ADD_FAILURE records a failure
    // without throwing, so the handler below can't mistake it for the expected error.
    try {
        writeBinaryFile(dir.path() / "missing" / "templeyt.tmt", bytes);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // The reason comes with the path.
        EXPECT_NE(std::string(e.what()).find("missing/templeyt.tmt: "), std::string::npos) << e.what();
    }
}
