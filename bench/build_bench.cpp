// How long the builder's core takes to build a project in process, natively:
// the showcase (the built-in picture, a font, a tune and a long script) and
// a photo that is fitted to the screen and quantised. The studio's core does
// the same work in WebAssembly (docs/studio.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "authoring/project/build.h"
#include "authoring/project/manifest.h"
#include "authoring/project/new.h"

namespace {

using namespace intro::authoring;
namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void buildEach(benchmark::State& state, const std::string& manifestText, const MemoryInputs& inputs) {
    const Manifest manifest = readManifest(manifestText, "manifest.toml", "");
    for (auto _ : state) benchmark::DoNotOptimize(buildProject(manifest, inputs, "manifest.toml"));
}

void BM_BuildShowcase(benchmark::State& state) {
    MemoryInputs inputs;
    for (const auto& entry : fs::directory_iterator(fs::path(INTRO_SOURCE_DIR) / "examples/showcase"))
        inputs.files[entry.path().filename().string()] = fileBytes(entry.path());
    const auto& manifest = inputs.files.at("manifest.toml");
    buildEach(state, std::string(manifest.begin(), manifest.end()), inputs);
}
BENCHMARK(BM_BuildShowcase)->Unit(benchmark::kMillisecond);

// The starter project around a 480 x 300 photo-like picture: soft gradients
// over grain, thousands of colours (tests/studio/project_files.mjs makes the
// same picture for the studio's core).
void BM_BuildPhoto(benchmark::State& state) {
    MemoryInputs inputs;
    for (const ProjectFile& f : starterProject()) inputs.files[f.name] = f.bytes;
    DecodedPicture& photo = inputs.pictures["picture.png"];
    photo.width = 480;
    photo.height = 300;
    uint32_t seed = 12345;
    const auto level = [&](double v) {
        seed = seed * 1103515245u + 12345u;
        const double grain = double((seed >> 24) % 17) - 8;
        return static_cast<uint8_t>(std::clamp(std::lround(v + grain), 0L, 255L));
    };
    for (size_t y = 0; y < photo.height; ++y) {
        for (size_t x = 0; x < photo.width; ++x) {
            const double fx = double(x), fy = double(y);
            photo.rgba.push_back(level(128 + 100 * std::sin(fx / 37 + fy / 53)));
            photo.rgba.push_back(level(110 + 90 * std::cos(fx / 61 - fy / 29)));
            photo.rgba.push_back(level(90 + 80 * std::sin((fx + fy) / 45)));
            photo.rgba.push_back(255);
        }
    }
    inputs.files.erase("picture.png");
    const auto& manifest = inputs.files.at("manifest.toml");
    buildEach(state, std::string(manifest.begin(), manifest.end()), inputs);
}
BENCHMARK(BM_BuildPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
