#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Version.h"
#include "image/CardLayout.h"
#include "image/Crc8.h"
#include "image/ProfileImageLoader.h"
#include "support/TempDir.h"
#include "support/WriterFixture.h"
#include "system/NativePath.h"
#include "system/StartupFolder.h"
#include "tools/CliFixture.h"

namespace ostra {
namespace {

using test::Cli;
using test::CliRun;
using test::CliTest;
using test::ReadBytes;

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
    // v.txt's three values, in their order.
    EXPECT_EQ(doc["settings"]["firmware"]["version"], nlohmann::json({1, 2, 3}));
    EXPECT_NE(text.out.find("version 1.2.3,"), std::string::npos) << text.out;
}

TEST_F(CliTest, InspectFindsProblems) {
    test::WriteBytes(dir.File("short.bin"), std::vector<std::uint8_t>(1100, 0));
    CliRun shortFile = Cli({"inspect", dir.File("short.bin")});
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_NE(shortFile.out.find("NOT VALID"), std::string::npos);
    EXPECT_NE(shortFile.out.find("result: PROBLEMS FOUND"), std::string::npos);
    CliRun missing = Cli({"inspect", dir.File("none.bin")});
    EXPECT_EQ(missing.status, 1);
    const std::string cannot =
        "cannot open " + dir.File("none.bin") + " (missing, unreadable or not a regular file)";
    EXPECT_EQ(missing.err, "ostra-card: " + cannot + "\n");
    // With --json, a file that cannot be read still gives one document, saying why.
    CliRun missingJson = Cli({"inspect", "--json", dir.File("none.bin")});
    EXPECT_EQ(missingJson.status, 1);
    const auto doc = nlohmann::json::parse(missingJson.out);
    EXPECT_EQ(doc["file"], dir.File("none.bin"));
    EXPECT_EQ(doc["error"], cannot);
    EXPECT_FALSE(doc.contains("fileEscaped"));
}

// A settings sector whose CRC holds but whose clock no writer can produce is a finding that
// names each impossible field; every real date, 29 February of a year divisible by 4 included,
// is not.
TEST_F(CliTest, InspectChecksTheClock) {
    ASSERT_EQ(Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("card.bin"), "--card",
                   "--date", "2024-02-29", "--time", "23:59:59", "--correction", "-59"})
                  .status,
              0);
    const auto good = ReadBytes(dir.File("card.bin"));
    using namespace settings;
    const std::size_t at = kSettingsSectorIndex * kSectorSize;
    const struct {
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
        std::vector<std::string> found;
    } cases[] = {
        {{}, {}},
        {{{kHourByte, 99}, {kMinuteByte, 77}, {kSecondByte, 200}},
         {"hour 99", "minute 77", "second 200"}},
        // The first value past each field's range, and the last one in it.
        {{{kHourByte, 24}, {kMinuteByte, 60}, {kSecondByte, 60}},
         {"hour 24", "minute 60", "second 60"}},
        {{{kYearByte, 99}, {kMonthByte, 12}, {kDayByte, 31}, {kCorrectionByte, 59}}, {}},
        {{{kMonthByte, 1}, {kDayByte, 32}}, {"day 32"}},
        {{{kMonthByte, 0}, {kDayByte, 40}}, {"month 0", "day 40"}},
        {{{kMonthByte, 13}}, {"month 13"}},
        {{{kYearByte, 100}}, {"year 100"}},
        {{{kYearByte, 23}}, {"day 29"}},  // 29 February of a year that is no leap year
        {{{kMonthByte, 4}, {kDayByte, 31}}, {"day 31"}},
        {{{kDayByte, 0}}, {"day 0"}},
        {{{kCorrectionByte, 60}}, {"correction 60"}},
        {{{kCorrectionByte, 0xC4}}, {"correction -60"}},
    };
    for (const auto& c : cases) {
        auto image = good;
        for (const auto& [byte, value] : c.bytes) {
            image[at + byte] = value;
        }
        image[at + kCrcByte] = ComputeCrc8(image.data() + at, kCrcByte);
        test::WriteBytes(dir.File("clock.bin"), image);
        const CliRun text = Cli({"inspect", dir.File("clock.bin")});
        const CliRun json = Cli({"inspect", "--json", dir.File("clock.bin")});
        EXPECT_EQ(text.status, c.found.empty() ? 0 : 1) << text.out;
        EXPECT_EQ(json.status, text.status);
        EXPECT_EQ(nlohmann::json::parse(json.out)["settings"]["impossibleClock"],
                  nlohmann::json(c.found));
        for (const std::string& field : c.found) {
            EXPECT_NE(text.out.find("IMPOSSIBLE clock value: " + field + "\n"), std::string::npos)
                << text.out;
        }
    }
}

