// introbuild's DOS program from the command line: from an image or straight
// from a project, the same bytes; a damaged image refused as every command
// refuses it, with nothing written.
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "host/dos/program_writer.h"

namespace {

using namespace e2e;

const std::string kIntrobuild = "'" INTRO_BINARY_DIR "/introbuild'";

// introplay's end-to-end fixture: a folder of the test's own and a shell in it.
using IntrobuildDos = IntroplayTest;

TEST_F(IntrobuildDos, WritesTheSameProgramFromAnImageOrItsProject) {
    if (!host::dos::dosPlayerBuiltIn()) {
        const Result r = shell(kIntrobuild + " dos '" INTRO_BINARY_DIR "/examples/showcase.img' -o SHOW.EXE");
        EXPECT_TRUE(refusedInOneLine(r, "the DOS player is not built in"));
        GTEST_SKIP() << "the DOS player is not built (no clang, ld.lld or nasm)";
    }
    const Result fromImage =
        shell(kIntrobuild + " dos '" INTRO_BINARY_DIR "/examples/showcase.img' -o SHOW.EXE -v");
    ASSERT_EQ(fromImage.status, 0) << fromImage.err;
    EXPECT_EQ(fromImage.out, "wrote SHOW.EXE\n");
    const Result fromProject = shell(kIntrobuild + " build '" INTRO_SOURCE_DIR
                                     "/examples/showcase/manifest.toml' --dos PROJECT.EXE -o show.img");
    ASSERT_EQ(fromProject.status, 0) << fromProject.err;
    const std::string exe = slurp(path("SHOW.EXE"));
    EXPECT_EQ(exe.substr(0, 2), "MZ");
    EXPECT_EQ(slurp(path("PROJECT.EXE")), exe);
    EXPECT_EQ(slurp(path("show.img")), slurp(INTRO_BINARY_DIR "/examples/showcase.img"));
}

TEST_F(IntrobuildDos, RefusesADamagedImageAndWritesNothing) {
    std::ofstream(path("short.img"), std::ios::binary) << std::string(1000, 'x');
    const Result r = shell(kIntrobuild + " dos short.img -o INTRO.EXE");
    EXPECT_TRUE(refusedInOneLine(r, "short.img: not an image (1000 bytes, an image has 128538)"));
    EXPECT_FALSE(fs::exists(path("INTRO.EXE")));
}

}  // namespace
