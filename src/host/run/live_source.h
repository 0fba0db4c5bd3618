// Where a live window gets its image again when the files it comes from
// change: the image file itself (introplay --reload) or the project it is
// built from (introbuild preview). A live window loads on a thread of its own
// (BackgroundLoad): load() runs there, one at a time, and inputs() is read
// there after it; title() is read by the window meanwhile and must not
// depend on what load() changes.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "image/intro_image.h"

namespace host {

class LiveSource {
   public:
    virtual ~LiveSource() = default;
    // The files whose change calls for the image again.
    virtual std::vector<std::filesystem::path> inputs() const = 0;
    // The image anew; or nothing, after saying why on `messages`, one line a
    // finding.
    virtual std::optional<intro::IntroImage> load(std::ostream& messages) = 0;
    // The window's title while it plays what load gave.
    virtual std::string title() const = 0;
};

// The image file at `path`, read again.
class ImageFileSource : public LiveSource {
   public:
    explicit ImageFileSource(std::filesystem::path path) : path_(std::move(path)) {}
    std::vector<std::filesystem::path> inputs() const override { return {path_}; }
    std::optional<intro::IntroImage> load(std::ostream& messages) override;
    std::string title() const override { return "introplay - " + path_.filename().string(); }

   private:
    std::filesystem::path path_;
};

}  // namespace host
