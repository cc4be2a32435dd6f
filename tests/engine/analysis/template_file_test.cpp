/*
 * Writes small binary template files, loads them into an AnswerKeyDB and compares the linked lists
 * with what was written. sampleLayout supplies a known layout, TmtBytes turns layouts into bytes
 * under "templates", and loadTemplateFile reads them back; keyNumbers then flattens the key list
 * so its order can be compared at once. The tests cover whole files, items of unknown modes, and
 * files with a fault partway, where the layouts completed before the fault must survive. The cut
 * points in the malformed cases are built from record sizes, so a change of format has to be
 * carried into them.
 */
#include "analysis/answer_keys.h"
#include "engine/support/captured_log.h"
#include "engine/support/tmt_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zembrik::engine;
using zembrik::test::TempWorkDir;
using zembrik::test::TmtBytes;
using zembrik::test::TmtChoice;
using zembrik::test::TmtItem;
using zembrik::test::TmtLayout;

namespace {

// Item 7 has two choices and item 8 has none, so one layout covers both shapes. The item and
// choice counts are left alone here; a case that needs a count at odds with the records overrides
// it on the returned copy.
TmtLayout sampleLayout(int keyNumber)
{
    TmtLayout l;
    l.keyNumber = keyNumber;
    l.questionCount = 1;
    l.numberCount = 2;
    l.markCount = 3;
    l.columnCount = 30;
    l.rowCount = 40;
    l.labelCount = 2;
    l.cropCount = 5;
    TmtItem item;
    item.number = 7;
    item.mode = 1;
    item.attachedMode = 12;
    item.attachedItem = 3;
    TmtChoice a;
    a.itemNumber = 7;
    a.gridX = 4;
    a.gridY = 9;
    // Read as a signed byte, 200 would come back as -56, so this value tells the two ways of
    // widening apart.
    a.type = 200; // one-byte fields widen without sign
    a.mode = 1;
    a.attachedMode = 12;
    a.attachedItem = 3;
    a.centreX = 0.25;
    a.centreY = 0.75;
    a.width = 0.01;
    a.height = 0.02;
    a.valueCode = 250;
    a.label = 'B';
    TmtChoice b = a;
    b.gridX = 5;
    // A zero label has to load as an empty string, while 'B' loads as "B".
    b.label = 0;
    item.choices = {a, b};
    l.items = {item, TmtItem{}};
    l.items[1].number = 8;
    return l;
}

// Walks the next links from first and ignores db.count, so the result shows what is really linked.
// An empty list gives an empty vector.
std::vector<int> keyNumbers(const AnswerKeyDB& db)
{
    std::vector<int> out;
    for (const answer_key* k = db.first; k; k = k->next) out.push_back(k->keyNumber);
    return out;
}

} // namespace

