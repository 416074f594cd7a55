// ostra-card format on what every system has: its arguments, its question and an image file
// taken as a card. Real cards are formatted by tests/system/real_card_format.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/NativePath.h"
#include "tools/CliFixture.h"
#include "tools/FormatCommand.h"

namespace ostra {
namespace {

using cli::FormatArguments;
using cli::FormatCommand;
using cli::ParseFormatArguments;

struct ParseRow {
    std::vector<std::string> args;
    const char* card;
    const char* label;
    FileSystemChoice fileSystem;
    bool erase;
    bool yes;
};

TEST(FormatArguments, WhatTheyAskFor) {
    const ParseRow rows[] = {
        {{"/dev/sdb"}, "/dev/sdb", "", FileSystemChoice::Auto, false, false},
        {{"--yes", "/media/ann/CARD/", "--label", "REC 1"},
         "/media/ann/CARD/",
         "REC 1",
         FileSystemChoice::Auto,
         false,
         true},
        {{"E:", "--fs", "fat32", "--erase"}, "E:", "", FileSystemChoice::Fat32, true, false},
        {{"card.img", "--fs", "exfat", "--fs", "auto"},
         "card.img",
         "",
         FileSystemChoice::Auto,
         false,
         false},
        {{"--fs", "exfat", "card.img"}, "card.img", "", FileSystemChoice::Exfat, false, false},
    };
    for (const ParseRow& row : rows) {
        const FormatArguments a = ParseFormatArguments(row.args);
        EXPECT_EQ(a.card, row.card);
        EXPECT_EQ(a.label, row.label);
        EXPECT_EQ(a.fileSystem, row.fileSystem) << row.card;
        EXPECT_EQ(a.erase, row.erase) << row.card;
        EXPECT_EQ(a.yes, row.yes) << row.card;
    }
}

TEST(FormatArguments, UsageErrorsSayWhatIsWrong) {
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{}, "format: which card?"},
        {{"--yes"}, "format: which card?"},
        {{"/dev/sdb", "/dev/sdc"}, "format: one card only, not also /dev/sdc"},
        {{"/dev/sdb", "--fs", "ntfs"}, "format: --fs takes auto, fat32 or exfat, not ntfs"},
        {{"/dev/sdb", "--fs"}, "format: --fs needs a value"},
        {{"/dev/sdb", "--label", "--yes"}, "format: --label needs a value, not the option --yes"},
        {{"/dev/sdb", "--quick"}, "format: unknown option --quick"},
    };
    for (const auto& [args, message] : rows) {
        try {
            ParseFormatArguments(args);
            ADD_FAILURE() << "no usage error for " << message;
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(error.message.rfind(message, 0), 0U) << error.message;
        }
    }
    const test::CliRun run = test::Cli({"format", "/dev/sdb", "--fs", "ntfs"});
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_NE(test::Cli({"--help"}).out.find("format CARD"), std::string::npos);
}

// An image file stands for a card: the question names it, and nothing is written unless the
// answer is yes.
class FormatImage : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteBytes(image, std::vector<std::uint8_t>(512, 0x5A));
        std::filesystem::resize_file(image, kBytes);
        before = Ends();
    }
    // The first and the last MiB, where a format writes (the table, the volume's structures, a
    // cleared copy of an old table).
    std::vector<std::uint8_t> Ends() const {
        constexpr std::size_t kPiece = std::size_t{1024} * 1024;
        std::ifstream in(FsPath(image), std::ios::binary);
        std::vector<std::uint8_t> bytes(2 * kPiece);
        in.read(reinterpret_cast<char*>(bytes.data()), kPiece);
        in.seekg(static_cast<std::streamoff>(kBytes - kPiece));
        in.read(reinterpret_cast<char*>(bytes.data() + kPiece), kPiece);
        return in ? bytes : std::vector<std::uint8_t>();
    }
    // Runs format with the answer given (nullopt: no one to ask), noting every question.
    test::CliRun Run(const std::vector<std::string>& args, std::optional<bool> answer) {
        FormatCommand command([&](const std::string& question) {
            asked.push_back(question);
            return answer;
        });
        std::ostringstream out;
        std::ostringstream err;
        const int status = command.Execute(args, out, err);
        return {status, out.str(), err.str()};
    }
    bool Untouched() const {
        return std::filesystem::file_size(FsPath(image)) == kBytes && Ends() == before;
    }
    bool HasPartitionTable() const {
        const std::vector<std::uint8_t> bytes = Ends();
        return bytes[510] == 0x55 && bytes[511] == 0xAA && bytes[450] != 0;
    }

    static constexpr std::uint64_t kBytes = std::uint64_t{64} * 1024 * 1024;
    test::TempDir dir;
    std::string image = dir.File("card.img");
    std::vector<std::uint8_t> before;
    std::vector<std::string> asked;
};

TEST_F(FormatImage, AsksAndFormatsOnlyOnYes) {
    const std::string question =
        "Format card.img (64.0 MB, " + image + ")? Everything on it is lost.";
    const test::CliRun no = Run({image, "--label", "REC"}, false);
    EXPECT_EQ(no.status, cli::kExitFailed);
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_TRUE(Untouched());

    const test::CliRun nobody = Run({image}, std::nullopt);
    EXPECT_EQ(nobody.status, cli::kExitUsage);
    EXPECT_NE(nobody.err.find("add --yes"), std::string::npos) << nobody.err;
    EXPECT_TRUE(Untouched());

    const test::CliRun yes = Run({image, "--label", "REC"}, true);
    ASSERT_EQ(yes.status, cli::kExitOk) << yes.err;
    EXPECT_EQ(yes.out.rfind("formatted " + image + ": FAT12, label REC, volume id ", 0), 0U)
        << yes.out;
    EXPECT_TRUE(HasPartitionTable());
}

TEST_F(FormatImage, YesAsksNothing) {
    const test::CliRun run = Run({image, "--fs", "exfat", "--yes"}, false);
    ASSERT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_TRUE(asked.empty());
    EXPECT_NE(run.out.find(": exFAT, no label"), std::string::npos) << run.out;
    EXPECT_TRUE(HasPartitionTable());
}

// What cannot be done is refused before the question, with nothing written.
TEST_F(FormatImage, RefusedBeforeTheQuestion) {
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{image, "--label", "MUCH TOO LONG A LABEL"}, " is not formatted: "},
        {{image, "--label", "A*B"}, " is not formatted: "},
        {{dir.File("missing.img")}, "missing.img"},
        {{dir.Text()}, "is neither a card's"},
    };
    for (const auto& [args, said] : rows) {
        const test::CliRun run = Run(args, true);
        EXPECT_EQ(run.status, cli::kExitFailed) << args[0];
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Untouched());
}

}  // namespace
}  // namespace ostra
