#include <gtest/gtest.h>

#include <filesystem>

#include "image/Crc8.h"
#include "image/ProfileImageLoader.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"
#include "support/ThisSystem.h"
#include "support/WriterFixture.h"

namespace ostra {
namespace {

using test::ReadBytes;
using test::SystemFileBytes;
using test::WriteBytes;
using test::WriterTest;
using test::WriteText;

std::vector<std::uint8_t> First512(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.begin() + 512};
}

TEST_F(WriterTest, ProfileFileWithoutFirmwareByteForByte) {
    const std::string path = out.File("set.bin");
    ASSERT_TRUE(Write(path, false));
    const auto image = ReadBytes(path);
    ASSERT_EQ(image.size(), 6144U);
    EXPECT_EQ(Sector(image, 0), First512(SystemFileBytes(0x10)));
    EXPECT_EQ(Sector(image, 9), First512(SystemFileBytes(0x20)));
    EXPECT_EQ(Sector(image, 11), First512(SystemFileBytes(0x30)));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const auto sector = Sector(image, slot + 1);
        EXPECT_EQ(ComputeCrc8(sector.data(), 512), 0) << slot;
        ProfileRecord expected = MakeBuiltInProfile(slot);
        expected[word::FixedA] = 16;
        expected[word::FixedB] = 2;
        expected[word::WriteTime] = 0;  // motion is off in every built-in profile
        test::RecordingNotifier quiet;
        ConvertToSave(expected, DeviceSettings{}, quiet);
        EXPECT_EQ(LoadRecordBytes(sector.data()), expected) << slot;
        EXPECT_TRUE(std::all_of(sector.begin() + 96, sector.begin() + 511,
                                [](std::uint8_t b) { return b == 0; }));
        // The table keeps the editing form, with the device parameters set for good.
        EXPECT_EQ(table[slot][word::FixedA], 16);
        EXPECT_EQ(table[slot][word::FixedB], 2);
        EXPECT_EQ(table[slot][word::WriteTime], 10);
    }
    const auto settingsSector = Sector(image, 10);
    EXPECT_EQ(ComputeCrc8(settingsSector.data(), 512), 0);
    EXPECT_EQ(Word(settingsSector, 0), 1U);
    for (std::size_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(Word(settingsSector, k), 0xFFFFFFFFU) << k;
    }
    EXPECT_EQ(Word(settingsSector, 10), 0U);
    EXPECT_TRUE(std::all_of(settingsSector.begin() + 44, settingsSector.begin() + 511,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(host.succeeded, 1);
    EXPECT_EQ(files.leftToRoot, 1);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
}

TEST_F(WriterTest, CardWithoutFirmwareEndsInZeroSectorsAndReportsSuccess) {
    const std::string path = out.File("record.bin");
    ASSERT_TRUE(Write(path, true));
    const auto image = ReadBytes(path);
    ASSERT_EQ(image.size(), 7680U);
    EXPECT_TRUE(
        std::all_of(image.end() - 1536, image.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(Sector(image, 11), First512(SystemFileBytes(0x30)));
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Initialization successfully complete"});
    // What the loader reads back is the table as written.
    ProfileTable loaded;
    ASSERT_TRUE(LoadProfileImage(path, 0, 7, loaded, notifier));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(loaded[slot][word::FrameSize], table[slot][word::FrameSize]);
        EXPECT_EQ(loaded[slot][word::Fps], table[slot][word::Fps]);
    }
}

TEST_F(WriterTest, FirmwareAreasAndTable) {
    WriteText(startup.File("v.txt"), "a=3\r\nb=17\r\nc=2\r\nd=9\r\n");
    std::vector<std::uint8_t> m(1000);
    for (std::size_t i = 0; i < m.size(); ++i) {
        m[i] = static_cast<std::uint8_t>(i);
    }
    const std::vector<std::uint8_t> c(512, 0xC5);
    WriteBytes(startup.File("m.bin"), m);
    WriteBytes(startup.File("c.bin"), c);
    host.controls.IncludeFirmware = true;
    const std::string path = out.File("record.bin");
    ASSERT_TRUE(Write(path, true));
    const auto image = ReadBytes(path);
    ASSERT_EQ(image.size(), 9216U);
    const auto settingsSector = Sector(image, 10);
    const std::uint32_t words[] = {3, 17, 1, 2, 2, 3, 1};
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(Word(settingsSector, k), words[k]) << k;
    }
    EXPECT_EQ(ComputeCrc8(settingsSector.data(), 512), 0);
    EXPECT_TRUE(std::equal(m.begin(), m.end(), image.begin() + 11 * 512));
    EXPECT_TRUE(std::all_of(image.begin() + 11 * 512 + 1000, image.begin() + 13 * 512,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(Sector(image, 13), c);
    EXPECT_EQ(Sector(image, 14), First512(SystemFileBytes(0x30)));
}

TEST_F(WriterTest, EmptyMBinPutsCAreaRightAfterSettings) {
    WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    WriteBytes(startup.File("m.bin"), {});
    WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(513, 0x77));
    host.controls.IncludeFirmware = true;
    const std::string path = out.File("p.bin");
    ASSERT_TRUE(Write(path, false));
    const auto image = ReadBytes(path);
    ASSERT_EQ(image.size(), 14U * 512);
    const auto settingsSector = Sector(image, 10);
    EXPECT_EQ(Word(settingsSector, 3), 0U);
    EXPECT_EQ(Word(settingsSector, 5), 1U);
    EXPECT_EQ(Word(settingsSector, 6), 2U);
    EXPECT_EQ(image[11 * 512], 0x77);
}

TEST_F(WriterTest, VersionFileValues) {
    WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(10, 1));
    WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(10, 2));
    struct Case {
        std::string text;
        bool firmware;
        std::uint32_t w0, w1, w4;
    };
    const std::uint32_t none = 0xFFFFFFFF;
    const Case cases[] = {
        {"a=3\r\nb=17\r\n", true, 3, 17, none},
        {"a=  5\r\nb=6\r\nc=7\r\n", true, 5, 6, 7},
        {"a=5 \r\nb=6\r\nc=7\r\n", false, 1, none, none},
        {"a=1.2\r\n", false, 1, none, none},
        {"a=3\r\nb=4x\r\n", false, 1, 4, none},
        {"a=4294967297\r\n", true, 1, none, none},
        {"[Section]\r\na=3\r\n", true, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(startup.File("v.txt"), c.text);
        host.controls.IncludeFirmware = true;
        const std::string path = out.File("p.bin");
        ASSERT_TRUE(Write(path, false));
        const auto image = ReadBytes(path);
        EXPECT_EQ(image.size(), (c.firmware ? 14U : 12U) * 512);
        const auto settingsSector = Sector(image, 10);
        EXPECT_EQ(Word(settingsSector, 0), c.w0);
        EXPECT_EQ(Word(settingsSector, 1), c.w1);
        EXPECT_EQ(Word(settingsSector, 4), c.w4);
        EXPECT_TRUE(notifier.shown.empty());
    }
}

TEST_F(WriterTest, ClockCorrectionAndSynchronizeBytes) {
    struct Case {
        std::string text;
        bool plus;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {"7", true, 0x07},   {"7", false, 0xF9},  {"75", true, 0x3B}, {"75", false, 0xC5},
        {"12345", true, 59}, {"00005", true, 0},  {"", true, 0},      {"", false, 0},
        {" -3", true, 0xFD}, {"59", false, 0xC5}, {"x9", true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectionByte(c.text, c.plus), c.byte) << c.text << (c.plus ? " +" : " -");
    }
    host.controls.CorrectionText = "7";
    host.controls.CorrectionPlus = false;
    host.controls.SynchronizeTime = true;
    const std::string path = out.File("p.bin");
    ASSERT_TRUE(Write(path, false));
    const auto settingsSector = Sector(ReadBytes(path), 10);
    const std::vector<std::uint8_t> clock(settingsSector.begin() + 28, settingsSector.begin() + 40);
    EXPECT_EQ(clock, (std::vector<std::uint8_t>{0x00, 0x0D, 0x05, 0x09, 0x00, 0x05, 0x03, 0x1B,
                                                0xF9, 0, 0, 0}));
    EXPECT_EQ(Word(settingsSector, 10), 1U);
}

TEST_F(WriterTest, PageEditAndWriteTimeRule) {
    table[2][word::Motion] = 0;
    table[2][word::WriteTime] = 25;
    host.pageEdit = [](ProfileTable& t) { t[5][word::Fps] = 3; };
    const std::string path = out.File("p.bin");
    ASSERT_TRUE(Write(path, false));
    const auto image = ReadBytes(path);
    EXPECT_EQ(LoadRecordBytes(Sector(image, 3).data())[word::WriteTime], 0);
    EXPECT_EQ(table[2][word::WriteTime], 25);
    EXPECT_EQ(LoadRecordBytes(Sector(image, 6).data())[word::Fps], 3);
}

TEST_F(WriterTest, ConversionMessagesDuringWriteAndCloseRequest) {
    table[4][word::Color] = 5;
    // The user asks to close while the message box is open: the write finishes quietly.
    class ClosingNotifier : public test::RecordingNotifier {
      public:
        explicit ClosingNotifier(bool& flag) : flag_(flag) {}
        void Show(const std::string& text) override {
            RecordingNotifier::Show(text);
            flag_ = false;
        }

      private:
        bool& flag_;
    } closing(closeNotRequested);
    ASSERT_TRUE(Write(out.File("record.bin"), true, closing));
    EXPECT_EQ(closing.shown,
              std::vector<std::string>{"Type of color error in function ConvertToSave"});
    EXPECT_EQ(ReadBytes(out.File("record.bin")).size(), 7680U);
}

TEST_F(WriterTest, MissingSystemFileLeavesExistingFileUntouched) {
    const std::vector<std::uint8_t> previous(1234, 0xAB);
    for (bool forCard : {false, true}) {
        SCOPED_TRACE(forCard);
        const std::string path = out.File(forCard ? "record.bin" : "mine.bin");
        WriteBytes(path, previous);
        std::filesystem::remove(startup.File("SecFlow.bin"));
        std::filesystem::remove(startup.File("SecVideo.bin"));
        notifier.shown.clear();
        EXPECT_FALSE(Write(path, forCard));
        EXPECT_EQ(notifier.shown, std::vector<std::string>{"Error load system file " +
                                                           startup.File("SecFlow.bin")});
        EXPECT_EQ(ReadBytes(path), previous);
        EXPECT_EQ(files.leftToRoot, 0);
        WriteBytes(startup.File("SecFlow.bin"), SystemFileBytes(0x20));
        WriteBytes(startup.File("SecVideo.bin"), SystemFileBytes(0x30));
    }
}

// An input that fails half-way through its reading (v.txt here, after the three system files)
// ends the write with the reason before the output is touched.
TEST_F(WriterTest, InputReadFailingHalfWayLeavesExistingFileUntouched) {
    WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    WriteBytes(startup.File("m.bin"), {1});
    WriteBytes(startup.File("c.bin"), {2});
    host.controls.IncludeFirmware = true;
    const std::vector<std::uint8_t> previous(1234, 0xAB);
    const std::string path = out.File("record.bin");
    WriteBytes(path, previous);
    files.failReadNumber = 4;
    try {
        Write(path, true);
        FAIL() << "the failed read was not reported";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), startup.File("v.txt"));
    }
    EXPECT_EQ(ReadBytes(path), previous);
}