TEST(TemplateFile, ReadsLayoutsItemsAndChoicesInFileOrder)
{
    TempWorkDir dir;
    // A layout without items sits between two full ones, so the reader must go from its header
    // straight to the next header.
    TmtLayout empty;
    empty.keyNumber = 58;
    TmtBytes().layout(sampleLayout(68)).layout(empty).layout(sampleLayout(60)).write("templates");

    AnswerKeyDB db;
    db.loadTemplateFile("templates");
    // ASSERT stops the test here on a mismatch; otherwise the pointers followed below could be
    // null.
    ASSERT_EQ(keyNumbers(db), (std::vector<int>{68, 58, 60}));

    const answer_key* k = db.first;
    EXPECT_EQ(k->questionCount, 1);
    EXPECT_EQ(k->numberCount, 2);
    EXPECT_EQ(k->markCount, 3);
    EXPECT_EQ(k->columnCount, 30);
    EXPECT_EQ(k->rowCount, 40);
    EXPECT_EQ(k->itemCount, 2);
    // The file carries label and crop counts but no records: the counts say
    // what the lists hold.
    EXPECT_EQ(k->labelCount, 0);
    EXPECT_EQ(k->cropCount, 0);
    EXPECT_EQ(k->firstLabel, nullptr);
    EXPECT_EQ(k->firstCrop, nullptr);

    const answer_key_item* item = k->firstItem;
    EXPECT_EQ(item->number, 7);
    EXPECT_EQ(item->mode, KEY_MODE_QUESTION);
    EXPECT_EQ(item->attachedMode, 12);
    EXPECT_EQ(item->attachedItem, 3);
    ASSERT_EQ(item->choiceCount, 2);
    const answer_key_choice* c = item->firstChoice;
    EXPECT_EQ(c->gridX, 4);
    EXPECT_EQ(c->gridY, 9);
    EXPECT_EQ(c->type, 200);
    EXPECT_EQ(c->valueCode, 250);
    EXPECT_EQ(c->attachedMode, 12);
    EXPECT_DOUBLE_EQ(c->centreX, 0.25);
    EXPECT_DOUBLE_EQ(c->height, 0.02);
    EXPECT_STREQ(c->label, "B");
    EXPECT_STREQ(c->next->label, "");
    // The back link and the tail pointer are checked as well, since a forward walk alone would not
    // notice either being wrong.
    EXPECT_EQ(c->next->prev, c);
    EXPECT_EQ(item->lastChoice, c->next);
    EXPECT_EQ(item->next->number, 8);
    EXPECT_EQ(item->next->choiceCount, 0);
    EXPECT_EQ(k->next->itemCount, 0);
}

// A failed open and an empty file have different effects: the first must leave the loaded keys in
// place, the second replaces them with nothing.
TEST(TemplateFile, MissingFileKeepsTheListEmptyFileEmptiesIt)
{
    TempWorkDir dir;
    TmtBytes().layout(sampleLayout(68)).write("templates");
    AnswerKeyDB db;
    db.loadTemplateFile("templates");
    ASSERT_EQ(db.count, 1);

    const FileResult missing = db.loadTemplateFile("nowhere");
    EXPECT_FALSE(missing);
    // The caller passes a folder; the result names the file that was looked for inside it.
    EXPECT_EQ(missing.path, "nowhere/templeyt.tmt");
    EXPECT_EQ(db.count, 1);

    // With no layout added, this leaves a file of zero bytes where the earlier one was.
    TmtBytes().write("templates");
    db.loadTemplateFile("templates");
    EXPECT_TRUE(db.isEmpty());
    EXPECT_EQ(db.count, 0);
}

TEST(TemplateFile, DropsItemsOfUnknownModesAndReadsOnInStep)
{
    TempWorkDir dir;
    TmtLayout layout;
    layout.keyNumber = 70;
    // Modes 1 and 16 are kept, -1 and 99 are dropped. A dropped item comes first and another lies
    // between the kept ones, so both the head of the list and the links across a gap are
    // exercised.
    for (int mode : {-1, 1, 99, 16}) {
        TmtItem item;
        item.number = mode;
        item.mode = mode;
        // The dropped item -1 has two choices that must still be read past, while 99 has none. If
        // choices were not consumed, the following item would be read from the middle of a choice.
        item.choices.resize(mode == 99 ? 0 : 2);
        layout.items.push_back(item);
    }
    TmtLayout next;
    next.keyNumber = 66;
    TmtBytes().layout(layout).layout(next).write("templates");

    AnswerKeyDB db;
    db.loadTemplateFile("templates");
    // Key 66 can only appear if the reader is still in step after the dropped items.
    ASSERT_EQ(keyNumbers(db), (std::vector<int>{70, 66}));
    const answer_key* k = db.first;
    ASSERT_EQ(k->itemCount, 2);
    EXPECT_EQ(k->firstItem->mode, KEY_MODE_QUESTION);
    EXPECT_EQ(k->firstItem->choiceCount, 2);
    EXPECT_EQ(k->lastItem->mode, KEY_MODE_QUESTION_AUC);
    EXPECT_EQ(k->firstItem->next, k->lastItem);
    EXPECT_EQ(k->lastItem->prev, k->firstItem);
}

