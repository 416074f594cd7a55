#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Version.h"
#include "image/ProfileImageLoader.h"
#include "support/TempDir.h"
#include "support/WriterFixture.h"
#include "system/NativePath.h"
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
    // A profile file first, from the built-in profiles (the folder has no def.bin yet: said, not
    // an error), then a card from it with firmware.
    CliRun made = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("def.bin")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("no slot was read; they hold the built-in profiles"),
              std::string::npos);
    test::WriteText(dir.File("config.ini"),
                    "[InitFile]\r\nVccControl=9\r\n[Messages]\r\n"
                    "Warning4=Card ready\r\n");
    test::WriteText(dir.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    test::WriteBytes(dir.File("m.bin"), std::vector<std::uint8_t>(1000, 7));
    test::WriteBytes(dir.File("c.bin"), std::vector<std::uint8_t>(10, 8));
    CliRun card = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("record.bin"),
                       "--card", "--firmware", "--date", "2005-03-27", "--time", "13:05:09",
                       "--correction", "-7", "--sync"});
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
    EXPECT_EQ(missing.err, "ostra-card: cannot open " + dir.File("none.bin") +
                               " (missing, unreadable or not a regular file)\n");
}

TEST_F(CliTest, ProfilesFileMustLoadWhole) {
    test::WriteBytes(dir.File("short.bin"), std::vector<std::uint8_t>(4607, 0));
    test::WriteBytes(dir.File("out.bin"), {1, 2, 3});
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {dir.File("none.bin"), "cannot be opened"},
        {dir.File("short.bin"), "shorter than 4608 bytes"},
    };
    for (const Case& c : cases) {
        CliRun run = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("out.bin"),
                          "--profiles", c.file});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("no slot was read; nothing written"), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(dir.File("out.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // A set whose fourth record fails the check: the slots not read are named.
    CliRun made = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("ok.bin")});
    ASSERT_EQ(made.status, 0) << made.err;
    auto bytes = ReadBytes(dir.File("ok.bin"));
    bytes[4 * 512 + 23 * 4] ^= 0x7F;  // EndMark of slot 3
    test::WriteBytes(dir.File("bad.bin"), bytes);
    CliRun bad = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("out.bin"),
                      "--profiles", dir.File("bad.bin")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("the record of slot 3 fails the recorder's checks; slots 3 to 7 were "
                           "not read; nothing written"),
              std::string::npos)
        << bad.err;
}

TEST_F(CliTest, DatesCorrectionsAndVersion) {
    struct Case {
        std::vector<std::string> extra;
        std::size_t byte;  // offset in the image
        std::uint8_t value;
    };
    const Case cases[] = {
        {{"--date", "2004-02-29"}, 10 * 512 + 35, 29},
        {{"--date", "2000-02-29"}, 10 * 512 + 33, 0},
        {{"--correction", "+5"}, 10 * 512 + 36, 5},
        {{"--correction", "-5"}, 10 * 512 + 36, 0xFB},
        {{"--correction", "5"}, 10 * 512 + 36, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"write", "--startup-dir", dir.Text(), "--out",
                                      dir.File("p.bin")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CliRun run = Cli(args);
        ASSERT_EQ(run.status, 0) << c.extra[1] << run.err;
        EXPECT_EQ(ReadBytes(dir.File("p.bin"))[c.byte], c.value) << c.extra[1];
    }
    CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("ostra-card ") + OSTRA_VERSION + "\n");
}

TEST_F(CliTest, InspectReadsOnlyWhatTheLayoutNeeds) {
    CliRun made =
        Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("card.bin"), "--card"});
    ASSERT_EQ(made.status, 0) << made.err;
    auto card = ReadBytes(dir.File("card.bin"));
    ASSERT_EQ(Cli({"inspect", dir.File("card.bin")}).status, 0);

    // Junk after the three zero sectors, or after the last system sector of a profile file.
    struct Case {
        std::size_t keep;  // bytes of the card image kept
        std::size_t junk;
        std::string says;
    };
    const Case cases[] = {
        {7680, 100, "100 bytes after the end of the image"},
        {7680, 512, "512 bytes after the end of the image"},
        {6144, 7, "7 bytes after the end of the image"},
        {6144 + 512, 0, "512 bytes after the end of the image"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(card.begin(), card.begin() + static_cast<long>(c.keep));
        bytes.resize(c.keep + c.junk, 0xEE);
        test::WriteBytes(dir.File("junk.bin"), bytes);
        CliRun run = Cli({"inspect", dir.File("junk.bin")});
        EXPECT_EQ(run.status, 1) << c.says;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("result: PROBLEMS FOUND"), std::string::npos);
    }

    // A card image followed by gigabytes of holes is read in a moment, without the memory; past
    // 4 GiB, so offsets must be 64-bit everywhere.
    test::WriteBytes(dir.File("huge.bin"), card);
    std::error_code ec;
    const std::uint64_t size = std::uint64_t{5} << 30;
    std::filesystem::resize_file(FsPath(dir.File("huge.bin")), size, ec);
    if (ec) {
        GTEST_SKIP() << "this file system holds no 5 GiB sparse file: " << ec.message();
    }
    CliRun huge = Cli({"inspect", "--json", dir.File("huge.bin")});
    EXPECT_EQ(huge.status, 1);
    const auto doc = nlohmann::json::parse(huge.out);
    EXPECT_TRUE(doc["card"].get<bool>());
    EXPECT_EQ(doc["size"].get<std::uint64_t>(), size);
    EXPECT_EQ(doc["bytesAfterImage"].get<std::uint64_t>(), size - 7680);
}

