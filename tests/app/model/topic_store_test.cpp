/*
 * Checks how topic trees are saved to and loaded from Topics.xml, what a load repairs and what it
 * reports. The TopicStore fixture gives each test its own folder, registry and list of shown
 * messages. Round trips compare the written text as well as the nodes, so a second save has to
 * reproduce the first. Repeated ids are merged after a copy of the file is put aside, and an
 * unreadable file is renamed while the live trees stay. The final test covers choosing the current
 * tree again.
 */
#include "model/run_log.h"
#include "model/topic_store.h"
#include "model/topic_tree_edits.h"

#include "support/temp_dir.h"
#include "topic_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace zembrik {
namespace {

// An absent file gives the same empty string as an empty one, so a test that cares about existence
// checks it separately.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next read.
void WriteAll(const std::filesystem::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every node in pre-order as "level:id:grade:desc".
std::vector<std::string> Nodes(const TopicTree* t)
{
    std::vector<std::string> out;
    WalkTopicTree(t, false, [&](Topic* n, int) {
        out.push_back(std::to_string(n->Level) + ":" + std::to_string(n->ID) + ":" + std::to_string(n->Grade) + ":" +
                      n->Desc.utf8());
        return true;
    });
    return out;
}

// December 2026, local time.
std::time_t LocalTime(int day, int hour, int minute)
{
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026. A
    // tm_isdst of -1 lets the library work out daylight saving. The fields are local time, so the
    // dated file names expected below hold in whatever zone the tests run.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// TearDown frees the trees of r only; a test that fills another registry or a bare list frees that
// itself. The sink captures the fixture, so it must not be called after the test ends.
class TopicStore : public ::testing::Test {
protected:
    void TearDown() override { ClearTopicTrees(r); }
    StatusSink Sink()
    {
        return [this](const StatusMessage& m) { shown.push_back(m); };
    }
    test::TempWorkDir dir;
    ListRegistry r;
    std::vector<StatusMessage> shown;
};

// Three trees share the work: one with markup characters and filled-in fields, one marked deleted,
// and one chain down to the deepest level.
TEST_F(TopicStore, RoundTripKeepsEveryFieldMarkupAndDeletedTrees)
{
    using test::Outline;
    TopicTree* a = test::MakeTree(
        3, {Outline{1, u"8. Sınıf", {Outline{2, u"Matematik & <Geometri>", {Outline{3, u"Üçgenler", {}}}}}},
            Outline{9, u"Diğer"}});
    a->ItemName = u"Fen & Matematik <2026>";
    a->GlobalID = 77;
    a->Locked = 1;
    // The whole branch gets grade 10 because reading gives a deeper node its parent's grade. A
    // different grade further down would not survive the round trip.
    a->firstRoot->Grade = 10;
    a->firstRoot->firstChild->Grade = 10;
    a->firstRoot->firstChild->firstChild->Grade = 10;
    a->firstRoot->firstChild->firstChild->altID = -4;
    a->firstRoot->firstChild->firstChild->altType = u"K>1";
    AppendTopicTree(r, a);
    TopicTree* b = test::MakeTree(5, {Outline{1, u"Lise 1"}});
    b->Deleted = 1;
    AppendTopicTree(r, b);
    // Seven levels deep: the deepest level is written and read too.
    TopicTree* c = NewTopicTree();
    c->ItemID = 2;
    Topic* n = nullptr;
    const std::u16string names[] = {u"d1", u"d2", u"d3", u"d4", u"d5", u"d6", u"d7"};
    // Feeding n back in as the parent hangs each node under the one before it, so id and level
    // rise together from 1 to kTopicLevels.
    for (int level = 1; level <= kTopicLevels; ++level) n = test::AddNode(c, n, level, names[level - 1]);
    AppendTopicTree(r, c);

    const auto path = dir.path() / "Topics.xml";
    ASSERT_TRUE(SaveTopicsXml(r, path));
    const std::string written = ReadAll(path);
    EXPECT_NE(written.find("<ItemName>Fen &amp; Matematik &lt;2026&gt;</ItemName>"), std::string::npos);

    ListRegistry back;
    ASSERT_TRUE(LoadTopicsXml(back, path, Sink()).result);
    EXPECT_TRUE(shown.empty());
    // Writing the loaded trees again must give the same text, which also covers written fields
    // that the checks below do not name.
    EXPECT_EQ(BuildTopicsXml(back.TopicTrees), written);
    ASSERT_EQ(back.TopicTrees.count, 3);
    const TopicTree* a2 = back.TopicTrees.head;
    EXPECT_EQ(a2->ItemName.utf8(), "Fen & Matematik <2026>");
    EXPECT_EQ(a2->GlobalID, 77);
    EXPECT_EQ(a2->Locked, 1);
    EXPECT_EQ(Nodes(a2), (std::vector<std::string>{"1:1:10:8. Sınıf", "2:2:10:Matematik & <Geometri>",
                                                   "3:3:10:Üçgenler", "1:9:0:Diğer"}));
    EXPECT_EQ(a2->firstRoot->firstChild->firstChild->altType.utf8(), "K>1");
    EXPECT_EQ(a2->firstRoot->firstChild->firstChild->altID, -4);
    EXPECT_EQ(a2->firstRoot->firstChild->firstChild->parent, a2->firstRoot->firstChild);
    EXPECT_EQ(a2->next->Deleted, 1);
    EXPECT_EQ(CountTopicNodes(a2->next->next), kTopicLevels);
    // One above the highest ItemID: 3, 5 and 2 give 6. The 5 belongs to the deleted tree, so
    // deleted trees still hold on to their ids.
    EXPECT_EQ(back.NextTopicTreeId, 6);
    ClearTopicTrees(back);
}

TEST_F(TopicStore, AnEmptyListLeavesTheFileAsItWas)
{
    const auto path = dir.path() / "Topics.xml";
    WriteAll(path, "kept");
    // Saving an empty list is refused and flagged, so the topics already on disk are not replaced
    // by nothing.
    const StoreResult result = SaveTopicsXml(r, path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.nothingWritten);
    EXPECT_EQ(ReadAll(path), "kept");
}

// One input text with the expected tree count, next tree id and nodes of the first tree. An empty
// firstTree means that the nodes are not compared, not that there should be none.
struct ReadCase {
    const char* name;
    const char* text;
    int trees;
    int next;
    std::vector<std::string> firstTree;
};

// A download walk reads the joined trees on the web client's worker thread:
// the read leaves the heap set-up, which only the window's thread runs, alone.
TEST(TopicTreesText, ReadsOnAWorkerThread)
{
    RecordList<TopicTree> trees;
    // The join comes before the checks, so the list is used by one thread at a time and the
    // captured reference stays valid while the worker runs.
    std::thread([&trees] {
        ReadTopicTreesText("<Topics><TopicListItem><ItemID>3</ItemID><Topic><ID>7</ID><Desc>a</Desc></Topic>"
                           "</TopicListItem></Topics>",
                           trees);
    }).join();
    ASSERT_EQ(trees.count, 1);
    EXPECT_EQ(trees.head->ItemID, 3);
    // These trees sit in a bare list that no registry clears, so they are freed here.
    FreeAll(trees, FreeTopicTree);
}

TEST_F(TopicStore, ReadsWhatTheFileHolds)
{
    // The next id is one above the highest ItemID, so 1, 4 and 2 give 5; with no ItemID at all it
    // is 2. Spaces around a number are accepted, as in the ID that reads as 4, while a Desc that
    // also holds an element reads as empty.
    const ReadCase cases[] = {
        {"no trees", "<Topics/>", 0, 2, {}},
        {"ids 1, 4, 2",
         "<Topics><TopicListItem><ItemID>1</ItemID></TopicListItem><TopicListItem><ItemID>4</ItemID>"
         "</TopicListItem><TopicListItem><ItemID>2</ItemID></TopicListItem></Topics>",
         3,
         5,
         {}},
        {"any root name, other children skipped",
         "<X><Other><ItemID>50</ItemID></Other><TopicListItem><ItemID>3</ItemID><Junk/><Topic><ID>7</ID>"
         "<Desc>a</Desc></Topic></TopicListItem></X>",
         1,
         4,
         {"1:7:0:a"}},
        {"grade of a deeper node is its parent's",
         "<Topics><TopicListItem><ItemID>1</ItemID><Topic><ID>1</ID><Grade>12</Grade><Topic><ID>2</ID>"
         "<Grade>5</Grade></Topic></Topic></TopicListItem></Topics>",
         1,
         2,
         {"1:1:12:", "2:2:12:"}},
        {"the grade seen so far goes down", // a Grade after the child does not reach it
         "<Topics><TopicListItem><Topic><ID>1</ID><Topic><ID>2</ID></Topic><Grade>9</Grade></Topic>"
         "</TopicListItem></Topics>",
         1,
         2,
         {"1:1:9:", "2:2:0:"}},
        {"text only when the element holds only text",
         "<Topics><TopicListItem><Topic><ID> 4 </ID><Desc>a<b/>c</Desc></Topic></TopicListItem></Topics>",
         1,
         2,
         {"1:4:0:"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / "Topics.xml";
        WriteAll(path, c.text);
        // A new registry for each case, so the tree count and the next id owe nothing to the case
        // before.
        ListRegistry fresh;
        ASSERT_TRUE(LoadTopicsXml(fresh, path, Sink()).result);
        EXPECT_EQ(fresh.TopicTrees.count, c.trees);
        EXPECT_EQ(fresh.NextTopicTreeId, c.next);
        if (!c.firstTree.empty()) {
            EXPECT_EQ(Nodes(fresh.TopicTrees.head), c.firstTree);
        }
        ClearTopicTrees(fresh);
    }
}

// A repeated topic id keeps the first node; the later one is merged into it:
// its sub-topics go under the first, the run log names it, the file as read
// is kept beside it and the status line says where. Another tree may use
// the id again.
TEST_F(TopicStore, ARepeatedTopicIdKeepsItsSubTopicsUnderTheFirst)
{
    const std::string text = "<Topics><TopicListItem><ItemID>1</ItemID>"
                             "<Topic><ID>5</ID><Desc>a</Desc><Topic><ID>6</ID><Desc>b</Desc></Topic>"
                             "<Topic><ID>5</ID><Desc>again</Desc><Topic><ID>8</ID><Desc>e</Desc>"
                             "<Topic><ID>9</ID><Desc>f</Desc></Topic></Topic><Topic><ID>6</ID></Topic></Topic></Topic>"
                             "<Topic><ID>6</ID><Desc>b again</Desc><Topic><ID>10</ID><Desc>g</Desc></Topic></Topic>"
                             "<Topic><ID>7</ID><Desc>c</Desc></Topic>"
                             "</TopicListItem><TopicListItem><ItemID>2</ItemID><Topic><ID>5</ID><Desc>d</Desc></Topic>"
                             "</TopicListItem></Topics>";
    WriteAll(dir.path() / "Topics.xml", text);
    TopicsLoadOptions options;
    // A fixed time makes the name of the copy predictable: 15 December at 04:00 gives
    // 20261215_040000.
    options.now = LocalTime(15, 4, 0);
    // The log has to be open during the load, which writes the repeated ids to it, and it is
    // closed before its text is read.
    ASSERT_TRUE(OpenRunLog(dir.path()));
    const TopicsLoadResult loaded = LoadTopicsXml(r, dir.path() / "Topics.xml", Sink(), options);
    CloseRunLog();
    ASSERT_TRUE(loaded.result);
    // Three topics repeat an id: the one named again, the nameless 6 inside it and the root named
    // b again. Topic 8 moves from level 3 to level 2 under the first 5 and takes 9 along, and
    // topic 10 moves from level 2 to level 3 under the first 6. The 5 of the second tree is not a
    // repeat.
    EXPECT_EQ(Nodes(r.TopicTrees.head),
              (std::vector<std::string>{"1:5:0:a", "2:6:0:b", "3:10:0:g", "2:8:0:e", "3:9:0:f", "1:7:0:c"}));
    EXPECT_EQ(Nodes(r.TopicTrees.head->next), std::vector<std::string>{"1:5:0:d"});
    EXPECT_EQ(loaded.repeatedIds, 3);
    const std::string log = ReadAll(dir.path() / kRunLogName);
    EXPECT_NE(log.find("topic id 5 appears again; the later topic \"again\" was dropped and its sub-topics went "
                       "under \"a\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("topic id 6 appears again; the later topic \"b again\""), std::string::npos) << log;
    const auto copy = dir.path() / "Topics_repeated_ids_20261215_040000.xml";
    EXPECT_EQ(loaded.keptCopy, copy);
    // The copy holds the original bytes with the repeats still in them, so what the merge dropped
    // can be looked up.
    EXPECT_EQ(ReadAll(copy), text);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kTopicsRepeatedIdsKeptText);
    EXPECT_EQ(shown[0].args, std::vector<std::u16string>{copy.u16string()});

    // A file without repeats says nothing and keeps no copy.
    ASSERT_TRUE(SaveTopicsXml(r, dir.path() / "Topics.xml"));
    shown.clear();
    const TopicsLoadResult again = LoadTopicsXml(r, dir.path() / "Topics.xml", Sink(), options);
    EXPECT_EQ(again.repeatedIds, 0);
    EXPECT_TRUE(again.keptCopy.empty());
    EXPECT_TRUE(shown.empty());
}

// Save, load and save give the same file, whatever repeats the first file
// held: nested under themselves, moved below the seventh level, or taking
// the tree's last typed node with them.
TEST_F(TopicStore, ATreeReadBackFromItsOwnFileStaysAsItIs)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZEMBRIK_SOURCE_DIR) /
                                                                 "tests/fixtures/model/topics_unstable"))
        files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));
    // A directory is listed in no fixed order, so the files are sorted. The count after it keeps
    // the test from passing on a folder that lost its fixtures.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    // Opens depth nested topics with ids counting up from first, puts inner into the deepest one
    // and closes them all. For example, chain(1, 2, x) gives topic 1 holding topic 2 holding x.
    auto chain = [](int first, int depth, const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<Topic><ID>" + std::to_string(first + i) + "</ID>";
        text += inner;
        for (int i = 0; i < depth; ++i) text += "</Topic>";
        return text;
    };
    // The first 6 sits at level 6. The repeated 6 under 90 carries topics 20 to 24 nested in each
    // other, which would reach level 11 if they were moved as they are.
    files.emplace_back("deep keeper", "<Topics><TopicListItem>" + chain(1, 6, "") + "<Topic><ID>90</ID>" +
                                          chain(6, 1, chain(20, 5, "")) + "</Topic></TopicListItem></Topics>");
    // Topic 1 repeats below its own child 2, and the second 2 holds a child with ID 0 that carries
    // the only altType in the text.
    files.emplace_back("typed node goes with the repeat",
                       "<Topics><TopicListItem><Topic><ID>1</ID><Topic><ID>2</ID><Topic><ID>1</ID></Topic></Topic>"
                       "<Topic><ID>2</ID><Topic><ID>0</ID><altType>Kazanım</altType></Topic></Topic></Topic>"
                       "</TopicListItem></Topics>");
    // Topic 3 is nested in itself twice. The third 3 holds 4 and the second holds 5, so children
    // have to be moved out of repeats that lie inside the very node they repeat.
    files.emplace_back("self inside self",
                       "<Topics><TopicListItem><Topic><ID>3</ID><Topic><ID>3</ID><Topic><ID>3</ID><Topic><ID>4</ID>"
                       "</Topic></Topic><Topic><ID>5</ID></Topic></Topic></Topic></TopicListItem></Topics>");
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const auto path = dir.path() / "Topics.xml";
        WriteAll(path, text);
        RecordList<TopicTree> first;
        int maxId = 0;
        ASSERT_NO_THROW(ReadTopicTrees(path, first, maxId));
        // The first read has already merged the repeats, so this text is the settled form that the
        // second round must reproduce exactly.
        const std::string written = BuildTopicsXml(first);
        WriteAll(path, written);
        RecordList<TopicTree> second;
        // Starts at -1, so the 0 expected below shows that the reader really set it.
        int repeated = -1;
        ASSERT_NO_THROW(ReadTopicTrees(path, second, maxId, &repeated));
        EXPECT_EQ(repeated, 0);
        EXPECT_EQ(BuildTopicsXml(second), written);
        for (RecordList<TopicTree>* list : {&first, &second})
            while (TopicTree* tree = list->head) {
                // The head moves on before the tree is freed, because next is stored in the tree
                // itself.
                list->head = tree->next;
                FreeTopicTree(tree);
            }
    }
}

