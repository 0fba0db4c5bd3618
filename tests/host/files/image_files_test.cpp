/*
 * Runs image saving and loading against a real directory and checks both the bytes written and
 * what is left behind when a step fails. The fixture gives each test its own directory and removes
 * it afterwards. write() plants files of a chosen length, errorOf() turns a refused load into its
 * message, and entries() lists the directory so that a stray temporary or partial file shows up.
 */
#include "host/files/image_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/files/atomic_output.h"
#include "image/default_image.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;
using intro::ImageFileError;
using intro::IntroImage;
using intro::kImageFileSize;

class ImageFileTest : public ::testing::Test {
   protected:
    void SetUp() override {
        dir_ = freshTestDirectory("image_file_test");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, size_t size) {
        const fs::path p = dir_ / name;
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before a test uses the path.
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        return p;
    }
    // Directory order is unspecified, so comparing the result with a list is only reliable while
    // at most one name is expected.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }
    // An empty result means the load succeeded, which makes the callers' searches for message text
    // fail. Exceptions of other types pass through to the test.
    static std::string errorOf(const fs::path& p) {
        try {
            host::loadImageFile(p);
        } catch (const ImageFileError& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
};

TEST_F(ImageFileTest, SaveThenLoadGivesTheSameImageInBlockOrder) {
    IntroImage image = intro::makeDefaultImage();
    // Different markers at both ends of both parts reveal a swap or a shift by one byte. They stay
    // below 0x80 so that they compare equal even where char is signed.
    image.blocks.front() = 0x11;
    image.blocks.back() = 0x22;
    image.exitBanner.front() = 0x33;
    image.exitBanner.back() = 0x44;
    const fs::path p = dir_ / "a.img";
    host::saveImageFile(image, p);

    EXPECT_EQ(fs::file_size(p), kImageFileSize);
    std::ifstream in(p, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(raw[0], 0x11);
    EXPECT_EQ(raw[intro::kBlocksSize - 1], 0x22);
    EXPECT_EQ(raw[intro::kBlocksSize], 0x33);  // the ExitBanner comes last
    EXPECT_EQ(raw[kImageFileSize - 1], 0x44);

    const IntroImage back = host::loadImageFile(p);
    EXPECT_EQ(back.blocks, image.blocks);
    EXPECT_EQ(back.exitBanner, image.exitBanner);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.img"});  // no temporary left over
}

TEST_F(ImageFileTest, WrongSizesAndUnreadableFilesNameTheFileAndTheReason) {
    // An empty file, a short one, and one byte to either side of the only size accepted.
    for (const size_t size : {size_t{0}, size_t{100}, kImageFileSize - 1, kImageFileSize + 1}) {
        const fs::path p = write("size" + std::to_string(size), size);
        const std::string message = errorOf(p);
        EXPECT_NE(message.find(p.string() + ": not an image (" + std::to_string(size) + " bytes"),
                  std::string::npos)
            << message;
    }
    EXPECT_NE(errorOf(dir_ / "missing.img").find("missing.img: cannot be read (No such file"),
              std::string::npos);
    EXPECT_NE(errorOf(dir_).find("is a directory"), std::string::npos);
}

TEST_F(ImageFileTest, FailedSaveLeavesNoPartialFileAndKeepsTheOldOne) {
    const IntroImage image = intro::makeDefaultImage();
    // Into a directory that does not exist: nothing appears anywhere.
    EXPECT_THROW(host::saveImageFile(image, dir_ / "nowhere" / "a.img"), host::OutputError);
    EXPECT_TRUE(entries().empty());

    // Over a directory: refused before anything is written.
    fs::create_directories(dir_ / "taken" / "inside");
    // Caught by hand because the message is compared too; the failure after the save covers the
    // case where nothing is thrown.
    try {
        host::saveImageFile(image, dir_ / "taken");
        ADD_FAILURE() << "saved over a directory";
    } catch (const host::OutputError& e) {
        EXPECT_EQ(std::string(e.what()), (dir_ / "taken").string() + ": is a directory");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));

    // Over an existing file: replaced whole.
    const fs::path old = write("old.img", 10);
    // The old file has 10 bytes, so the exact image size afterwards rules out both an append and
    // an untouched file.
    host::saveImageFile(image, old);
    EXPECT_EQ(fs::file_size(old), kImageFileSize);
}

}  // namespace
