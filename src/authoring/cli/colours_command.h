// introbuild colours: the built-in palette an author picks text colours
// from, as a table on standard output (with swatches on a terminal), or as
// a swatch sheet: a web page (--html) or a picture (--png).
#pragma once


#include "authoring/cli/commands.h"

namespace intro::authoring {

// Returns the exit status; throws host::OutputError.
int coloursCommand(const CommandContext& context);

}  // namespace intro::authoring
