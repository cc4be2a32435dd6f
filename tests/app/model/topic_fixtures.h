#pragma once
// Small topic trees for the tests: built by hand from an outline, or drawn
// from a seed (1 to 7 levels, Turkish names, some duplicate ids).

#include "model/topic_trees.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zembrik::test {

// A node of an outline: its id, description and children.
struct Outline {
    int id;
    std::u16string desc;
    std::initializer_list<Outline> children = {};
};

TopicTree* MakeTree(int itemId, std::initializer_list<Outline> roots);

// Deterministic from the seed; ids are unique unless `duplicates` is set,
// then about one node in ten repeats an earlier id.
TopicTree* RandomTree(std::uint32_t seed, int itemId, int levels, int nodes, bool duplicates);

Topic* AddNode(TopicTree* tree, Topic* parent, int id, std::u16string_view desc);

} // namespace zembrik::test
