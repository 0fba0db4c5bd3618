// GIF pictures, read with giflib: the first image of the file, with its own
// colour table or the file's global one. The logical screen is the picture;
// pixels the image does not cover take the background colour. Only that
// first image is decoded, line by line into the picture, so a file of many
// frames costs no more than its first.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "authoring/common/input_error.h"
#include "authoring/picture/indexed.h"

namespace intro::authoring {

namespace {

struct MemoryInput {
    std::span<const uint8_t> file;
    size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), in->file.size() - in->at);
    std::memcpy(out, in->file.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// giflib's reason, or that the file ended when it needed more.
[[noreturn]] void damaged(const MemoryInput& in, int error, const std::string& where) {
    const char* reason = GifErrorString(error);
    const bool ended = error == D_GIF_ERR_READ_FAILED || in.at == in.file.size();
    std::string text = ended    ? "the file ends early (truncated)"
                       : reason ? reason
                                : "error " + std::to_string(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    throw InputError("", "damaged GIF " + where + " (" + text + ")");
}

std::vector<Rgb8> colourTable(const ColorMapObject* map) {
    std::vector<Rgb8> table;
    if (!map) return table;
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        table.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return table;
}

}  // namespace

IndexedPicture readGif(std::span<const uint8_t> d) {
    MemoryInput input{d, 0};
    int error = 0;
    GifPtr gif(DGifOpen(&input, readFromMemory, &error));
    if (!gif) damaged(input, error, "header");
    requirePictureLimits(static_cast<uint64_t>(std::max(gif->SWidth, 0)),
                         static_cast<uint64_t>(std::max(gif->SHeight, 0)));
    IndexedPicture picture;
    picture.width = static_cast<size_t>(gif->SWidth);
    picture.height = static_cast<size_t>(gif->SHeight);
    picture.palette = colourTable(gif->SColorMap);
    const auto background = static_cast<uint8_t>(gif->SColorMap ? gif->SBackGroundColor : 0);

    // Each pass reads one record or ends, so the walk ends with the file.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) damaged(input, gif->Error, "block");
        if (record == TERMINATE_RECORD_TYPE) throw InputError("", "the GIF holds no image");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                damaged(input, gif->Error, "extension");
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    damaged(input, gif->Error, "extension");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) damaged(input, D_GIF_ERR_WRONG_RECORD, "block");

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            damaged(input, gif->Error, "image descriptor");
        const GifImageDesc& desc = gif->Image;
        const auto left = static_cast<size_t>(std::max(desc.Left, 0));
        const auto top = static_cast<size_t>(std::max(desc.Top, 0));
        const auto width = static_cast<size_t>(std::max(desc.Width, 0));
        const auto height = static_cast<size_t>(std::max(desc.Height, 0));
        if (left + width > picture.width || top + height > picture.height)
            throw InputError("", "the GIF's image (" + std::to_string(width) + " x " +
                                     std::to_string(height) + " at " + std::to_string(left) + ", " +
                                     std::to_string(top) + ") lies outside its " +
                                     std::to_string(picture.width) + " x " +
                                     std::to_string(picture.height) + " screen");
        if (desc.ColorMap) picture.palette = colourTable(desc.ColorMap);
        if (picture.palette.empty())
            picture.warnings.push_back("the GIF has no colour table; its colours are black");

        picture.indices.assign(picture.width * picture.height, background);
        // Interlaced rows come in four passes: every 8th from 0, every 8th
        // from 4, every 4th from 2, every 2nd from 1.
        std::vector<size_t> rowOrder;
        if (desc.Interlace) {
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (size_t y = start; y < height; y += step) rowOrder.push_back(y);
        } else {
            for (size_t y = 0; y < height; ++y) rowOrder.push_back(y);
        }
        for (size_t row = 0; row < height && width > 0; ++row) {
            const size_t y = top + rowOrder[row];
            GifPixelType* line = picture.indices.data() + y * picture.width + left;
            if (DGifGetLine(gif.get(), line, static_cast<int>(width)) == GIF_ERROR)
                damaged(input, gif->Error, "pixels in row " + std::to_string(y));
        }
        return picture;
    }
}

}  // namespace intro::authoring
