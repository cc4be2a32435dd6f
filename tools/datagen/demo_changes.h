#pragma once
// The demo folder's change lists of the maker's models: for the first
// my-forms model (mask 18) the class name is hidden, the student's name is
// printed larger in black, and the third column of the student number keeps
// its bubbles empty.

#include "model/template_stores.h"

#include <filesystem>
#include <string>

namespace zembrik::datagen {

inline constexpr int kDemoChangesMask = 18;

ChangesStoreData DemoChanges();

// Writes ChangesData.xml with the demo lists; the error text, or empty.
std::string WriteDemoChanges(const std::filesystem::path& file);

} // namespace zembrik::datagen