TEST_F(WriterTest, FirmwareProblemsDuringWrite) {
    WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(600, 0x4D));
    host.controls.IncludeFirmware = true;
    // c.bin missing when its length is taken: no firmware, and the card still succeeds.
    ASSERT_TRUE(Write(out.File("record.bin"), true));
    EXPECT_EQ(notifier.shown,
              (std::vector<std::string>{"Error load system file " + startup.File("c.bin"),
                                        "Initialization successfully complete"}));
    auto image = ReadBytes(out.File("record.bin"));
    EXPECT_EQ(image.size(), 7680U);
    const auto settingsSector = Sector(image, 10);
    EXPECT_EQ(Word(settingsSector, 0), 1U);
    EXPECT_EQ(Word(settingsSector, 1), 2U);
    EXPECT_EQ(Word(settingsSector, 3), 2U);
    EXPECT_EQ(Word(settingsSector, 4), 3U);
    EXPECT_EQ(Word(settingsSector, 6), 0xFFFFFFFFU);

    // With c.bin there the firmware set goes in.
    WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(100, 0x43));
    notifier.shown.clear();
    ASSERT_TRUE(Write(out.File("p.bin"), false));
    EXPECT_TRUE(notifier.shown.empty());
    image = ReadBytes(out.File("p.bin"));
    ASSERT_EQ(image.size(), 15U * 512);
    EXPECT_EQ(image[11 * 512], 0x4D);
}

