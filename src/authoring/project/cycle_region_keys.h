// The [[cycle]] keys that name a region of the picture (cycle_region.h).
#pragma once

#include <toml++/toml.h>

#include <string>

#include "authoring/project/cycle_region.h"

namespace intro::authoring {

// Reads region, mask, hue, lightness, colours and order from one [[cycle]] table; a mask's path is relative to
// `directory`. Throws InputError at the value it cannot use.
CycleRegion readCycleRegion(const toml::table& table, const std::string& directory);

}  // namespace intro::authoring
