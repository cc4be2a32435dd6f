/*
 * Checks the layouts held by AnswerKeyDB and the lookups that place a mark on them. A layout is an
 * answer_key with linked lists of items, labels and crops; each item has a list of choices, and a
 * choice has a grid cell, a centre and a size. The tests build layouts with addItem and addChoice,
 * then search and edit the lists, snap a blob to the nearest cell and match it against the choice
 * there. ChoiceCellIndex has to give the same answers as walking the lists.
 */
#include "analysis/answer_keys.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zembrik::engine;

namespace {

// Appends a choice to the item's list. The item's number is copied into the choice, so it has to
// be set first. The label goes in by strcpy and must fit the 8-byte field with its terminator, so
// it has at most 7 bytes.
answer_key_choice* addChoice(answer_key_item* item, int x, int y, int type, double cx, double cy, double w, double h,
                             const char* label = "")
{
    answer_key_choice* c = AnswerKeyDB::newChoice();
    c->itemNumber = item->number;
    c->gridX = x;
    c->gridY = y;
    c->type = type;
    c->centreX = cx;
    c->centreY = cy;
    c->width = w;
    c->height = h;
    std::strcpy(c->label, label);
    AnswerKeyDB::appendChoice(item, c);
    return c;
}

// Appends an item without choices to the layout. The mode is passed as a plain number and cast;
// findItem and choiceExtent tell items apart by it.
answer_key_item* addItem(answer_key* key, int number, int mode)
{
    answer_key_item* item = AnswerKeyDB::newItem();
    item->number = number;
    item->mode = static_cast<ANSWER_KEY_MODE>(mode);
    AnswerKeyDB::appendItem(key, item);
    return item;
}

} // namespace

TEST(AnswerKeys, LookupsReturnTheFirstMatchInListOrder)
{
    AnswerKeyDB db;
    answer_key* k1 = db.createRecord();
    k1->keyNumber = 68;
    db.add(k1);
    answer_key* k2 = db.createRecord();
    k2->keyNumber = 68;
    db.add(k2);
    EXPECT_EQ(db.findKey(68), k1);
    EXPECT_EQ(db.findKey(69), nullptr);

    answer_key_item* q1 = addItem(k1, 1, 1);
    answer_key_item* q2 = addItem(k1, 2, 1);
    answer_key_choice* shared1 = addChoice(q1, 3, 4, 3, 0, 0, 0, 0);
    answer_key_choice* shared2 = addChoice(q2, 3, 4, 3, 0, 0, 0, 0);
    // Items 1 and 2 both have a choice at cell (3, 4): a search of the layout stops at the first
    // item, while a search within q2 gives its own.
    EXPECT_EQ(AnswerKeyDB::findChoiceAtCell(k1, 3, 4), shared1);
    EXPECT_EQ(AnswerKeyDB::findItemAtCell(k1, 3, 4), q1);
    EXPECT_EQ(AnswerKeyDB::findChoiceInItem(q2, 3, 4), shared2);
    EXPECT_EQ(AnswerKeyDB::findChoiceInItem(nullptr, 3, 4), nullptr);
    // The arguments are the mode, then the number.
    EXPECT_EQ(AnswerKeyDB::findItem(k1, 1, 2), q2);
    EXPECT_EQ(AnswerKeyDB::findItem(k1, 2, 2), nullptr);

    template_label_info* l = AnswerKeyDB::newLabel();
    l->type = LABEL_TYPE_STUDENT_NAME;
    AnswerKeyDB::appendLabel(k1, l);
    crop_info* c = AnswerKeyDB::newCrop();
    c->qid = 12;
    AnswerKeyDB::appendCrop(k1, c);
    EXPECT_EQ(AnswerKeyDB::findLabel(k1, LABEL_TYPE_STUDENT_NAME), l);
    EXPECT_EQ(AnswerKeyDB::findLabel(k1, LABEL_TYPE_QRCODE_1), nullptr);
    EXPECT_EQ(AnswerKeyDB::findCrop(k1, 12), c);
    EXPECT_EQ(k1->labelCount, 1);
    EXPECT_EQ(k1->cropCount, 1);
    EXPECT_EQ(k1->itemCount, 2);
}