TEST_F(WriterTest, CannotCreateOutput) {
    const std::string path = out.File("missing-folder/record.bin");
    EXPECT_FALSE(Write(path, true));
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + path});
    EXPECT_FALSE(Write(out.Text(), false));
    EXPECT_EQ(notifier.shown.back(), "Can not create file" + out.Text());
}

// Each fault of the raw file work: what is shown, what is returned, what lies at the path.
TEST_F(WriterTest, FaultTable) {
    enum class Outcome { Thrown, Warning2 };
    struct Case {
        const char* name;
        int failWrite;
        bool failSync, failReadBack, flip;
        Outcome outcome;
    };
    const Case cases[] = {
        {"first sector", 1, false, false, false, Outcome::Thrown},
        {"ninth sector", 9, false, false, false, Outcome::Thrown},
        {"video sector", 12, false, false, false, Outcome::Thrown},
        {"flush", 0, true, false, false, Outcome::Thrown},
        {"read-back open", 0, false, true, false, Outcome::Warning2},
        {"read-back bit", 0, false, false, true, Outcome::Warning2},
    };
    const std::vector<std::uint8_t> previous(100, 0x99);
    for (const Case& c : cases) {
        for (bool forCard : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (forCard ? " card" : " profile file"));
            const std::string path = out.File(forCard ? "record.bin" : "mine.bin");
            WriteBytes(path, previous);
            files = test::FaultyFileSystem{};
            files.failWriteNumber = c.failWrite;
            files.failSync = c.failSync;
            files.failReadBackOpen = c.failReadBack;
            files.flipBitOnReadBack = c.flip;
            notifier.shown.clear();
            host.succeeded = 0;
            if (c.outcome == Outcome::Thrown) {
                EXPECT_THROW(Write(path, forCard), IoError);
                EXPECT_TRUE(notifier.shown.empty());
                if (forCard) {
                    // The card keeps the sectors written before the error.
                    const std::size_t before = c.failWrite > 0 ? c.failWrite - 1 : 15;
                    EXPECT_EQ(ReadBytes(path).size(), before * 512);
                } else {
                    EXPECT_EQ(ReadBytes(path), previous);
                }
            } else {
                EXPECT_FALSE(Write(path, forCard));
                EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + path});
            }
            EXPECT_EQ(host.succeeded, 0);
            EXPECT_EQ(files.leftToRoot, 0);
            // No temporary file is ever left behind.
            for (const auto& entry : std::filesystem::directory_iterator(out.Path())) {
                EXPECT_EQ(entry.path().extension(), ".bin") << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace ostra

namespace ostra::test {
namespace {

// Two writers of one file at once (two copies of the program): the second is refused with a
// message that says why, whether it comes during the first one's write or its read-back, and the
// file holds the first one's complete image.
TEST_F(WriterTest, SecondWriterOfOneFileIsRefused) {
    for (const bool forCard : {true, false}) {
        if (!forCard && !kReplacementClaimed) {
            continue;  // a replacement is not held where it could not be renamed while held
        }
        for (const bool duringReadBack : {false, true}) {
            SCOPED_TRACE(std::string(forCard ? "card" : "profile file") +
                         (duringReadBack ? ", during the read-back" : ", during the write"));
            const std::string path = out.File(forCard ? "record.bin" : "set.bin");
            WriteBytes(path, std::vector<std::uint8_t>(5000, 0xEE));

            ScriptedHost otherHost;
            otherHost.clock = ClockFields{2011, 11, 11, 11, 11, 11};
            RecordingNotifier otherMessages;
            bool otherFlag = true;
            FaultyFileSystem otherFiles;
            ProfileTable otherTable = table;
            bool tried = false;
            bool otherWrote = true;
            host.onProgress = [&](std::uint64_t done, std::uint64_t total) {
                if (tried || (duringReadBack && done <= total / 2)) {
                    return;
                }
                tried = true;
                const WriteRequest other{
                    otherTable,       otherHost.clock, otherHost.controls, forCard, path,
                    startup.File(""), settings};
                otherWrote = RunWrite(other, otherFiles, otherTable, otherMessages, otherFlag);
            };
            notifier.shown.clear();
            ASSERT_TRUE(Write(path, forCard));
            host.onProgress = {};
            ASSERT_TRUE(tried);
            EXPECT_FALSE(otherWrote);
            EXPECT_EQ(otherMessages.shown,
                      std::vector<std::string>{"Can not create file" + path +
                                               "\nit is being written by another program; try "
                                               "again when that has finished"});
            // The first writer's image, whole: the same bytes as its write alone.
            const std::string alone = out.File("alone.bin");
            ASSERT_TRUE(Write(alone, forCard));
            EXPECT_EQ(ReadBytes(path), ReadBytes(alone));
        }
    }
}

}  // namespace
}  // namespace ostra::test
