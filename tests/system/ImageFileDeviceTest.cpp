// A card image file taken as a card, on every platform: whole sectors read and written where
// they are asked for, and everything else refused with the path and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/ImageFileDevice.h"
#include "system/IoError.h"

namespace ostra::test {

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kSector = 512;

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value) {
    return std::vector<std::uint8_t>(size, value);
}

TEST(ImageFileDeviceTest, ReadsAndWritesWholeSectorsWhereAsked) {
    TempDir dir("ostra-image-Карта-");
    const std::string path = dir.File("card.img");
    WriteBytes(path, Filled(64 * kKiB, 0xEE));
    {
        const auto card = OpenImageFileDevice(path, 4096);
        EXPECT_EQ(card->Name(), path);
        EXPECT_EQ(card->SizeBytes(), 64 * kKiB);
        EXPECT_EQ(card->SectorSize(), 4096u);
        card->Write(8192, Filled(8192, 0x11));
        card->Write(60 * kKiB, Filled(4096, 0x22));
        card->Flush();
        std::vector<std::uint8_t> back(12288);
        card->Read(4096, back);
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + 4096), Filled(4096, 0xEE));
        EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + 4096, back.end()), Filled(8192, 0x11));
    }
    const std::vector<std::uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 64 * kKiB) << "never longer or shorter";
    EXPECT_EQ(file[60 * kKiB], 0x22);
    EXPECT_EQ(file.back(), 0x22);
}

TEST(ImageFileDeviceTest, RefusesWhatIsNotWholeSectorsOfTheCard) {
    TempDir dir;
    const std::string path = dir.File("card.img");
    WriteBytes(path, Filled(8 * kSector, 0));
    const auto card = OpenImageFileDevice(path);
    std::vector<std::uint8_t> buffer(512);
    std::vector<std::uint8_t> two(1024);
    const struct {
        const char* name;
        std::function<void()> access;
        const char* reason;
    } cases[] = {
        {"a read off a sector", [&] { card->Read(100, buffer); },
         "access at byte 100 of 512 bytes is not whole sectors of 512 bytes"},
        {"a write of less than a sector", [&] { card->Write(512, Filled(100, 1)); },
         "access at byte 512 of 100 bytes is not whole sectors of 512 bytes"},
        {"a write past its end", [&] { card->Write(8 * kSector, Filled(512, 1)); },
         "access at byte 4096 of 512 bytes lies past its end (4096 bytes)"},
        {"a read over its end", [&] { card->Read(7 * kSector, two); },
         "access at byte 3584 of 1024 bytes lies past its end (4096 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.access();
            ADD_FAILURE() << "done";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Reason(), c.reason);
            EXPECT_TRUE(error.ReasonSaid().IsTranslated()) << "the window says it translated";
        }
    }
    EXPECT_EQ(ReadBytes(path), Filled(8 * kSector, 0)) << "nothing written";
}

TEST(ImageFileDeviceTest, AFileThatIsNoCardIsRefusedWithItsPath) {
    TempDir dir;
    const std::string odd = dir.File("odd.img");
    WriteBytes(odd, Filled(1000, 0));
    try {
        OpenImageFileDevice(odd);
        FAIL() << "opened";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), odd);
        EXPECT_EQ(error.Reason(), "its length of 1000 bytes is not whole sectors of 512 bytes");
        EXPECT_TRUE(error.ReasonSaid().IsTranslated());
    }
    const std::string missing = dir.File("missing.img");
    try {
        OpenImageFileDevice(missing);
        FAIL() << "opened";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), missing);
        EXPECT_FALSE(error.Reason().empty());
        EXPECT_FALSE(error.ReasonSaid().IsTranslated()) << "the system's own text, as it is";
    }
    EXPECT_THROW(OpenImageFileDevice(dir.Text()), IoError) << "a folder";
    EXPECT_THROW(OpenImageFileDevice(odd, 1000), IoError) << "sectors of no power of two";
}

}  // namespace

}  // namespace ostra::test