// Sub-topics that would fall below the seventh level under the first node
// of their id stand beside their parent there.
TEST_F(TopicStore, SubTopicsMovedDeepStayWithinSevenLevels)
{
    std::string text = "<Topics><TopicListItem>";
    for (int i = 1; i <= 6; ++i) text += "<Topic><ID>" + std::to_string(i) + "</ID>";
    for (int i = 1; i <= 6; ++i) text += "</Topic>";
    text += "<Topic><ID>6</ID><Topic><ID>20</ID><Topic><ID>21</ID><Topic><ID>22</ID></Topic></Topic></Topic>"
            "</Topic></TopicListItem></Topics>";
    WriteAll(dir.path() / "Topics.xml", text);
    ASSERT_TRUE(LoadTopicsXml(r, dir.path() / "Topics.xml", Sink()).result);
    // The first 6 is at level 6, so 20 lands at level 7. Topic 21 would then be at level 8 and 22
    // at level 9; both stand beside 20 at level 7 instead.
    EXPECT_EQ(Nodes(r.TopicTrees.head), (std::vector<std::string>{"1:1:0:", "2:2:0:", "3:3:0:", "4:4:0:", "5:5:0:",
                                                                  "6:6:0:", "7:20:0:", "7:21:0:", "7:22:0:"}));
}

