// The ramps of the [[cycle]] tables that name a region of the picture
// (cycle_region.h): where each lies in the palette, the pixels it may take,
// and the notes that say what it took.
#pragma once

#include <string>
#include <vector>

#include "authoring/project/manifest.h"
#include "authoring/picture/import.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/inputs.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct CycleRamp {
    const CycleSetting* cycle = nullptr;
    unsigned first = 0, count = 0;
};

// Places each region's ramp and sets its slot's range in `image`: its
// first and last (or either and colours) where given, or else `colours`
// entries (16 unless said) that no effect uses, the highest such run. A
// slot with no direction given turns up. A ramp placed over entries the
// effects use gets a note in `notes`, naming `manifestName`. Throws
// InputError at the cycle's place for a ramp that does not fit.
std::vector<CycleRamp> placeCycleRamps(const Manifest& m, const std::string& manifestName, IntroImage& image,
                                       std::vector<std::string>& notes);

// Every entry of the ramps.
EntrySet rampEntries(const std::vector<CycleRamp>& ramps);

// The ramps as the picture reduction takes them, each area from its
// rectangle and its mask (read, fitted as the picture is, white animating).
// Throws ProjectError naming the mask.
std::vector<PictureRamp> pictureRamps(const Manifest& m, const InputSource& inputs,
                                      const std::vector<CycleRamp>& ramps);

// What each ramp took of `picture` (nothing of an indexed picture, which
// keeps its palette), one note a ramp at its cycle's place. A region that
// took no pixel turns its slot off, so that it cycles nothing unseen.
std::vector<std::string> rampNotes(const Manifest& m, const std::string& manifestName,
                                   const std::vector<CycleRamp>& ramps, const ImportedPicture& picture,
                                   IntroImage& image);

}  // namespace intro::authoring
