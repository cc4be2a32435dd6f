/*
 * Grows seeded topic trees one node at a time, hanging each new node on an earlier one or making
 * it a root. RandomCurriculumTree takes such a tree and decorates it in two further passes, roots
 * first and deeper nodes second, with a generator of its own.
 */
#include "datagen/topic_trees.h"

#include "datagen/draws.h"

#include <string>
#include <vector>

namespace zembrik::datagen {

namespace {

const char16_t* const kTopicWords[] = {
    u"Sayılar",       u"Çarpanlar", u"Üslü İfadeler",      u"Kareköklü Sayılar", u"Olasılık", u"Doğrusal Denklemler",
    u"Eşitsizlikler", u"Üçgenler",  u"Dönüşüm Geometrisi", u"Ağaçlar",           u"Şiir",     u"Paragrafta Anlam"};
constexpr int kTopicWordCount = static_cast<int>(std::size(kTopicWords));

} // namespace

TopicTree* RandomTopicTree(std::uint64_t seed, int itemId, int levels, int nodes, bool duplicates)
{
    Draws d(seed);
    TopicTree* tree = NewTopicTree();
    tree->ItemID = itemId;
    std::vector<Topic*> all;
    int nextId = 1;
    for (int i = 0; i < nodes; ++i) {
        Topic* parent = nullptr;
        // The first node is a root without a draw being spent. Later ones become roots on one draw
        // value in five, or when the chosen parent already sits on the last level, which is what
        // bounds the depth.
        if (!all.empty() && d.below(5) != 0) {
            parent = all[static_cast<std::size_t>(d.below(static_cast<int>(all.size())))];
            if (parent->Level >= levels) parent = nullptr;
        }
        // The counter advances even if the id is then replaced: a fifth node that repeats id 2
        // leaves 5 unused, and the next node gets 6.
        int id = nextId++;
        if (duplicates && !all.empty() && d.chance(0.1))
            id = all[static_cast<std::size_t>(d.below(static_cast<int>(all.size())))]->ID;
        std::u16string desc = kTopicWords[d.below(kTopicWordCount)];
        desc += u' ';
        desc += static_cast<char16_t>(u'A' + d.below(26));

        Topic* n = NewTopicNode();
        n->ID = id;
        n->Desc = desc;
        n->Level = parent != nullptr ? parent->Level + 1 : 1;
        if (parent != nullptr)
            AppendTopicChild(parent, n);
        else
            AppendTopicRoot(tree, n);
        all.push_back(n);
    }
    return tree;
}

} // namespace zembrik::datagen

namespace zembrik::datagen {

TopicTree* RandomCurriculumTree(std::uint64_t seed, int itemId, int levels, int nodes,
                                const std::u16string (&typeNames)[4])
{
    TopicTree* tree = RandomTopicTree(seed, itemId, levels, nodes, false);
    // A separate stream leaves the shape alone: the tree has the same nodes and names as
    // RandomTopicTree gives for this seed without duplicates.
    Draws d(seed ^ 0x9e3779b97f4a7c15ULL);
    int grade = 3;
    for (Topic* root = tree->firstRoot; root != nullptr; root = root->next) {
        // One draw value in three keeps the previous root's grade, which makes the runs; new
        // grades lie from 3 to 20.
        if (d.below(3) != 0) grade = 3 + d.below(18);
        root->Grade = grade;
    }
    WalkTopicTree(tree, false, [&](Topic* n, int depth) {
        if (depth < 3) return true;
        if (d.below(2) != 0) n->altID = 1 + d.below(5000);
        if (d.below(4) == 0) n->Code = u"kısa";
        // Depth 3 reads entry 0 and depth 6 entry 3, the last one, so the bound protects the
        // array. The draw comes first and is spent on deeper nodes too.
        if (d.below(3) == 0 && depth <= 6) n->altType = typeNames[depth - 3];
        return true;
    });
    return tree;
}

} // namespace zembrik::datagen
