// The checks both tools make of their output paths before any work: every
// output is a path an output can take (see host/files/atomic_output.h: not a
// directory, in a directory that can be written), and no output is the same
// file as an input or as another output, so that no run destroys its own
// source or loses one output under another.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/run_options.h"

namespace host {

// A file a command names, and what it is to the command ("--wav", "the image").
struct NamedFile {
    std::string role;
    std::filesystem::path path;
};

// Files are the same when they are one file once links are resolved (by
// device and inode where it exists, else by the path it will be made at).
// Character devices are sinks that take any number of outputs (/dev/null);
// standard output ("-") takes one. Throws OutputError: "ROLE PATH: reason".
void checkOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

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
