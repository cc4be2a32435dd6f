#include "topic_fixtures.h"

#include <vector>

namespace zembrik::test {

Topic* AddNode(TopicTree* tree, Topic* parent, int id, std::u16string_view desc)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Desc = desc;
    n->Level = parent != nullptr ? parent->Level + 1 : 1;
    if (parent != nullptr)
        AppendTopicChild(parent, n);
    else
        AppendTopicRoot(tree, n);
    return n;
}

namespace {
void AddOutline(TopicTree* tree, Topic* parent, const Outline& o)
{
    Topic* n = AddNode(tree, parent, o.id, o.desc);
    for (const Outline& c : o.children) AddOutline(tree, n, c);
}

// A small linear congruential generator: the same sequence on every machine.
struct Draws {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

const char16_t* const kWords[] = {
    u"Sayılar",       u"Çarpanlar", u"Üslü İfadeler",      u"Kareköklü Sayılar", u"Olasılık", u"Doğrusal Denklemler",
    u"Eşitsizlikler", u"Üçgenler",  u"Dönüşüm Geometrisi", u"Ağaçlar",           u"Şiir",     u"Paragrafta Anlam"};
} // namespace

TopicTree* MakeTree(int itemId, std::initializer_list<Outline> roots)
{
    TopicTree* tree = NewTopicTree();
    tree->ItemID = itemId;
    for (const Outline& o : roots) AddOutline(tree, nullptr, o);
    return tree;
}

TopicTree* RandomTree(std::uint32_t seed, int itemId, int levels, int nodes, bool duplicates)
{
    Draws d{seed};
    TopicTree* tree = NewTopicTree();
    tree->ItemID = itemId;
    std::vector<Topic*> all;
    int nextId = 1;
    for (int i = 0; i < nodes; ++i) {
        Topic* parent = nullptr;
        if (!all.empty() && d.below(5) != 0) {
            parent = all[static_cast<std::size_t>(d.below(static_cast<int>(all.size())))];
            if (parent->Level >= levels) parent = nullptr;
        }
        int id = nextId++;
        if (duplicates && !all.empty() && d.below(10) == 0)
            id = all[static_cast<std::size_t>(d.below(static_cast<int>(all.size())))]->ID;
        std::u16string desc = kWords[d.below(12)];
        desc += u' ';
        desc += std::u16string(1, static_cast<char16_t>(u'A' + d.below(26)));
        all.push_back(AddNode(tree, parent, id, desc));
    }
    return tree;
}

} // namespace zembrik::test
