// ostra-card check on what every system has: its arguments, and an image file taken as a card
// (which stores what it claims). Real and counterfeit cards are checked by
// tests/system/real_card_check.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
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

    // An empty file is no card to check, and says so.
    test::WriteBytes(dir.File("empty.img"), {});
    const test::CliRun empty = test::Cli({"check", dir.File("empty.img")});
    EXPECT_EQ(empty.status, cli::kExitFailed);
    EXPECT_NE(empty.err.find("empty.img: it holds not one whole sector to check"),
              std::string::npos)
        << empty.err;

    const test::CliRun missing = test::Cli({"check", dir.File("missing.img")});
    EXPECT_EQ(missing.status, cli::kExitFailed);
    EXPECT_NE(missing.err.find("missing.img"), std::string::npos) << missing.err;
}

// What a script reads: exit 0 only for a card that stores all it claims; a counterfeit, damaged
// or stopped check fails, in JSON and in text alike, and names the verdict.
TEST(CheckCommand, OnlyAGenuineCardExitsZero) {
    const struct {
        ProbeVerdict verdict;
        CardFailure failure;
        int status;
    } rows[] = {
        {ProbeVerdict::Genuine, CardFailure::None, cli::kExitOk},
        {ProbeVerdict::Counterfeit, CardFailure::Wraps, cli::kExitFailed},
        {ProbeVerdict::Counterfeit, CardFailure::Lost, cli::kExitFailed},
        {ProbeVerdict::Damaged, CardFailure::IoError, cli::kExitFailed},
        {ProbeVerdict::Damaged, CardFailure::Lost, cli::kExitFailed},
        {ProbeVerdict::Stopped, CardFailure::None, cli::kExitFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(VerdictName(row.verdict));
        ProbeReport report;
        report.verdict = row.verdict;
        report.failure = row.failure;
        report.announcedBytes = std::uint64_t{1} << 30;
        report.usableBytes =
            row.verdict == ProbeVerdict::Genuine ? report.announcedBytes : 96 << 20;
        if (row.failure != CardFailure::None) {
            report.firstBadOffset = report.usableBytes;
        }
        for (const bool json : {true, false}) {
            std::ostringstream out;
            EXPECT_EQ(cli::ReportProbe("/dev/sdx", report, 1.0, json, out), row.status);
            if (json) {
                EXPECT_EQ(nlohmann::json::parse(out.str())["verdict"], VerdictName(row.verdict));
            } else {
                EXPECT_EQ(out.str().rfind(std::string("/dev/sdx: ") + VerdictName(row.verdict), 0),
                          0U)
                    << out.str();
            }
        }
    }
}

// The full check likewise; a card it could not fill at all told nothing, so it fails too.
TEST(CheckCommand, OnlyAFullCheckThatFilledAGenuineCardExitsZero) {
    const struct {
        ProbeVerdict verdict;
        std::uint64_t filled;
        int status;
    } rows[] = {
        {ProbeVerdict::Genuine, 20 << 20, cli::kExitOk},
        {ProbeVerdict::Genuine, 0, cli::kExitFailed},
        {ProbeVerdict::Counterfeit, 20 << 20, cli::kExitFailed},
        {ProbeVerdict::Damaged, 20 << 20, cli::kExitFailed},
        {ProbeVerdict::Stopped, 4 << 20, cli::kExitFailed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(VerdictName(row.verdict)) + " " + std::to_string(row.filled));
        FullCheckReport report;
        report.verdict = row.verdict;
        report.freeBytes = 24 << 20;
        report.filledBytes = row.filled;
        report.intactBytes = row.verdict == ProbeVerdict::Genuine ? row.filled : 10 << 20;
        // A file it left behind is named on the error stream, and in the JSON.
        const std::string left = "/media/u/CARD/ostra-check-0002.tmp could not be removed";
        report.notes = {Phrase::Verbatim(left)};
        for (const bool json : {true, false}) {
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(cli::ReportFullCheck("/media/u/CARD/", report, 1.0, json, out, err),
                      row.status);
            EXPECT_NE(err.str().find("ostra-card: note: " + left + "\n"), std::string::npos);
            if (json) {
                EXPECT_EQ(nlohmann::json::parse(out.str())["notes"], nlohmann::json({left}));
            }
        }
    }
}

}  // namespace
}  // namespace ostra
