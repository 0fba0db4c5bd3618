// introplay's inputs and outputs as its options name them, and the checks
// made of them before any work (see host/files/output_checks.h).
#pragma once

#include <vector>

#include "host/files/output_checks.h"
#include "host/run/run_options.h"

namespace host {

// introplay's files: the image, --dos-screen and the program itself as
// inputs, every recording as an output.
std::vector<NamedFile> introplayInputs(const Options& options);
std::vector<NamedFile> introplayOutputs(const Options& options);

// Before any work of introplay: the checks above for its files, and the
// removal of temporaries on signals (a window run keeps SIGINT and SIGTERM
// for its own handling, which ends the run as a close).
void prepareIntroplayOutputs(const Options& options);

// A --wav that --until already says would pass what a WAV file holds (about
// 12.4 hours), with no key to end the intro before that: refused before the
// run rather than when the sound gets there. Throws OutputError.
void checkWavLength(const Options& options);

// An output that is standard output: the player's own text (DOS output and
// the banner line) then goes to standard error, so that the stream stays whole.
bool anyOutputIsStandardOutput(const Options& options);

}  // namespace host
