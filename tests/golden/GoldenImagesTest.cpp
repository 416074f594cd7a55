// Whole images, the product itself: each folder here is a start-up folder, the arguments of
// `ostra-card write` (args) and the image it must give (expected.bin), byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ImageDiff.h"
#include "support/TempDir.h"
#include "system/NativePath.h"
#include "tools/Command.h"

namespace ostra {
namespace {

namespace fs = std::filesystem;

// The folders are listed when the test program runs, so a new case needs no change here. Directory
// order is unspecified, hence the sort.
std::vector<std::string> Cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(OSTRA_GOLDEN_DIR))) {
        if (entry.is_directory()) {
            names.push_back(Utf8Path(entry.path().filename()));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenImage : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenImage, WriteGivesTheExpectedImage) {
    const std::string folder = Utf8Path(FsPath(OSTRA_GOLDEN_DIR) / FsPath(GetParam()));
    std::ifstream argsFile(FsPath(folder) / "args");
    std::vector<std::string> args{"write", "--startup-dir", folder};
    // Arguments are split at white space and quotes mean nothing, so no single argument can hold a
    // space.
    for (std::string arg; argsFile >> arg;) {
        args.push_back(arg);
    }
    test::TempDir out;
    // The image goes to a temporary folder, which keeps the golden folder as it was.
    args.insert(args.end(), {"--out", out.File("image.bin")});
    std::ostringstream stdoutText;
    std::ostringstream stderrText;
    // Without a finished image there is nothing to compare, so the test stops here and shows what
    // the command printed as its error.
    ASSERT_EQ(cli::RunCli(args, stdoutText, stderrText), cli::kExitOk) << stderrText.str();
    const auto expected = test::ReadBytes(Utf8Path(FsPath(folder) / "expected.bin"));
    const auto actual = test::ReadBytes(out.File("image.bin"));
    // An empty string means equal; otherwise the failure names the sector and field.
    EXPECT_EQ(test::FirstDifference(expected, actual), "");
}

// Test names may not hold a dash, so it becomes an underscore. Two folders that differ only in
// that character would get the same name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Folders, GoldenImage, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// The report names the field: a test of the test's own eyes.
TEST(ImageDiff, NamesTheFieldThatDiffers) {
    std::vector<std::uint8_t> image(15 * 512, 0);
    auto changed = image;
    // Byte 16 of sector 4 is the lowest byte of word 4, so the word reads as 6.
    changed[4 * 512 + 4 * 4] = 6;
    EXPECT_EQ(test::FirstDifference(image, changed),
              "sector 4 (profile slot 3), word 4 (Fps): expected 0, got 6");
    changed = image;
    changed[10 * 512 + 36] = 0xF9;
    EXPECT_EQ(test::FirstDifference(image, changed),
              "sector 10 (settings), correction: expected 0, got 249");
    changed = image;
    // One sector is cut off, from 7680 bytes to 7168. What remains is equal, so the report points
    // to the first missing byte.
    changed.resize(14 * 512);
    EXPECT_EQ(test::FirstDifference(image, changed),
              "sector 14 (after the last system sector), byte 0: lengths differ, expected 7680 "
              "bytes, got 7168");
    EXPECT_EQ(test::FirstDifference(image, image), "");
}

}  // namespace
}  // namespace ostra