TEST(AnswerKeys, ChoiceEditsKeepLinksAndCounts)
{
    AnswerKeyDB db;
    answer_key* k = db.createRecord();
    db.add(k);
    answer_key_item* item = addItem(k, 1, 1);
    answer_key_choice* a = addChoice(item, 1, 1, 3, 0, 0, 0, 0);
    answer_key_choice* b = addChoice(item, 2, 1, 3, 0, 0, 0, 0);
    answer_key_choice* c = addChoice(item, 3, 1, 3, 0, 0, 0, 0);

    // Removes from the middle, then the head, then the last one left, since each case mends
    // different links.
    AnswerKeyDB::removeChoice(item, b);
    EXPECT_EQ(item->choiceCount, 2);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    AnswerKeyDB::removeChoice(item, a);
    EXPECT_EQ(item->firstChoice, c);
    EXPECT_EQ(c->prev, nullptr);
    AnswerKeyDB::removeSingleChoice(item);
    EXPECT_EQ(item->choiceCount, 0);
    EXPECT_EQ(item->firstChoice, nullptr);
    EXPECT_EQ(item->lastChoice, nullptr);
}

TEST(AnswerKeys, CopyChoiceCopiesValuesNotLinks)
{
    answer_key_choice src{};
    src.itemNumber = 4;
    src.type = 14;
    src.centreX = 0.5;
    src.valueCode = 53;
    // Three bytes: the two of the UTF-8 letter and the terminator.
    std::memcpy(src.label, "\xC5\x9E", 3);
    answer_key_choice other{};
    src.next = &other;
    answer_key_choice dst{};
    EXPECT_EQ(AnswerKeyDB::copyChoice(&dst, &src), &dst);
    EXPECT_EQ(dst.itemNumber, 4);
    EXPECT_EQ(dst.valueCode, 53);
    EXPECT_DOUBLE_EQ(dst.centreX, 0.5);
    EXPECT_STREQ(dst.label, "\xC5\x9E");
    EXPECT_EQ(dst.next, nullptr);
    EXPECT_EQ(AnswerKeyDB::copyChoice(nullptr, &src), nullptr);

    // A label that fills the field without its terminator is cut to 7 bytes.
    std::memcpy(src.label, "ABCDEFGH", 8);
    AnswerKeyDB::copyChoice(&dst, &src);
    EXPECT_STREQ(dst.label, "ABCDEFG");
}

TEST(AnswerKeys, ChoiceExtentCoversTheRunOfOneMode)
{
    AnswerKeyDB db;
    answer_key* k = db.createRecord();
    db.add(k);
    answer_key_item* n1 = addItem(k, 1, 2);
    addChoice(n1, 1, 1, 5, 0.2, 0.3, 0, 0);
    answer_key_item* n2 = addItem(k, 2, 2);
    addChoice(n2, 1, 1, 5, 0.4, 0.1, 0, 0);
    answer_key_item* q = addItem(k, 1, 1);
    addChoice(q, 1, 1, 3, 0.9, 0.9, 0, 0);
    double minX, minY, maxX, maxY;
    // The run begins at n1, takes in n2 and stops at q, whose mode is 1; its 0.9 would otherwise
    // be the maximum both ways.
    AnswerKeyDB::choiceExtent(n1, minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 0.2);
    EXPECT_DOUBLE_EQ(maxX, 0.4);
    EXPECT_DOUBLE_EQ(minY, 0.1);
    EXPECT_DOUBLE_EQ(maxY, 0.3);
    answer_key_item* empty = addItem(k, 5, 8);
    AnswerKeyDB::choiceExtent(empty, minX, minY, maxX, maxY);
    // Without choices the starting bounds come back, a minimum of 5 and a maximum of -5, so a
    // minimum above the maximum means that nothing was found.
    EXPECT_DOUBLE_EQ(minX, 5.0);
    EXPECT_DOUBLE_EQ(maxY, -5.0);
}

