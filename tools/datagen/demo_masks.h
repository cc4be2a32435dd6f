#pragma once
// The demo folder's maker's models and form masks: one valid model of our
// 'D' sheet under mask 12 (its picture written by the sheet generator), one
// withdrawn model that the list leaves out, and mask 12 keeping four choices
// of the first thirty questions.

#include "model/template_stores.h"

#include <filesystem>
#include <string>

namespace zembrik::datagen {

inline constexpr int kDemoMakerMask = 12;

MasksStoreData DemoMasks();

// Writes MasksData.xml with the demo data; the error text, or empty.
std::string WriteDemoMasks(const std::filesystem::path& file);

} // namespace zembrik::datagen
