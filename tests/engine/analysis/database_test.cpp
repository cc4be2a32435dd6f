#include "analysis/database.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(db.remove(b), 2);
    EXPECT_EQ(db.cursor, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(db.remove(a), 1);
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

} // namespace
