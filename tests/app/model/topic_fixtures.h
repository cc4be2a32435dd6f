#pragma once
// Small topic trees for the tests, built by hand from an outline (seeded
// trees come from the data generator).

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

Topic* AddNode(TopicTree* tree, Topic* parent, int id, std::u16string_view desc);

} // namespace zembrik::test
