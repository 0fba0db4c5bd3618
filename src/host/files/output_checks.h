// The checks both tools make of their output paths before any work: every
// output is a path an output can take (see host/files/atomic_output.h: not a
// directory, in a directory that can be written), and no output is the same
// file as an input or as another output, so that no run destroys its own
// source or loses one output under another.
#pragma once

#include <filesystem>
#include <string>
#include <vector>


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

}  // namespace host
