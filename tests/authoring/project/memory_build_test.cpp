// The builder's core works on bytes: a project given from memory, as a web
// page gives it, builds to the very image introbuild builds from the files,
// and a picture given as pixels to the image its file gives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/project/build.h"
#include "authoring/project/check.h"
#include "image/image_file.h"
#include "support/test_pictures.h"

namespace intro::authoring {
namespace {

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty vector rather than an error, and shows up in the caller as a mismatch.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Encodes tightly packed rows, w * channels bytes each, without touching the disk. The writer
// hands its output to the callback, which appends it to out through the context pointer; the
// pieces must therefore be added at the end, not assigned.
std::vector<uint8_t> png(const std::vector<uint8_t>& pixels, size_t w, size_t h, int channels) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(context);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, static_cast<int>(w), static_cast<int>(h), channels, pixels.data(),
        static_cast<int>(w) * channels);
    return out;
}

BuildResult buildFromMemory(const std::string& manifest, const MemoryInputs& inputs) {
    return buildProject(parseManifest(manifest, ""), inputs, "manifest.toml");
}

TEST(MemoryBuild, TheShowcaseFromMemoryIsTheImageIntrobuildMakes) {
    const std::string dir = std::string(INTRO_SOURCE_DIR) + "/examples/showcase/";
    const std::vector<uint8_t> manifest = fileBytes(dir + "manifest.toml");
    MemoryInputs inputs;
    // The keys must be spelled as the manifest names the files, without the directory they are
    // read from.
    for (const char* name : {"script.txt", "tune.mml", "font.psf"}) inputs.files[name] = fileBytes(dir + name);

    const BuildResult result = buildFromMemory(std::string(manifest.begin(), manifest.end()), inputs);
    EXPECT_TRUE(result.findings.empty());
    // The three palette counts cover all 256 entries: 190 + 51 + 15.
    EXPECT_EQ(result.budget,
              "palette 190 used by the picture, 51 reserved, 15 free; script 1,399 of 7,000 bytes; "
              "song 67 of 2,491 notes; fonts: slot 3 font.psf (3 slots free)");
    // The whole image is compared byte for byte with the one in the build tree, which must have
    // been built before this test runs.
    EXPECT_TRUE(imageToBytes(result.image) ==
                fileBytes(std::string(INTRO_BINARY_DIR) + "/examples/showcase.img"));
}

TEST(MemoryBuild, APictureGivenAsPixelsBuildsAsItsFileDoes) {
    // Opaque and partly transparent, at a size that is fitted to the screen.
    const size_t w = 400, h = 260;
    const std::vector<uint8_t> rgb = test_pictures::photo(w, h);
    std::vector<uint8_t> opaque, translucent;
    for (size_t p = 0; p < w * h; ++p) {
        for (size_t c = 0; c < 3; ++c) {
            opaque.push_back(rgb[3 * p + c]);
            translucent.push_back(rgb[3 * p + c]);
        }
        opaque.push_back(255);
        // Alpha climbs from 0 to 255 and starts again, so every level occurs. As 256 does not
        // divide the width of 400, the rows differ: row 1 starts at 144.
        translucent.push_back(static_cast<uint8_t>(p % 256));
    }
    const std::string manifest = "[picture]\nfile = \"photo.png\"\nfit = \"pad\"\n";
    // The opaque file has three channels while its pixels have four, so this pair also shows that
    // a file without alpha equals pixels with alpha 255.
    for (const auto& [name, file, pixels] :
         {std::tuple{"opaque", png(rgb, w, h, 3), opaque},
          std::tuple{"translucent", png(translucent, w, h, 4), translucent}}) {
        SCOPED_TRACE(name);
        MemoryInputs asFile;
        asFile.files["photo.png"] = file;
        MemoryInputs asPixels;
        DecodedPicture decoded;
        decoded.width = w;
        decoded.height = h;
        decoded.rgba = pixels;
        // The same name goes into pictures here and into files above, so one manifest serves both
        // builds.
        asPixels.pictures["photo.png"] = decoded;
        const BuildResult fromFile = buildFromMemory(manifest, asFile);
        const BuildResult fromPixels = buildFromMemory(manifest, asPixels);
        EXPECT_TRUE(imageToBytes(fromFile.image) == imageToBytes(fromPixels.image));
        EXPECT_EQ(fromFile.notes, fromPixels.notes);
        EXPECT_FALSE(fromFile.notes.empty());  // the fit is told
    }

    // Pixels or indices that do not fill the size they claim are refused,
    // not read past.
    DecodedPicture shortColours;
    shortColours.width = w;
    shortColours.height = h;
    // One row of colours, 1,600 bytes, where 400 x 260 needs 416,000.
    shortColours.rgba.resize(4 * w);
    DecodedPicture shortIndices;
    // Again a single row: 320 indices for a picture that claims 64,000.
    shortIndices.indexed = IndexedPicture{320, 200, {Rgb8{1, 2, 3}}, std::vector<uint8_t>(320), {}};
    for (const auto& [picture, error] :
         {std::pair{shortColours,
                    "line 2, column 1: picture.file: photo.png: the picture's pixels do not fill 400 x 260"},
          std::pair{shortIndices,
                    "line 2, column 1: picture.file: photo.png: the picture's indices do not fill 320 x 200 "
                    "or its palette holds more than 256 colours"}}) {
        MemoryInputs inputs;
        inputs.pictures["photo.png"] = picture;
        try {
            buildFromMemory(manifest, inputs);
            // Reaching the next line means that nothing was thrown. An exception of another type
            // is not caught here and fails the test too.
            ADD_FAILURE() << "built";
        } catch (const ProjectError& e) {
            EXPECT_STREQ(e.what(), error);
        }
    }
}

