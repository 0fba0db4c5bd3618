// The DOS program's C++ entry: the image it carries is checked, then played.
#include "core/run_intro.h"
#include "dos/dos_seam.h"
#include "dos/image_seal.h"

// Where introbuild puts the image; the linker script places it above the
// code, data and stacks.
__attribute__((section(".intro_image"))) intro::dos::SealedImage dos_image;

extern "C" [[noreturn]] void dos_main() {
    using namespace intro;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&dos_image.image);
    if (!dos::sealMatches(dos_image.seal, bytes)) {
        dos::writeError("the image in this program is damaged (its checksum does not match)");
        dos::exitProcess(1);
    }
    dos::DosSeam seam;
    Player player{dos_image.image, seam};
    runIntro(player);
}
