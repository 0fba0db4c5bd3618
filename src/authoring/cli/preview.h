// introbuild preview: the project's intro in a window, built again and
// played on from the same moment whenever the manifest or a file it names is
// saved. A build that fails prints its findings (file:line:col: message, as
// editors read them) and the window keeps playing the last good build.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/run/live_source.h"

namespace intro::authoring {

// A project as a live window's source: its manifest and every input it names.
class ProjectSource : public host::LiveSource {
   public:
    // With `allowFindings` a build with findings plays (they are printed all
    // the same); without, it fails as `introbuild build` does. `allowOutside`
    // lets the manifest name files outside its folder.
    ProjectSource(std::filesystem::path manifest, bool allowFindings, bool allowOutside = false);

    std::vector<std::filesystem::path> inputs() const override { return inputs_; }
    std::optional<IntroImage> load(std::ostream& messages) override;
    std::string title() const override;
    // The last load failed on an input that cannot be used at all (rather
    // than on findings).
    bool unusable() const { return unusable_; }

   private:
    std::filesystem::path manifest_;
    bool allowFindings_;
    bool allowOutside_;
    bool built_ = false;
    bool unusable_ = false;
    std::vector<std::filesystem::path> inputs_;
};

// "script.txt: line 3, column 7: ..." as "script.txt:3:7: ..."; other lines
// as they are.
std::string editorStyle(const std::string& finding);

// The command: 0 when the window was closed; 1 when the first build has
// findings, 2 when it cannot be made at all or there is no window to play in.
int preview(const std::filesystem::path& manifest, bool allowFindings, bool allowOutside,
            std::ostream& err);

}  // namespace intro::authoring
