#pragma once
// Seeded topic trees: Turkish topic names, up to seven levels, optionally
// with repeated ids (as trees merged from several sources can have).

#include "model/topic_trees.h"

#include <cstdint>

namespace zembrik::datagen {

// `nodes` nodes on at most `levels` levels, each node's Level its depth.
// Ids run from 1 unless `duplicates`, when about one node in ten repeats an
// earlier node's id. The caller owns the tree.
TopicTree* RandomTopicTree(std::uint64_t seed, int itemId, int levels, int nodes, bool duplicates);

} // namespace zembrik::datagen