// One list of the files that make the working directory the start-up folder: the help and the
// documents say the code's own.
TEST(CliStartupFolderTest, EveryDocumentNamesTheSameMarkerFiles) {
    const std::string rule = "any of " + StartupMarkerList().English() + " as an ordinary file";
    auto flat = [](std::string text) {
        std::string out;
        for (const char c : text) {
            const bool space = c == ' ' || c == '\n' || c == '\r';
            if (!space || (!out.empty() && out.back() != ' ')) {
                out += space ? ' ' : c;
            }
        }
        return out;
    };
    EXPECT_NE(flat(Cli({"--help"}).out).find(rule), std::string::npos);
    for (const char* document : {"README.md", "doc/man/OstraManager.1", "doc/man/ostra-card.1"}) {
        const auto bytes = ReadBytes(std::string(OSTRA_SOURCE_DIR) + "/" + document);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(flat(text).find(rule), std::string::npos) << document;
    }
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
        bool cut = false;  // a correction beyond what the recorder takes, said once
    };
    const Case cases[] = {
        {{"--date", "2004-02-29"}, 10 * 512 + 35, 29},
        {{"--date", "2000-02-29"}, 10 * 512 + 33, 0},
        {{"--date", "1970-01-01"}, 10 * 512 + 33, 70},
        {{"--date", "3000-12-31"}, 10 * 512 + 35, 31},
        {{"--time", "23:59:59"}, 10 * 512 + 29, 23},
        {{"--time", "23:59:59"}, 10 * 512 + 31, 59},
        {{"--correction", "+5"}, 10 * 512 + 36, 5},
        {{"--correction", "-5"}, 10 * 512 + 36, 0xFB},
        {{"--correction", "5"}, 10 * 512 + 36, 5},
        {{"--correction", "59"}, 10 * 512 + 36, 59},
        {{"--correction", "-59"}, 10 * 512 + 36, 0xC5},
        {{"--correction", "60"}, 10 * 512 + 36, 59, true},
        {{"--correction", "75"}, 10 * 512 + 36, 59, true},
        {{"--correction", "-60"}, 10 * 512 + 36, 0xC5, true},
        {{"--correction", "-128"}, 10 * 512 + 36, 0xC5, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"write", "--startup-dir", dir.Text(), "--out",
                                      dir.File("p.bin")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CliRun run = Cli(args);
        ASSERT_EQ(run.status, 0) << c.extra[1] << run.err;
        EXPECT_EQ(ReadBytes(dir.File("p.bin"))[c.byte], c.value) << c.extra[1];
        const std::size_t said = run.err.find("is more than 59 either way: ");
        EXPECT_EQ(said != std::string::npos, c.cut) << run.err;
        if (c.cut) {
            EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                      "ostra-card: --correction " + c.extra[1] + " is more than 59 either way: " +
                          (c.value == 59 ? "59" : "-59") + " is written\n");
        }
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

// An exported set's names are the tab texts config.ini gives, as the window shows them: UTF-8
// as it stands, a text in the recorder's code page (1251) converted to UTF-8.
TEST_F(CliTest, ExportNamesAreTheTabTexts) {
    test::WriteText(dir.File("config.ini"),
                    "[Profiles]\r\nProf1=\xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE\r\n"
                    "Prof2=\xCB\xE5\xF2\xEE\r\nProf8=Night\r\n");
    const CliRun run = Cli({"export", "--startup-dir", dir.Text()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> names;
    for (const auto& profile : doc["profiles"]) {
        names.push_back(profile["name"].get<std::string>());
    }
    const std::string summer = "\xD0\x9B\xD0\xB5\xD1\x82\xD0\xBE";  // the same word both times
    EXPECT_EQ(names, (std::vector<std::string>{summer, summer, "Profile3", "Profile4", "Profile5",
                                               "Profile6", "Profile7", "Night"}));
}

// inspect --json and export speak one vocabulary: a profile read from an image has the members,
// in the order and with the labels, of the set exported from that image; the labels of the words
// set by buttons are those of the set the image was written from.
TEST_F(CliTest, InspectAndExportNameAProfileAlike) {
    const CliRun built = Cli({"export", "--startup-dir", dir.Text()});
    ASSERT_EQ(built.status, 0) << built.err;
    auto set = nlohmann::ordered_json::parse(built.out);
    // Between them the slots use every label of the words set by buttons.
    const char* const sizes[] = {"PAL 704x288",  "PAL 352x288",  "PAL 176x144",
                                 "NTSC 704x240", "NTSC 352x240", "NTSC 176x120"};
    const char* const compressions[] = {"Quality", "High", "Low"};
    const int fps[] = {25, 12, 6, 3, 1};
    for (std::size_t slot = 0; slot < 8; ++slot) {
        auto& p = set["profiles"][slot];
        p["frameSize"] = sizes[slot % 6];
        p["compression"] = compressions[slot % 3];
        p["fps"] = fps[slot % 5];
        p["colour"] = slot % 2 == 0;
        p["sampleRateHz"] = slot % 2 == 0 ? 16000 : 8000;
        p["recordType"] = slot % 2 == 0 ? "Linear" : "Circular";
    }
    test::WriteText(dir.File("set.json"), set.dump(2));
    const CliRun written = Cli({"write", "--startup-dir", dir.Text(), "--profiles",
                                dir.File("set.json"), "--out", dir.File("p.bin")});
    ASSERT_EQ(written.status, 0) << written.err;

    const CliRun inspected = Cli({"inspect", "--json", dir.File("p.bin")});
    ASSERT_EQ(inspected.status, 0) << inspected.out;
    const CliRun exported =
        Cli({"export", "--startup-dir", dir.Text(), "--profiles", dir.File("p.bin")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const auto report = nlohmann::ordered_json::parse(inspected.out);
    const auto again = nlohmann::ordered_json::parse(exported.out);
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const auto& profile = report["profiles"][slot]["profile"];
        // An image holds no names; everything else is alike, member for member.
        auto fromExport = again["profiles"][slot];
        fromExport.erase("name");
        EXPECT_EQ(profile, fromExport) << slot;
        for (const char* member :
             {"frameSize", "compression", "fps", "colour", "sampleRateHz", "recordType"}) {
            EXPECT_EQ(profile[member], set["profiles"][slot][member]) << slot << " " << member;
        }
    }
}

// Paths given relative to the working directory are said in full, and are found from there
// whatever the command does to its working directory afterwards.
TEST_F(CliTest, RelativePathsAreSaidInFull) {
    std::filesystem::create_directory(dir.Path() / "demo");
    for (const char* name : {"SecProfile.bin", "SecVideo.bin"}) {
        std::filesystem::copy_file(dir.Path() / name, dir.Path() / "demo" / name);
    }
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;  // in what the command prints, either stream
    } cases[] = {
        {{"write", "--startup-dir", "demo", "--out", "p.bin"},
         1,
         "Error load system file " + dir.File("demo/SecFlow.bin")},
        {{"write", "--startup-dir", ".", "--out", "p.bin"}, 0, "wrote " + dir.File("p.bin")},
        {{"write", "--startup-dir", ".", "--out", "p.bin", "--profiles", "none.bin"},
         1,
         dir.File("none.bin") + ": "},
        {{"export", "--startup-dir", "demo", "--out", "set.json"},
         0,
         "wrote " + dir.File("set.json")},
        {{"export", "--startup-dir", "demo", "--out", "no/set.json"},
         1,
         "cannot create " + dir.File("no/set.json")},
        {{"provision", "--startup-dir", ".", "--count", "1", "--log", "no/cards.csv"},
         1,
         dir.File("no/cards.csv")},
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    for (const auto& c : cases) {
        std::filesystem::current_path(dir.Path());
        const CliRun run = Cli(c.args);
        std::filesystem::current_path(cwd);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    }
}

TEST_F(CliTest, FailedWriteAndUsageErrors) {
    std::filesystem::remove(dir.File("SecFlow.bin"));
    CliRun failed = Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("x.bin")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Error load system file " + dir.File("SecFlow.bin") + "\n"),
              std::string::npos);

    // Each rule is refused on its own: the folder is a real one, so a rule that let its case
    // through would end in a failed write (status 1), not a usage error.
    const std::string d = dir.Text();
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"frobnicate"},
        {"inspect"},
        {"inspect", "a", "b"},
        {"write", "--startup-dir", d},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-13-01"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-02-29"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-02-31"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2100-02-29"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-04-31"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "25:00:00"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "24:00:00"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "23:60:00"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "23:59:60"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "1969-12-31"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "3001-01-01"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-00-10"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-01-00"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2005-12-32"},
        {"write", "--startup-dir", d, "--out", "x", "--correction", "7x"},
        {"write", "--startup-dir", d, "--out", "x", "--correction", "+-7"},
        {"write", "--startup-dir", d, "--out", "x", "--correction", "+"},
        {"write", "--startup-dir", d, "--out", "x", "--bogus"},
        {"write", "--startup-dir", d, "--out", "x", "--eject"},
        {"write", "--startup-dir"},
        // A forgotten value: the next option is no value, nor is an empty one.
        {"write", "--startup-dir", d, "--out", "--card"},
        {"write", "--startup-dir", d, "--out", "x", "--profiles", "--card"},
        {"write", "--startup-dir", d, "--out", "x", "--profiles", ""},
        {"write", "--startup-dir", "", "--out", "x"},
        {"write", "--startup-dir", d, "--out", ""},
        // Dates and times as digits of their fixed widths only.
        {"write", "--startup-dir", d, "--out", "x", "--date", "2024-4-5"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "+2024-04-05"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "02024-04-05"},
        {"write", "--startup-dir", d, "--out", "x", "--date", "2024-04-05x"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "+1:+2:+3"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "1:02:03"},
        {"write", "--startup-dir", d, "--out", "x", "--time", "01:02"},
        {"provision", "--startup-dir", d, "--log", "l.csv"},
        {"provision", "--startup-dir", d, "--count", "3"},
        {"provision", "--startup-dir", d, "--count", "0", "--log", "l.csv"},
        {"provision", "--startup-dir", d, "--count", "x", "--log", "l.csv"},
        {"provision", "--startup-dir", d, "--count", "3", "--log", "l.csv", "--card"},
    };
    for (const auto& args : usage) {
        CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // A run refuses to start, before it waits for any card, when an input or the log is not
    // usable; nothing is left behind.
    const std::string log = dir.File("cards.csv");
    CliRun noFlow = Cli({"provision", "--startup-dir", dir.Text(), "--count", "1", "--log", log});
    EXPECT_EQ(noFlow.status, 1);
    EXPECT_NE(noFlow.err.find("Error load system file " + dir.File("SecFlow.bin")),
              std::string::npos);
    test::WriteBytes(dir.File("SecFlow.bin"), test::SystemFileBytes(2));
    CliRun noFirmware =
        Cli({"provision", "--startup-dir", dir.Text(), "--count", "1", "--log", log, "--firmware"});
    EXPECT_EQ(noFirmware.status, 1);
    EXPECT_NE(noFirmware.err.find(dir.File("v.txt")), std::string::npos) << noFirmware.err;
    // A file that cannot be made, in a folder that does not exist (a typo): status 1, the path
    // named, and nothing said to be written.
    const std::string typo = dir.File("no/such/");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } unmade[] = {
        {{"write", "--startup-dir", d, "--out", typo + "p.bin"}, "Can not create file" + typo},
        {{"write", "--startup-dir", d, "--out", typo + "record.bin", "--card"},
         "Can not create file" + typo},
        {{"export", "--startup-dir", d, "--out", typo + "set.json"}, "cannot create " + typo},
        {{"provision", "--startup-dir", d, "--count", "1", "--log", typo + "cards.csv"}, typo},
    };
    for (const auto& c : unmade) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(log));

    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("inspect FILE [--json]"), std::string::npos);
    EXPECT_NE(help.out.find("provision --count N --log FILE"), std::string::npos);
}

}  // namespace
}  // namespace ostra
