// The errors the authoring tools raise for an input they cannot use.
// InputError: where in the input (a line and column, a byte offset) and why;
// the caller puts the file name in front and prints it as one line.
// ProjectError: the same, once the file is named.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace intro::authoring {

class InputError : public std::runtime_error {
public:
    InputError(std::string place, std::string reason)
        : std::runtime_error(place.empty() ? reason : place + ": " + reason),
          place_(std::move(place)),
          reason_(std::move(reason)) {}
    const std::string& place() const { return place_; }
    const std::string& reason() const { return reason_; }

private:
    std::string place_;
    std::string reason_;
};

// An input that cannot be used at all. what() is one line: the file, the
// place in it and the reason ("tune.mml: line 2, column 5: ...").
class ProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "line 3, column 7"
inline std::string linePlace(size_t line, size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "byte 118"
inline std::string bytePlace(size_t offset) { return "byte " + std::to_string(offset); }

}  // namespace intro::authoring
