// introbuild song: what a song file holds, for choosing what the speaker
// plays of it (a MIDI file's tracks and channels, with their instruments,
// ranges and how often each holds the highest key), and with --wav the song
// alone as the speaker plays it: built into an image and played headless,
// through the same engine and synthesiser as every intro.
#pragma once


#include "authoring/cli/commands.h"

namespace intro::authoring {

// FILE is a song (.mid, .mml, .notes) or a project's manifest (or folder),
// whose [song] settings then apply. Returns the exit status; throws
// ProjectError, host::OutputError.
int songCommand(const CommandContext& context);

}  // namespace intro::authoring
