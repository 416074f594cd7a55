#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "image/ProfileImageLoader.h"
#include "support/TempDir.h"
#include "support/WriterFixture.h"
#include "tools/Command.h"

namespace ostra {
namespace {

using test::ReadBytes;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteBytes(dir.File("SecProfile.bin"), test::SystemFileBytes(1));
        test::WriteBytes(dir.File("SecFlow.bin"), test::SystemFileBytes(2));
        test::WriteBytes(dir.File("SecVideo.bin"), test::SystemFileBytes(3));
    }
    test::TempDir dir;
};

TEST_F(CliTest, WriteThenLoadAndInspect) {
    // A profile file first, from the built-in profiles, then a card from it with firmware.
    CliRun made = Cli({"write", "--startup-dir", dir.Path().string(), "--out", dir.File("def.bin"),
                       "--profiles", dir.File("none.bin")});
    ASSERT_EQ(made.status, 0) << made.err;
    test::WriteText(dir.File("config.ini"),
                    "[InitFile]\r\nVccControl=9\r\n[Messages]\r\n"
                    "Warning4=Card ready\r\n");
    test::WriteText(dir.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    test::WriteBytes(dir.File("m.bin"), std::vector<std::uint8_t>(1000, 7));
    test::WriteBytes(dir.File("c.bin"), std::vector<std::uint8_t>(10, 8));
    CliRun card = Cli({"write", "--startup-dir", dir.Path().string(), "--out",
                       dir.File("record.bin"), "--card", "--firmware", "--date", "2005-03-27",
                       "--time", "13:05:09", "--correction", "-7", "--sync"});
    ASSERT_EQ(card.status, 0) << card.err;
    EXPECT_EQ(card.err, "Card ready\n");

    const auto image = ReadBytes(dir.File("record.bin"));
    ASSERT_EQ(image.size(), 18U * 512);
    const std::vector<std::uint8_t> clock(image.begin() + 10 * 512 + 28,
                                          image.begin() + 10 * 512 + 37);
    EXPECT_EQ(clock, (std::vector<std::uint8_t>{0, 13, 5, 9, 0, 5, 3, 27, 0xF9}));

    ProfileTable fromDef;
    ProfileTable fromCard;
    test::RecordingNotifier quiet;
    ASSERT_TRUE(LoadProfileImage(dir.File("def.bin"), 0, 7, fromDef, quiet));
    ASSERT_TRUE(LoadProfileImage(dir.File("record.bin"), 0, 7, fromCard, quiet));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        fromDef[slot][word::VccControl] = 9;  // the card carries config.ini's device setting
        EXPECT_EQ(fromCard[slot], fromDef[slot]) << slot;
    }

    CliRun text = Cli({"inspect", dir.File("record.bin")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.find("CRC BAD"), std::string::npos);
    EXPECT_NE(text.out.find("three zero sectors follow: a card image"), std::string::npos);
    EXPECT_NE(text.out.find("clock 13:05:09, date yy05-03-27, correction -7"), std::string::npos);

    CliRun json = Cli({"inspect", "--json", dir.File("record.bin")});
    EXPECT_EQ(json.status, 0);
    const auto doc = nlohmann::json::parse(json.out);
    EXPECT_TRUE(doc["good"].get<bool>());
    EXPECT_TRUE(doc["card"].get<bool>());
    EXPECT_EQ(doc["profiles"].size(), 8U);
    for (const auto& p : doc["profiles"]) {
        EXPECT_TRUE(p["crcGood"].get<bool>());
        EXPECT_TRUE(p["valid"].get<bool>());
    }
    EXPECT_TRUE(doc["settings"]["crcGood"].get<bool>());
    EXPECT_EQ(doc["settings"]["firmware"]["mSectors"], 2);
    EXPECT_EQ(doc["settings"]["firmware"]["cSectors"], 1);
}

TEST_F(CliTest, InspectFindsProblems) {
    test::WriteBytes(dir.File("short.bin"), std::vector<std::uint8_t>(1100, 0));
    CliRun shortFile = Cli({"inspect", dir.File("short.bin")});
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_NE(shortFile.out.find("NOT VALID"), std::string::npos);
    EXPECT_NE(shortFile.out.find("result: PROBLEMS FOUND"), std::string::npos);
    CliRun missing = Cli({"inspect", dir.File("none.bin")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ostra-card: cannot open " + dir.File("none.bin") + "\n");
}

TEST_F(CliTest, FailedWriteAndUsageErrors) {
    std::filesystem::remove(dir.File("SecFlow.bin"));
    CliRun failed =
        Cli({"write", "--startup-dir", dir.Path().string(), "--out", dir.File("x.bin")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Error load system file " + dir.File("SecFlow.bin") + "\n"),
              std::string::npos);

    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"inspect"},
        {"inspect", "a", "b"},
        {"write", "--out", "x"},
        {"write", "--startup-dir", "d"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2005-13-01"},
        {"write", "--startup-dir", "d", "--out", "x", "--time", "25:00:00"},
        {"write", "--startup-dir", "d", "--out", "x", "--correction", "7x"},
        {"write", "--startup-dir", "d", "--out", "x", "--bogus"},
        {"write", "--startup-dir"},
    };
    for (const auto& args : usage) {
        CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("inspect FILE [--json]"), std::string::npos);
}

}  // namespace
}  // namespace ostra