TEST_F(TopicStore, NodesBelowTheSeventhLevelAreSkipped)
{
    std::string text = "<Topics><TopicListItem>";
    // Nine nested topics in well-formed XML: the two deepest are dropped, and the load still
    // succeeds.
    for (int i = 1; i <= 9; ++i) text += "<Topic><ID>" + std::to_string(i) + "</ID>";
    for (int i = 1; i <= 9; ++i) text += "</Topic>";
    text += "</TopicListItem></Topics>";
    WriteAll(dir.path() / "Topics.xml", text);
    ASSERT_TRUE(LoadTopicsXml(r, dir.path() / "Topics.xml", Sink()).result);
    EXPECT_EQ(CountTopicNodes(r.TopicTrees.head), kTopicLevels);
}

TEST_F(TopicStore, AnUnreadableFileChangesNothingIsReportedAndMovedAside)
{
    // The first text has a good tree ahead of the one with the empty ItemID, so trees read before
    // the error must not reach the registry. The others fail on a number with a letter, unclosed
    // markup, an empty file and plain text.
    const char* cases[] = {
        ("<Topics><TopicListItem><ItemID>9</ItemID></TopicListItem><TopicListItem><ItemID></ItemID>"
         "</TopicListItem></Topics>"),
        "<Topics><TopicListItem><Topic><ID>x1</ID></Topic></TopicListItem></Topics>",
        "<Topics><TopicListItem><ItemID>2</ItemID>",
        "",
        "not xml at all",
    };
    // The live state that each failed load must leave alone: one tree and a next id of 5.
    AppendTopicTree(r, test::MakeTree(4, {{1, u"live"}}));
    r.NextTopicTreeId = 5;
    TopicsLoadOptions options;
    options.now = LocalTime(13, 15, 30);
    int n = 0;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const auto path = dir.path() / "Topics.xml";
        // The name is free on each round, because the load before it moved its file away.
        WriteAll(path, text);
        shown.clear();
        const TopicsLoadResult loaded = LoadTopicsXml(r, path, Sink(), options);
        EXPECT_FALSE(loaded.result);
        ASSERT_EQ(r.TopicTrees.count, 1);
        EXPECT_EQ(r.TopicTrees.head->firstRoot->Desc.utf8(), "live");
        EXPECT_EQ(r.NextTopicTreeId, 5);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kTopicsUnreadableText);
        EXPECT_EQ(shown[0].args, std::vector<std::u16string>{path.u16string()});
        // Kept under a dated name, so a save at close cannot write over it.
        EXPECT_FALSE(std::filesystem::exists(path));
        // The time does not change between cases, so the dated names collide. The first case gets
        // the plain name, and after that a number is added: n = 1 ends in _2 and n = 4 in _5.
        const std::string expected = n == 0 ? "Topics_unreadable_20261213_153000.xml"
                                            : "Topics_unreadable_20261213_153000_" + std::to_string(n + 1) + ".xml";
        EXPECT_EQ(loaded.movedAside, dir.path() / expected);
        EXPECT_EQ(ReadAll(loaded.movedAside), text);
        ++n;
    }
}