TEST(MemoryBuild, AManifestOrAnInputThatCannotBeUsedIsNamed) {
    try {
        readManifest("[band]\ny = \"high\"\n", "manifest.toml", "");
        ADD_FAILURE() << "read";
    } catch (const ProjectError& e) {
        EXPECT_STREQ(e.what(), "manifest.toml: line 2, column 5: 'band.y' must be a whole number 0 to 65535");
    }

    MemoryInputs inputs;
    inputs.files["script.txt"] = textBytes("Hello[END]");
    // Reading through readManifest with a name puts "manifest.toml:" in front of the errors the
    // build raises later, unlike the parseManifest path above.
    const Manifest m = readManifest("script = \"script.txt\"\n[song]\nmml = \"tune.mml\"\n", "manifest.toml", "");
    try {
        buildProject(m, inputs, "manifest.toml");
        ADD_FAILURE() << "built";
    } catch (const ProjectError& e) {
        EXPECT_STREQ(e.what(), "manifest.toml: line 3, column 1: song.mml: tune.mml is not among the project's files");
    }
    // One byte over the limit of 1,048,576. C is a command the MML reader knows, so the size is
    // the only thing to refuse.
    inputs.files["tune.mml"] = std::vector<uint8_t>((1 << 20) + 1, 'C');
    try {
        buildProject(m, inputs, "manifest.toml");
        ADD_FAILURE() << "built";
    } catch (const ProjectError& e) {
        EXPECT_STREQ(e.what(), "manifest.toml: line 3, column 1: song.mml: tune.mml: is larger than 1 MiB, "
                               "the most an MML song may be");
    }
}

TEST(MemoryBuild, FindingsAndTheCheckSayWhereAndWhy) {
    MemoryInputs inputs;
    inputs.files["s.txt"] = textBytes("Hi\n  [Pc 1,2,3,200]x[END]");
    const Manifest m = parseManifest("script = \"s.txt\"\n", "");
    // A colour level out of range is a finding, not an error: the build still returns a result and
    // does not throw.
    const BuildResult result = buildProject(m, inputs, "manifest.toml");
    ASSERT_EQ(result.findings.size(), 1u);
    const Finding& f = result.findings[0];
    EXPECT_EQ(f.file, "s.txt");
    EXPECT_EQ(f.line, 2u);
    // The column is that of the bad argument, not of its bracket: after two spaces the [ stands in
    // column 3 and the 200 in column 13.
    EXPECT_EQ(f.column, 13u);
    EXPECT_EQ(f.message, "colour level 200 is outside 0 to 63");
    // The hint scales 8 bits to 6 by dividing by four: 200 / 4 = 50.
    EXPECT_EQ(f.hint, "the DAC's levels are 6-bit; an 8-bit 200 is 50");
    EXPECT_EQ(f.text(), "s.txt: line 2, column 13: colour level 200 is outside 0 to 63: the DAC's levels are "
                        "6-bit; an 8-bit 200 is 50");

    const CheckReport report = checkProject(m, inputs, "manifest.toml");
    EXPECT_EQ(report.lines, std::vector<std::string>{f.text()});
    EXPECT_EQ(report.summary("manifest.toml"), "manifest.toml: 1 finding");
    // Status 1 means findings in usable inputs; an input that cannot be used gives 2.
    EXPECT_EQ(report.status(), 1);
}

}  // namespace
}  // namespace intro::authoring
