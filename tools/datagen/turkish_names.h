#pragma once
// Turkish first names, surnames and place names for generated rosters.

#include <span>
#include <string_view>

namespace zembrik::datagen {

std::span<const std::string_view> FirstNames();
std::span<const std::string_view> LastNames();
std::span<const std::string_view> PlaceNames();

} // namespace zembrik::datagen