// A 4 x 4 grid with a digit choice at cell (2, 2) and a question choice at cell (3, 3), and a blob
// to move over it. Cells count from 1 but the arrays from 0, so columns[1] is the centre of column
// 2.
class GridMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        key = db.createRecord();
        db.add(key);
        key->columnCount = 4;
        key->rowCount = 4;
        for (int i = 0; i < 4; ++i) {
            columns[i] = 0.1 + 0.2 * i; // spacing 0.2
            rows[i] = 0.1 + 0.2 * i;
        }
        answer_key_item* digit = addItem(key, 1, 2);
        addChoice(digit, 2, 2, 5, columns[1], rows[1], 0.05, 0.05, "1");
        answer_key_item* question = addItem(key, 1, 1);
        addChoice(question, 3, 3, 3, columns[2], rows[2], 0.05, 0.05, "A");
        // Frame of 200 x 200 pixels: a blob's distances place it.
        blob = pix_track{};
        blob.width = blob.height = 8;
    }
    // Puts the blob at the given fractions of the frame. Opposite distances add up to 200, so fx =
    // 0.3 gives 60 on the left and 140 on the right.
    void placeBlob(double fx, double fy)
    {
        blob.distLeft = 200 * fx;
        blob.distRight = 200 - blob.distLeft;
        blob.distTop = 200 * fy;
        blob.distBottom = 200 - blob.distTop;
    }
    void TearDown() override
    {
        // The matcher leaves a heap-allocated choice on the blob, which is freed here. A test that
        // points blob.choice at a local object must reset it to null before it ends.
        delete blob.choice;
        blob.choice = nullptr;
    }

    AnswerKeyDB db;
    answer_key* key = nullptr;
    double columns[4];
    double rows[4];
    pix_track blob{};
};

TEST_F(GridMatch, NearestCellTieGoesToTheLowerColumnAndTheLimitIsStrict)
{
    answer_key_choice own{};
    blob.choice = &own;
    int c = -1, r = -1;
    own.centreX = 0.2; // halfway between columns 1 and 2
    own.centreY = rows[0];
    // The centre is 0.1 from both columns, but the limit is 0.49 x 0.2 = 0.098.
    EXPECT_FALSE(AnswerKeyDB::nearestGridCell(key, &blob, c, r, columns, rows));
    own.centreX = columns[1] + 0.098; // within 0.49 of the spacing
    EXPECT_TRUE(AnswerKeyDB::nearestGridCell(key, &blob, c, r, columns, rows));
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    // Uneven columns: a tie between columns 2 and 3 within the limit goes to 2.
    double uneven[4] = {0.0, 1.0, 1.5, 2.0};
    own.centreX = 1.25;
    own.centreY = 0.0;
    EXPECT_TRUE(AnswerKeyDB::nearestGridCell(key, &blob, c, r, uneven, uneven));
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    own.centreX = 0.49; // exactly 0.49 x spacing from column 1
    EXPECT_FALSE(AnswerKeyDB::nearestGridCell(key, &blob, c, r, uneven, uneven));
    // A failed search sets both to 0, even the row, whose centre was met exactly.
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    blob.choice = nullptr;
    EXPECT_FALSE(AnswerKeyDB::nearestGridCell(key, &blob, c, r, columns, rows));
}

