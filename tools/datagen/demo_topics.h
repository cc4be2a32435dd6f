#pragma once
// The demo folder's topic tree: grade levels with courses, units and topics
// (four levels) and an "other" root, written through the topic store.

#include "model/list_registry.h"

#include <filesystem>
#include <string>

namespace zembrik::datagen {

inline constexpr int kDemoTopicTreeId = 2;

// The demo tree, appended to the registry's trees.
TopicTree* AddDemoTopicTree(ListRegistry& r);

// Writes Topics.xml with the demo tree alone; the error text, or empty.
std::string WriteDemoTopics(const std::filesystem::path& file);

} // namespace zembrik::datagen