// A start-up folder and output names in Cyrillic and with a euro sign behave as ASCII ones do.
TEST(CliUnicodeTest, NonAsciiFoldersGiveTheSameBytes) {
    test::TempDir ascii;
    test::TempDir other("Карта-€-");
    for (const test::TempDir* dir : {&ascii, &other}) {
        test::WriteBytes(dir->File("SecProfile.bin"), test::SystemFileBytes(1));
        test::WriteBytes(dir->File("SecFlow.bin"), test::SystemFileBytes(2));
        test::WriteBytes(dir->File("SecVideo.bin"), test::SystemFileBytes(3));
        test::WriteText(dir->File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
        test::WriteBytes(dir->File("m.bin"), std::vector<std::uint8_t>(1000, 7));
        test::WriteBytes(dir->File("c.bin"), std::vector<std::uint8_t>(10, 8));
    }
    const std::vector<std::string> clock{"--date", "2005-03-27", "--time", "13:05:09"};
    auto write = [&](const test::TempDir& dir, const std::string& out, bool card) {
        std::vector<std::string> args{"write", "--startup-dir", dir.Text(), "--out",
                                      out,     "--firmware"};
        args.insert(args.end(), clock.begin(), clock.end());
        if (card) {
            args.push_back("--card");
        }
        return Cli(args);
    };
    ASSERT_EQ(write(ascii, ascii.File("record.bin"), true).status, 0);
    CliRun card = write(other, other.File("record.bin"), true);
    ASSERT_EQ(card.status, 0) << card.err;
    EXPECT_EQ(ReadBytes(other.File("record.bin")), ReadBytes(ascii.File("record.bin")));
    EXPECT_EQ(Cli({"inspect", other.File("record.bin")}).status, 0);

    // A saved profile file replaces an existing one whole, with nothing left beside it.
    const std::string saved = other.File("Профиль €.bin");
    test::WriteBytes(saved, std::vector<std::uint8_t>(100, 0xEE));
    ASSERT_EQ(write(ascii, ascii.File("p.bin"), false).status, 0);
    CliRun profile = write(other, saved, false);
    ASSERT_EQ(profile.status, 0) << profile.err;
    EXPECT_EQ(ReadBytes(saved), ReadBytes(ascii.File("p.bin")));
    for (const auto& entry : std::filesystem::directory_iterator(other.Path())) {
        EXPECT_NE(entry.path().extension(), ".tmp");
    }
    EXPECT_EQ(Cli({"inspect", saved}).status, 0);
}

#ifndef _WIN32
// Without --startup-dir, from a folder that holds none of the recorder's files: the per-user
// folder is made, and the message names the file that is missing there.
TEST(CliStartupFolderTest, PerUserFolderByDefault) {
    test::TempDir data;
    test::TempDir elsewhere;
    const std::string saved =
        std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", data.Text().c_str(), 1);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    CliRun run = Cli({"write", "--out", elsewhere.File("p.bin")});
    std::filesystem::current_path(cwd);
    if (saved.empty()) {
        ::unsetenv("XDG_DATA_HOME");
    } else {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "OstraManager"));
    EXPECT_NE(run.err.find("Error load system file " + data.File("OstraManager/SecFlow.bin")),
              std::string::npos)
        << run.err;
}
#endif

TEST_F(CliTest, FailedWriteAndUsageErrors) {
    std::filesystem::remove(dir.File("SecFlow.bin"));
    CliRun failed = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("x.bin")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Error load system file " + dir.File("SecFlow.bin") + "\n"),
              std::string::npos);

    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"inspect"},
        {"inspect", "a", "b"},
        {"write", "--startup-dir", "d"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2005-13-01"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2005-02-29"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2005-02-31"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2100-02-29"},
        {"write", "--startup-dir", "d", "--out", "x", "--date", "2005-04-31"},
        {"write", "--startup-dir", "d", "--out", "x", "--time", "25:00:00"},
        {"write", "--startup-dir", "d", "--out", "x", "--correction", "7x"},
        {"write", "--startup-dir", "d", "--out", "x", "--correction", "+-7"},
        {"write", "--startup-dir", "d", "--out", "x", "--correction", "+"},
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
