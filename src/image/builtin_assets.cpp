// The built-in picture block and banner, drawn at build time by
// assets/picture (the generated source defines intro::assets::generated).
#include "image/builtin_assets.h"

namespace intro::assets {

namespace generated {
std::span<const uint8_t> pictureBlock();
std::span<const uint8_t> banner();
}  // namespace generated

std::span<const uint8_t> builtinPictureBlock() { return generated::pictureBlock(); }
std::span<const uint8_t> builtinBanner() { return generated::banner(); }

}  // namespace intro::assets
