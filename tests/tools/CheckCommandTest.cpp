// ostra-card check on what every system has: its arguments, and an image file taken as a card
// (which stores what it claims). Real and counterfeit cards are checked by
// tests/system/real_card_check.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/NativePath.h"
#include "tools/CheckCommand.h"
#include "tools/CliFixture.h"

namespace ostra {
namespace {

std::vector<char> Contents(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(FsPath(path))));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

TEST(CheckArguments, WhatTheyAskForAndUsageErrors) {
    EXPECT_EQ(cli::ParseCheckArguments({"/dev/sdb"}).card, "/dev/sdb");
    EXPECT_FALSE(cli::ParseCheckArguments({"/dev/sdb"}).json);
    EXPECT_TRUE(cli::ParseCheckArguments({"--json", "E:"}).json);
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{}, "check: which card?"},
        {{"--json"}, "check: which card?"},
        {{"/dev/sdb", "/dev/sdc"}, "check: one card only, not also /dev/sdc"},
        {{"/dev/sdb", "--quick"}, "check: unknown option --quick"},
    };
    for (const auto& [args, message] : rows) {
        try {
            cli::ParseCheckArguments(args);
            ADD_FAILURE() << "no usage error for " << message;
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(error.message.rfind(message, 0), 0U) << error.message;
        }
    }
    EXPECT_EQ(test::Cli({"check", "/dev/sdb", "--quick"}).status, cli::kExitUsage);
    EXPECT_NE(test::Cli({"--help"}).out.find("check CARD"), std::string::npos);
}

// An image file is a card that stores all it claims: it passes, and keeps every byte.
TEST(CheckCommand, AnImageFilePassesUnchanged) {
    test::TempDir dir;
    const std::string image = dir.File("card.img");
    std::vector<std::uint8_t> bytes(3 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 512);
    }
    test::WriteBytes(image, bytes);
    std::filesystem::resize_file(FsPath(image), 64 << 20);
    const std::vector<char> before = Contents(image);

    const test::CliRun run = test::Cli({"check", image, "--json"});
    ASSERT_EQ(run.status, cli::kExitOk) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["verdict"], "genuine");
    EXPECT_EQ(j["announcedBytes"], 64 << 20);
    EXPECT_EQ(j["usableBytes"], 64 << 20);
    EXPECT_TRUE(j["firstBadOffset"].is_null());
    EXPECT_TRUE(j["failure"].is_null());
    EXPECT_EQ(j["message"], "This card stores all the 64.0 MB it claims.");
    EXPECT_EQ(Contents(image), before);

    const test::CliRun text = test::Cli({"check", image});
    EXPECT_EQ(text.status, cli::kExitOk);
    EXPECT_EQ(text.out.rfind(image + ": genuine (checked in ", 0), 0U) << text.out;
    EXPECT_EQ(Contents(image), before);

    const test::CliRun missing = test::Cli({"check", dir.File("missing.img")});
    EXPECT_EQ(missing.status, cli::kExitFailed);
    EXPECT_NE(missing.err.find("missing.img"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace ostra
