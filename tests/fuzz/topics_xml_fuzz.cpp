// Topics.xml as it comes from disk: the reader must refuse it or take it
// whole, and whatever it takes must write into a file that reads back into
// the same text.

#include "fuzz_support.h"

#include "model/store_xml.h"
#include "model/topic_store.h"

#include <cstdint>
#include <string>

using namespace zembrik;

namespace {

void Free(RecordList<TopicTree>& trees)
{
    while (TopicTree* t = trees.head) {
        trees.head = t->next;
        FreeTopicTree(t);
    }
    trees = {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("Topics.xml", data, size);
    RecordList<TopicTree> trees;
    int maxId = 0;
    try {
        ReadTopicTrees(path, trees, maxId);
    } catch (const StoreReadError&) {
        Free(trees);
        return 0;
    }
    const std::string text = BuildTopicsXml(trees);
    Free(trees);
    const auto again =
        fuzz::WriteScratchFile("again.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    RecordList<TopicTree> back;
    bool read = true;
    try {
        ReadTopicTrees(again, back, maxId);
    } catch (const StoreReadError&) {
        read = false;
    }
    fuzz::Check(read, "a written Topics.xml reads again");
    fuzz::Check(!read || BuildTopicsXml(back) == text, "a written Topics.xml reads back into the same text");
    Free(back);
    return 0;
}
