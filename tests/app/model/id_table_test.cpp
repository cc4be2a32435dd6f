#include "model/grouped_by_id.h"
#include "model/id_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

struct Record {
    int id = 0;
};

// The table answers as a walk of the records from the first finds them:
// the first record of an id, null for an id it never saw, whatever the ids
// look like and however often the table grew on the way.
TEST(IdTable, FindsWhatAWalkFromTheFirstRecordFinds)
{
    struct Case {
        const char* ids;
        std::vector<int> recorded;
        std::vector<int> absent;
    };
    std::vector<int> consecutive, spaced, runs, repeated;
    for (int i = 1; i <= 5000; ++i) consecutive.push_back(i);
    // Ids a table size apart start at one slot and queue there.
    for (int i = 0; i < 3000; ++i) spaced.push_back(i * 8192);
    // Runs of neighbours a table size apart, the runs in reverse.
    for (int i = 200; i > 0; --i)
        for (int k = 0; k < 20; ++k) runs.push_back(i * 65536 + k);
    for (int i = 0; i < 2000; ++i) repeated.push_back(i % 300);
    const std::vector<Case> cases = {
        {"consecutive", consecutive, {0, -1, 5001, INT_MAX}},
        {"a table size apart", spaced, {1, 8191, 3000 * 8192}},
        {"runs a table size apart", runs, {65536 + 20, 65535, 201 * 65536}},
        {"each many times", repeated, {300, -300}},
        {"negative, zero and the extremes", {-7, 0, INT_MIN, INT_MAX, -1}, {1, 7, INT_MIN + 1}},
        {"none", {}, {0, 1}},
    };
    for (const Case& c : cases) {
        std::deque<Record> records;
        IdTable<Record> table;
        for (int id : c.recorded) {
            records.push_back({id});
            table.emplace(id, &records.back());
        }
        std::size_t distinct = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record* first = nullptr;
            for (const Record& r : records)
                if (r.id == records[i].id) {
                    first = &r;
                    break;
                }
            distinct += first == &records[i];
            EXPECT_EQ(table.find(records[i].id), first) << c.ids << ": id " << records[i].id;
        }
        EXPECT_EQ(table.size(), distinct) << c.ids;
        for (int id : c.absent) EXPECT_EQ(table.find(id), nullptr) << c.ids << ": id " << id;
    }
}

// Wide keys (a group's id in the high half, its section in the low) are
// told apart by either half, and the first record of a key is kept.
TEST(IdTable, WideKeysAreToldApartByEitherHalf)
{
    struct WideRecord {
        std::int64_t key = 0;
    };
    const auto key = [](std::int64_t id, std::uint32_t section) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(id) << 32 | section);
    };
    std::deque<WideRecord> records;
    IdTable<WideRecord, std::int64_t> table;
    for (int pass = 0; pass < 2; ++pass)
        for (std::int64_t id = 1; id <= 400; ++id)
            for (std::uint32_t section = 0; section < 7; ++section) {
                records.push_back({key(id * 1024, section)});
                table.emplace(records.back().key, &records.back());
            }
    records.push_back({key(-1, 0xFFFFFFFFu)});
    table.emplace(records.back().key, &records.back());
    EXPECT_EQ(table.size(), 400u * 7 + 1);
    for (std::int64_t id = 1; id <= 400; ++id)
        for (std::uint32_t section = 0; section < 7; ++section)
            EXPECT_EQ(table.find(key(id * 1024, section)), &records[static_cast<std::size_t>((id - 1) * 7 + section)]);
    EXPECT_EQ(table.find(key(-1, 0xFFFFFFFFu)), &records.back());
    for (std::int64_t absent :
         {key(1024, 7), key(1025, 0), key(0, 0), key(std::int64_t{401} * 1024, 0), std::int64_t{1024}})
        EXPECT_EQ(table.find(absent), nullptr) << absent;
}

TEST(IdTable, ARoomyTableKeepsWhatItHeldAndNeverKeepsANullRecord)
{
    Record a{4}, b{4}, c{9};
    IdTable<Record> table;
    table.emplace(4, &a);
    table.emplace(9, nullptr);
    table.reserve(100000);
    table.emplace(4, &b);
    table.emplace(9, &c);
    EXPECT_EQ(table.find(4), &a);
    EXPECT_EQ(table.find(9), &c);
    EXPECT_EQ(table.size(), 2u);
}

// A record given in place of another replaces it, whatever the table held
// around it; a new id is kept and counted once.
TEST(IdTable, AnAssignedRecordTakesTheIdsPlace)
{
    std::deque<Record> records;
    IdTable<Record> table;
    for (int id = 0; id < 100; ++id) {
        records.push_back({id});
        table.emplace(id, &records.back());
    }
    Record later{40}, fresh{1000}, again{1000};
    table.assign(40, &later);
    table.assign(1000, &fresh);
    table.assign(1000, &again);
    table.assign(41, nullptr);
    EXPECT_EQ(table.find(40), &later);
    EXPECT_EQ(table.find(1000), &again);
    EXPECT_EQ(table.find(41), &records[41]);
    EXPECT_EQ(table.find(39), &records[39]);
    EXPECT_EQ(table.size(), 101u);
}

// Each id's values come back in the order given, whether the ids come
// together or interleaved, and however far the guess of how many ids there
// are falls short.
TEST(GroupedById, GivesEachIdsValuesInTheOrderGiven)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> keyed;
        std::size_t idsGuess;
    };
    std::vector<std::pair<int, int>> together, interleaved, one;
    for (int id = 1; id <= 300; ++id)
        for (int section = 0; section < 7; ++section) together.emplace_back(id * 10, id * 100 + section);
    for (int section = 0; section < 5; ++section)
        for (int id = 500; id > 0; --id) interleaved.emplace_back(id, id * 100 + section);
    for (int id = -2000; id < 2000; ++id) one.emplace_back(id, id);
    const std::vector<Case> cases = {
        {"an id's values together", together, together.size() / 4 + 1},
        {"interleaved, ids descending", interleaved, 1},
        {"one value an id, negative ids", one, one.size() / 4 + 1},
        {"none", {}, 1},
    };
    for (const Case& c : cases) {
        GroupedById<int> grouped;
        grouped.build(c.keyed, c.idsGuess);
        std::map<int, std::vector<int>> expected;
        for (const auto& [id, value] : c.keyed) expected[id].push_back(value);
        for (const auto& [id, values] : expected) {
            const auto got = grouped.of(id);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), values) << c.name << ": id " << id;
        }
        EXPECT_TRUE(grouped.of(123456).empty()) << c.name;
    }
}

} // namespace
} // namespace zembrik
