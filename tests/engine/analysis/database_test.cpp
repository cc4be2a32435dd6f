/*
 * Exercises a linked list that owns its records: how adding, removing and popping change its
 * links, count and cursor, and which records it frees. The first four tests use a small record and
 * a derived list that counts releases, so ownership shows up as a number. The last two use the
 * base list itself, one comparing live allocations around its lifetime, the other linking in a
 * record that the test keeps.
 */
#include "analysis/answer_keys.h"
#include "analysis/database.h"
#include "analysis/tracks.h"
#include "engine/support/allocation_count.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Rec {
    int value;
    Rec* next;
    Rec* prev;
};

// Counts releases so the tests can see what the list frees.
struct CountingDB : zembrik::engine::Database<Rec> {
    int released = 0;
    void releaseRecord(Rec* r) override
    {
        ++released;
        delete r;
    }
    // Clearing has to happen here: once this destructor has finished, virtual calls no longer
    // reach the counting releaseRecord.
    ~CountingDB() override { clear(); }
    Rec* make(int v)
    {
        Rec* r = createRecord();
        r->value = v;
        add(r);
        return r;
    }
};

TEST(Database, AddLinksRecordsAndMovesCursor)
{
    CountingDB db;
    EXPECT_TRUE(db.isEmpty());
    Rec* a = db.createRecord();
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(db.add(a), 1);
    EXPECT_EQ(db.first, a);
    EXPECT_EQ(db.last, a);
    EXPECT_EQ(db.cursor, a);
    Rec* b = db.make(2);
    EXPECT_EQ(db.count, 2);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(db.cursor, b);
}

TEST(Database, RemoveSetsCursorAsDocumented)
{
    CountingDB db;
    Rec* a = db.make(1);
    Rec* b = db.make(2);
    Rec* c = db.make(3);
    // The result is the count left, 2 of 3, and the cursor steps back to the removed record's
    // predecessor.
    EXPECT_EQ(db.remove(b), 2);
    EXPECT_EQ(db.cursor, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(db.remove(a), 1);
    // The first record has no predecessor, so the cursor becomes null although c is still linked.
    EXPECT_EQ(db.cursor, nullptr);
    EXPECT_EQ(db.first, c);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(db.remove(c), 0);
    EXPECT_TRUE(db.isEmpty());
    EXPECT_EQ(db.released, 3);
}

TEST(Database, PopFrontHandsOverAndEmpties)
{
    CountingDB db;
    Rec* a = db.make(1);
    Rec* b = db.make(2);
    EXPECT_EQ(db.popFront(), a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(db.first, b);
    EXPECT_EQ(db.cursor, b);
    EXPECT_EQ(db.popFront(), b);
    EXPECT_TRUE(db.isEmpty());
    EXPECT_EQ(db.count, 0);
    EXPECT_EQ(db.popFront(), nullptr);
    // Popped records are not released by the list, so the test must delete both itself.
    EXPECT_EQ(db.released, 0);
    delete a;
    delete b;
}

TEST(Database, ClearReleasesEveryRecord)
{
    CountingDB db;
    db.clear();
    EXPECT_EQ(db.released, 0);
    for (int i = 0; i < 5; ++i) db.make(i);
    db.clear();
    EXPECT_EQ(db.released, 5);
    EXPECT_TRUE(db.isEmpty());
    EXPECT_EQ(db.cursor, nullptr);
}

TEST(Database, TheBaseListFreesEveryRecordWithWhatItOwns)
{
    const zembrik::test::AllocationCount before;
    {
        // Destroyed as the base list: no derived destructor clears first.
        auto layouts = std::make_unique<zembrik::engine::Database<answer_key>>();
        // Each key owns 3 items, 12 choices, a label and a crop: 18 objects with the key itself,
        // 36 for both keys.
        for (int k = 0; k < 2; ++k) {
            answer_key* key = layouts->createRecord();
            for (int i = 0; i < 3; ++i) {
                answer_key_item* item = zembrik::engine::AnswerKeyDB::newItem();
                zembrik::engine::AnswerKeyDB::appendItem(key, item);
                for (int c = 0; c < 4; ++c)
                    zembrik::engine::AnswerKeyDB::appendChoice(item, zembrik::engine::AnswerKeyDB::newChoice());
            }
            zembrik::engine::AnswerKeyDB::appendLabel(key, zembrik::engine::AnswerKeyDB::newLabel());
            zembrik::engine::AnswerKeyDB::appendCrop(key, zembrik::engine::AnswerKeyDB::newCrop());
            layouts->add(key);
        }
        auto tracks = std::make_unique<zembrik::engine::Database<pix_track>>();
        pix_track* track = tracks->createRecord();
        zembrik::engine::TracksDB::addPixel(track, new pix_plot());
        track->choice = new answer_key_choice();
        tracks->add(track);
    }
    // The inner block must end before this second count, since the lists free their records on
    // destruction.
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

TEST(Database, ALentRecordIsLinkedButNeverFreed)
{
    Rec* owned = new Rec{9, nullptr, nullptr};
    {
        zembrik::engine::Database<Rec> db;
        Rec* a = db.createRecord();
        Rec* b = db.createRecord();
        db.add(a);
        db.add(b);
        // The order becomes a, owned, b, and the lent record counts like the others.
        db.lendAfter(a, owned);
        EXPECT_EQ(db.count, 3);
        EXPECT_EQ(a->next, owned);
        EXPECT_EQ(owned->next, b);
        EXPECT_EQ(b->prev, owned);
        EXPECT_EQ(db.lent(), owned);
        Rec* other = new Rec{8, nullptr, nullptr};
        // Only one record is lent at a time, so the count stays 3: owned leaves as other joins at
        // the end.
        db.lendAfter(b, other); // the first goes back to its owner
        EXPECT_EQ(a->next, b);
        EXPECT_EQ(owned->next, nullptr);
        EXPECT_EQ(db.last, other);
        EXPECT_EQ(db.count, 3);
        // Frees a and b but only unlinks other, which the test then deletes.
        db.clear();
        EXPECT_EQ(other->prev, nullptr);
        EXPECT_EQ(db.lent(), nullptr);
        delete other;
        Rec* c = db.createRecord();
        db.add(c);
        db.lendAfter(c, owned);
    } // destroyed with a lent record linked in: it is left alone
    // Reading the value relies on the list's destructor not having freed the record.
    EXPECT_EQ(owned->value, 9);
    delete owned;
}

} // namespace
