// The [[cycle]] keys that name a region of the picture (cycle_region.h).
#pragma once

#include <toml++/toml.h>

#include <filesystem>

#include "authoring/project/cycle_region.h"

namespace intro::authoring {

// Reads region, mask, hue, lightness, colours and order from one [[cycle]] table; a mask's path is relative to
// `directory`. Throws InputError at the value it cannot use.
CycleRegion readCycleRegion(const toml::table& table, const std::filesystem::path& directory);

}  // namespace intro::authoring