// One damaged file and the key numbers that must remain after loading it.
struct MalformedTmt {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::vector<int> expectedKeys;
};

class TemplateFileMalformed : public ::testing::TestWithParam<MalformedTmt> {};

TEST_P(TemplateFileMalformed, KeepsTheWholeLayoutsBeforeTheFault)
{
    TempWorkDir dir;
    zembrik::test::CapturedLog log;
    TmtBytes bytes;
    bytes.raw(GetParam().bytes).write("templates");
    AnswerKeyDB db;
    db.loadTemplateFile("templates");
    EXPECT_EQ(keyNumbers(db), GetParam().expectedKeys);
    // Recounts items and choices by walking the lists. A layout abandoned halfway must not leave a
    // stored count that disagrees with its links.
    for (const answer_key* k = db.first; k; k = k->next) {
        int items = 0;
        for (const answer_key_item* i = k->firstItem; i; i = i->next) {
            int choices = 0;
            for (const answer_key_choice* c = i->firstChoice; c; c = c->next) ++choices;
            EXPECT_EQ(choices, i->choiceCount);
            ++items;
        }
        EXPECT_EQ(items, k->itemCount);
    }
}

namespace {

std::vector<std::uint8_t> bytesOf(const TmtBytes& b) { return b.bytes(); }

std::vector<MalformedTmt> malformedCases()
{
    const TmtLayout good = sampleLayout(68);
    // The size of one intact layout, used as the base for cut offsets that fall inside the second
    // layout.
    const size_t goodSize = TmtBytes().layout(good).bytes().size();

    TmtLayout hugeItems = sampleLayout(60);
    hugeItems.itemCount = 0x7fffffff;
    TmtLayout negativeItems = sampleLayout(60);
    negativeItems.itemCount = -1 - 0x7ffffff;
    TmtLayout hugeChoices = sampleLayout(60);
    hugeChoices.items[0].choiceCount = 50000000;
    TmtLayout negativeChoices = sampleLayout(60);
    negativeChoices.items[0].choiceCount = -5;
    TmtLayout moreItemsThanWritten = sampleLayout(60);
    // Only two items are written, so the reader reaches the end of the file when it looks for the
    // third.
    moreItemsThanWritten.itemCount = 3;
    TmtLayout tooManyColumns = sampleLayout(60);
    // One past the accepted width: 101 columns are refused, while the full grid of 100 by 100
    // below must load.
    tooManyColumns.columnCount = 101;
    TmtLayout hugeColumns = sampleLayout(60);
    hugeColumns.columnCount = 100000;
    TmtLayout negativeRows = sampleLayout(60);
    negativeRows.rowCount = -5;
    TmtLayout fullGrid = sampleLayout(60);
    fullGrid.columnCount = 100;
    fullGrid.rowCount = 100;

    // A layout header takes 68 bytes and an item 32, with the choices after it. So 67 stray bytes
    // are one short of a header, +68+10 ends inside the first item, and +68+32+40 ends inside its
    // first choice. Each case but two starts with the good layout 68 and loses what follows; the
    // garbage case keeps no key and the full grid keeps both.
    return {
        {"ShortOfOneLayoutRecord", bytesOf(TmtBytes().layout(good).raw(std::vector<std::uint8_t>(67, 1))), {68}},
        {"CutInsideAChoice",
         bytesOf(TmtBytes().layout(good).layout(sampleLayout(60)).truncate(goodSize + 68 + 32 + 40)),
         {68}},
        {"CutInsideAnItem",
         bytesOf(TmtBytes().layout(good).layout(sampleLayout(60)).truncate(goodSize + 68 + 10)),
         {68}},
        {"ItemCountBeyondTheFile", bytesOf(TmtBytes().layout(good).layout(hugeItems)), {68}},
        {"NegativeItemCount", bytesOf(TmtBytes().layout(good).layout(negativeItems)), {68}},
        {"ChoiceCountBeyondTheFile", bytesOf(TmtBytes().layout(good).layout(hugeChoices)), {68}},
        {"NegativeChoiceCount", bytesOf(TmtBytes().layout(good).layout(negativeChoices)), {68}},
        {"MoreItemsPromisedThanWritten", bytesOf(TmtBytes().layout(good).layout(moreItemsThanWritten)), {68}},
        {"OnlyGarbageShorterThanARecord", std::vector<std::uint8_t>(20, 0xff), {}},
        {"MoreColumnsThanTheTablesHold", bytesOf(TmtBytes().layout(good).layout(tooManyColumns)), {68}},
        {"HugeColumnCount", bytesOf(TmtBytes().layout(good).layout(hugeColumns)), {68}},
        {"NegativeRowCount", bytesOf(TmtBytes().layout(good).layout(negativeRows)), {68}},
        {"FullHundredByHundredGrid", bytesOf(TmtBytes().layout(good).layout(fullGrid)), {68, 60}},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, TemplateFileMalformed, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return info.param.name; });

// Dropped items here carry real choices and stand both before and between the kept ones. Besides
// the lists, the test checks that each drop is logged with its file and mode.
TEST(TemplateFile, ItemsOfUnknownModesAreLeftOutWithTheirChoices)
{
    TempWorkDir dir;
    TmtLayout l = sampleLayout(68);
    // Copying item 7 brings its two choices along, so the skipped records hold real data rather
    // than defaults.
    TmtItem bad = l.items[0];
    bad.number = 40;
    TmtItem huge = bad;
    huge.number = 41;
    huge.mode = 1000;
    bad.mode = -1;
    l.items = {bad, l.items[0], huge, l.items[1]};
    TmtBytes().layout(l).layout(sampleLayout(60)).write("templates");
    zembrik::test::CapturedLog log;
    AnswerKeyDB db;
    // Unknown modes are not a failure: the load still reports success, unlike a refused layout.
    EXPECT_TRUE(db.loadTemplateFile("templates"));
    ASSERT_EQ(keyNumbers(db), (std::vector<int>{68, 60}));
    const answer_key* k = db.first;
    ASSERT_EQ(k->itemCount, 2);
    EXPECT_EQ(k->firstItem->number, 7);
    EXPECT_EQ(k->firstItem->choiceCount, 2);
    EXPECT_EQ(k->lastItem->number, 8);
    EXPECT_EQ(AnswerKeyDB::findItem(k, -1, 40), nullptr);
    EXPECT_TRUE(log.has({"templeyt.tmt", "mode -1"}));
    EXPECT_TRUE(log.has({"templeyt.tmt", "mode 1000"}));
    // The next layout starts where the skipped choices end.
    EXPECT_EQ(db.last->itemCount, 2);
    EXPECT_EQ(db.last->firstItem->firstChoice->gridX, 4);
}

// A refused layout makes the load fail with the file path and the offending number in the message,
// yet key 68, read before it, stays in the list.
TEST(TemplateFile, ARefusedLayoutIsReportedWithItsPlace)
{
    TempWorkDir dir;
    TmtLayout wide = sampleLayout(60);
    wide.columnCount = 100000;
    TmtBytes().layout(sampleLayout(68)).layout(wide).write("templates");
    zembrik::test::CapturedLog log;
    AnswerKeyDB db;
    const FileResult r = db.loadTemplateFile("templates");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.path, "templates/templeyt.tmt");
    EXPECT_NE(r.message.find("100000 columns"), std::string::npos) << r.message;
    EXPECT_EQ(db.count, 1);
    EXPECT_TRUE(log.has({"templates/templeyt.tmt", "100000 columns"}));
}
