// What the build and the check find in a project: one line each, naming the
// file and the place, saying what is wrong and, after a colon, why or what
// to write instead ("script.txt: line 3, column 5: Ti takes 2 parameters,
// has 1: parameters are separated by commas, as in [Ti 1,16]").
#pragma once

#include <cstddef>
#include <string>

namespace intro::authoring {

struct Finding {
    std::string file;
    std::string place;  // "line 3, column 5", "script byte 12", or none
    size_t line = 0, column = 0;  // of the place; 0 where it is no line
    std::string message;
    std::string hint;  // may be empty

    // `text`: the message and, after its first ": ", the hint.
    static Finding of(std::string file, std::string place, const std::string& text);
    // The finding as one line, as introbuild prints it.
    std::string text() const;
    bool operator==(const Finding&) const = default;
};

}  // namespace intro::authoring