// With no file there is nothing to rename, so movedAside stays empty, but one message is still
// shown.
TEST_F(TopicStore, AMissingFileIsReportedAndNothingIsMoved)
{
    const TopicsLoadResult loaded = LoadTopicsXml(r, dir.path() / "Topics.xml", Sink());
    EXPECT_FALSE(loaded.result);
    EXPECT_TRUE(loaded.movedAside.empty());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TopicStore, ReselectingTheCurrentTree)
{
    struct Case {
        const char* name;
        int current;
        int expectId; // 0: none
        int expectDefault;
    };
    const Case cases[] = {
        {"remembered tree found", 7, 7, -1},
        {"remembered tree deleted: first not deleted", 5, 7, 7},
        {"remembered tree missing", 42, 7, 7},
        {"none remembered", 0, 7, 7},
    };
    // The deleted tree 5 stands first in the list, so taking the head would be wrong: the fallback
    // has to skip it and stop at 7, ahead of 8.
    TopicTree* deleted = test::MakeTree(5, {});
    deleted->Deleted = 1;
    AppendTopicTree(r, deleted);
    AppendTopicTree(r, test::MakeTree(7, {}));
    AppendTopicTree(r, test::MakeTree(8, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int current = c.current;
        int def = -1;
        // Both numbers are in-out arguments. current receives the id of the chosen tree, while def
        // changes only when the remembered tree could not be used; the -1 shows that it was left
        // alone.
        const TopicTree* t = ReselectCurrentTopicTree(r, current, def);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ItemID, c.expectId);
        EXPECT_EQ(current, c.expectId);
        EXPECT_EQ(def, c.expectDefault);
    }
    ListRegistry onlyDeleted;
    TopicTree* d = test::MakeTree(2, {});
    d->Deleted = 1;
    AppendTopicTree(onlyDeleted, d);
    int current = 2, def = -1;
    // When every tree is deleted the result is null and both numbers keep their values, so the
    // remembered id is not overwritten.
    EXPECT_EQ(ReselectCurrentTopicTree(onlyDeleted, current, def), nullptr);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(def, -1);
    ClearTopicTrees(onlyDeleted);
}

} // namespace
} // namespace zembrik
