// The template file read back with a small reader of its own.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sheetgen/tmt_writer.h"
#include "support/temp_dir.h"

using namespace zembrik::sheetgen;

namespace {

struct Cursor {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;

    const std::uint8_t* take(std::size_t n)
    {
        if (at + n > bytes.size()) throw std::out_of_range("record cut short");
        const std::uint8_t* p = bytes.data() + at;
        at += n;
        return p;
    }
};

std::int32_t i32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

double f64(const std::uint8_t* p)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Reads the records back the way the engine's loader walks them.
std::vector<Layout> readBack(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Layout> layouts;
    Cursor cur{bytes};
    while (cur.at < bytes.size()) {
        const std::uint8_t* r = cur.take(kLayoutRecordSize);
        Layout l;
        l.keyNumber = i32(r);
        l.questionCount = i32(r + 4);
        l.numberCount = i32(r + 8);
        l.markCount = i32(r + 12);
        l.columnCount = i32(r + 16);
        l.rowCount = i32(r + 20);
        const int items = i32(r + 24);
        l.labelCount = i32(r + 32);
        l.cropCount = i32(r + 36);
        for (int i = 0; i < items; ++i) {
            const std::uint8_t* ir = cur.take(kItemRecordSize);
            Item item;
            item.number = i32(ir);
            item.mode = i32(ir + 4);
            const int choices = i32(ir + 8);
            item.attachedMode = i32(ir + 12);
            item.attachedItem = i32(ir + 16);
            for (int c = 0; c < choices; ++c) {
                const std::uint8_t* cr = cur.take(kChoiceRecordSize);
                Choice ch;
                ch.itemNumber = i32(cr);
                ch.gridX = i32(cr + 4);
                ch.gridY = i32(cr + 8);
                ch.type = cr[12];
                ch.mode = cr[13];
                ch.attachedMode = cr[14];
                ch.attachedItem = i32(cr + 16);
                ch.centreX = f64(cr + 24);
                ch.centreY = f64(cr + 32);
                ch.width = f64(cr + 40);
                ch.height = f64(cr + 48);
                ch.valueCode = cr[56];
                if (cr[57] != 0) ch.label = std::string(1, char(cr[57]));
                item.choices.push_back(ch);
            }
            l.items.push_back(item);
        }
        layouts.push_back(l);
    }
    return layouts;
}

void expectSameLayouts(const std::vector<Layout>& a, const std::vector<Layout>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].keyNumber, b[i].keyNumber);
        EXPECT_EQ(a[i].questionCount, b[i].questionCount);
        EXPECT_EQ(a[i].numberCount, b[i].numberCount);
        EXPECT_EQ(a[i].markCount, b[i].markCount);
        EXPECT_EQ(a[i].columnCount, b[i].columnCount);
        EXPECT_EQ(a[i].rowCount, b[i].rowCount);
        ASSERT_EQ(a[i].items.size(), b[i].items.size());
        for (std::size_t j = 0; j < a[i].items.size(); ++j) {
            const Item& x = a[i].items[j];
            const Item& y = b[i].items[j];
            EXPECT_EQ(x.number, y.number);
            EXPECT_EQ(x.mode, y.mode);
            ASSERT_EQ(x.choices.size(), y.choices.size());
            for (std::size_t k = 0; k < x.choices.size(); ++k) {
                const Choice& c = x.choices[k];
                const Choice& d = y.choices[k];
                EXPECT_EQ(c.itemNumber, d.itemNumber);
                EXPECT_EQ(c.gridX, d.gridX);
                EXPECT_EQ(c.gridY, d.gridY);
                EXPECT_EQ(c.type, d.type);
                EXPECT_EQ(c.mode, d.mode);
                EXPECT_EQ(c.centreX, d.centreX);
                EXPECT_EQ(c.centreY, d.centreY);
                EXPECT_EQ(c.width, d.width);
                EXPECT_EQ(c.height, d.height);
                EXPECT_EQ(c.valueCode, d.valueCode);
                EXPECT_EQ(c.label, d.label);
            }
        }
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
    const std::uint8_t* cr = b.data() + 100;
    EXPECT_EQ(i32(cr), 7);
    EXPECT_EQ(i32(cr + 4), 42);
    EXPECT_EQ(i32(cr + 8), 61);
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
    EXPECT_EQ(cr[56], 200);
    EXPECT_EQ(cr[57], '2');
    for (std::size_t i = 58; i < 72; ++i) EXPECT_EQ(cr[i], 0) << "choice padding at " << i;
}

TEST(TmtWriter, RejectsValuesThatDoNotFitTheirByte)
{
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
    // Base layout 70: 63 items, 2709 choices; camera layout 66: 33 items, 100 choices; then the cards.
    EXPECT_EQ(encodeTemplateFile({layouts[0], layouts[1]}).size(), 2 * 68u + (63 + 33) * 32u + (2709 + 100) * 72u);

    const std::vector<Layout> back = readBack(bytes);
    ASSERT_EQ(back.size(), layouts.size());
    ASSERT_GT(back.size(), 2u);
    EXPECT_EQ(back[0].keyNumber, 70);
    EXPECT_EQ(back[1].keyNumber, 66);
    expectSameLayouts(back, layouts);
}

TEST(TmtWriter, WritesTheFileThroughATemporaryName)
{
    zembrik::test::TempWorkDir dir;
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    writeBinaryFile(dir.path() / "templeyt.tmt", bytes);
    std::ifstream f(dir.path() / "templeyt.tmt", std::ios::binary);
    const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "templeyt.tmt.tmp"));
    EXPECT_THROW(writeBinaryFile(dir.path() / "missing" / "templeyt.tmt", bytes), std::runtime_error);
}
