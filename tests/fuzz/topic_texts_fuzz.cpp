// The topic tree, topic list and course list text imports as they come from
// disk (the first byte picks the import): a refused file leaves the tree as
// it was, and a read one adds exactly the nodes it counts.

#include "fuzz_support.h"

#include "imports/topic_list_import.h"
#include "imports/topic_tree_table.h"
#include "imports/utf16_lines.h"
#include "model/topic_trees.h"
#include "support/topic_table_texts.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace zembrik;

namespace {

int Count(const Topic* first)
{
    int n = 0;
    for (const Topic* t = first; t != nullptr; t = t->next) n += 1 + Count(t->firstChild);
    return n;
}

struct TreeDeleter {
    void operator()(TopicTree* t) const { FreeTopicTree(t); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const TopicTableTexts texts = test::BracketTopicTexts();
    std::unique_ptr<TopicTree, TreeDeleter> tree(NewTopicTree());
    Topic* grade = test::AddTopicNode(tree.get(), nullptr, 20, 7, u"n");
    Topic* course = test::AddTopicNode(tree.get(), grade, 2, 7, u"n");
    const int before = Count(tree->firstRoot);

    const Utf16Lines lines = SplitUtf16Lines(fuzz::AsText(data + 1, size - 1));
    TopicImport read;
    switch (data[0] % 4) {
    case 0:
        read = LoadTopicTreeFromLines(lines.lines, tree.get(), texts);
        break;
    case 1:
        read = LoadTopicTreeFromLines(lines.lines, tree.get(), texts, TopicTreeLoad::Replace);
        break;
    case 2:
        read = LoadTopicInfoLines(lines.lines, tree.get(), course, texts);
        break;
    default:
        read = LoadCourseInfoLines(lines.lines, tree.get(), texts);
        break;
    }
    const int after = Count(tree->firstRoot);
    if (!read.ok()) {
        fuzz::Check(after == before, "a refused file changes nothing");
    } else if (data[0] % 4 != 1) {
        fuzz::Check(after == before + read.nodesAdded, "the nodes added are the nodes counted");
    }
    return 0;
}