TEST_F(GridMatch, NumberMarkAcceptedRejectedOrIgnored)
{
    int rejected = -1;
    // Box of the digit cell: 200 x 0.05 = 10 pixels each way; 8 x 8 blob.
    blob.pixelCount = 60; // density 60 / 81
    placeBlob(columns[1], rows[1]);
    // The density is taken over (10 - 1) x (10 - 1) = 81 pixels, so it is about 0.74. The result
    // is the type of the choice at the cell.
    EXPECT_EQ(db.matchNumberMark(&blob, key, rejected, columns, rows), 5);
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(blob.choice->gridX, 2);
    EXPECT_STREQ(blob.choice->label, "1");

    // A question cell is not the matcher's business: 0, not rejected.
    placeBlob(columns[2], rows[2]);
    EXPECT_EQ(db.matchNumberMark(&blob, key, rejected, columns, rows), 0);
    EXPECT_EQ(rejected, 0);

    // An empty cell of the grid: rejected.
    placeBlob(columns[0], rows[3]);
    EXPECT_EQ(db.matchNumberMark(&blob, key, rejected, columns, rows), 0);
    EXPECT_EQ(rejected, 1);

    // Density exactly at the lower limit is rejected.
    placeBlob(columns[1], rows[1]);
    blob.pixelCount = 60;
    // Worked out from the blob's distances instead of written as 10, since the limit has to equal
    // the computed density to the last bit.
    const double boxW = (blob.distLeft + blob.distRight) * 0.05;
    const double boxH = (blob.distTop + blob.distBottom) * 0.05;
    MarkLimits atTheLimit = db.markLimits();
    atTheLimit.densityMin = 60 / ((boxW - 1) * (boxH - 1));
    db.setMarkLimits(atTheLimit);
    EXPECT_EQ(db.matchNumberMark(&blob, key, rejected, columns, rows), 0);
    EXPECT_EQ(rejected, 1);
    // Without the usual limits back, the next blob would fail on its density and not on its shape.
    db.setMarkLimits(kMarkLimits);

    // Long and large: too elongated.
    blob.pixelCount = 60;
    blob.width = 20;
    blob.height = 4;
    EXPECT_EQ(db.matchNumberMark(&blob, key, rejected, columns, rows), 0);
    EXPECT_EQ(rejected, 1);
}

TEST(AnswerKeys, CellIndexGivesWhatTheWalkGives)
{
    AnswerKeyDB db;
    answer_key* key = db.createRecord();
    db.add(key);
    answer_key* other = db.createRecord();
    db.add(other);
    answer_key_item* a = addItem(key, 1, 1);
    answer_key_item* b = addItem(key, 2, 1);
    // Two items share a cell, one item holds a cell twice, and cells lie at
    // zero and below.
    addChoice(a, 3, 4, 3, 0, 0, 0, 0);
    addChoice(a, 0, -2, 3, 0, 0, 0, 0);
    addChoice(b, 3, 4, 5, 0, 0, 0, 0);
    addChoice(b, 7, 1, 5, 0, 0, 0, 0);
    addChoice(b, 7, 1, 7, 0, 0, 0, 0);
    answer_key_choice* elsewhere = addChoice(addItem(other, 1, 1), 5, 5, 3, 0, 0, 0, 0);

    ChoiceCellIndex index;
    index.build(key);
    // The occupied cells span columns 0 to 7 and rows -2 to 4. The range goes past them on all
    // four sides, so that cells outside that box are looked up as well as empty ones within it.
    for (int y = -4; y <= 6; ++y)
        for (int x = -2; x <= 9; ++x) EXPECT_EQ(index.find(key, x, y), AnswerKeyDB::findChoiceAtCell(key, x, y));
    // Another layout, or none, is walked as before.
    EXPECT_EQ(index.find(other, 5, 5), elsewhere);
    EXPECT_EQ(index.find(nullptr, 3, 4), nullptr);

    // Once cleared, a choice added to the layout is found by the walk.
    index.clear();
    answer_key_choice* added = addChoice(a, 20, 20, 3, 0, 0, 0, 0);
    EXPECT_EQ(index.find(key, 20, 20), added);

    // A layout without choices has none anywhere.
    answer_key* empty = db.createRecord();
    db.add(empty);
    index.build(empty);
    EXPECT_EQ(index.find(empty, 0, 0), nullptr);
}

TEST(AnswerKeys, CellIndexOfAWidelySpreadLayoutWalksIt)
{
    AnswerKeyDB db;
    answer_key* key = db.createRecord();
    db.add(key);
    answer_key_item* item = addItem(key, 1, 1);
    // The two columns lie 4,000,000,000 apart, more than a 32-bit int holds, and a table over the
    // whole box would need some 1.6 x 10^19 cells.
    answer_key_choice* low = addChoice(item, -2000000000, -2000000000, 3, 0, 0, 0, 0);
    answer_key_choice* high = addChoice(item, 2000000000, 2000000000, 3, 0, 0, 0, 0);
    ChoiceCellIndex index;
    index.build(key);
    EXPECT_EQ(index.find(key, -2000000000, -2000000000), low);
    EXPECT_EQ(index.find(key, 2000000000, 2000000000), high);
    EXPECT_EQ(index.find(key, 0, 0), nullptr);
}
