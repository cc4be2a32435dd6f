#pragma once
// Seeded topic trees: Turkish topic names, up to seven levels, optionally
// with repeated ids (as trees merged from several sources can have).

#include "model/topic_trees.h"

#include <cstdint>
#include <string>

namespace zembrik::datagen {

// `nodes` nodes on at most `levels` levels, each node's Level its depth.
// Ids run from 1 unless `duplicates`, when about one node in ten repeats an
// earlier node's id. The caller owns the tree.
TopicTree* RandomTopicTree(std::uint64_t seed, int itemId, int levels, int nodes, bool duplicates);

} // namespace zembrik::datagen

namespace zembrik::datagen {

// RandomTopicTree with what a curriculum carries besides names: each root a
// grade code (runs of equal codes included), and on deeper nodes alternative
// ids, short texts and, on some of levels 3 to 6, their level's type text
// (`typeNames` entry k for level k + 3).
TopicTree* RandomCurriculumTree(std::uint64_t seed, int itemId, int levels, int nodes,
                                const std::u16string (&typeNames)[4]);

} // namespace zembrik::datagen
