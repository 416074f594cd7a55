#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "common/LittleEndian.h"
#include "image/CardWriter.h"
#include "profile/BuiltInProfiles.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace ostra::test {

// Stands in for the main window: a fixed clock, scripted control values, and an optional page
// edit that the writer stores first.
class ScriptedHost : public CardWriterHost {
  public:
    void StoreCurrentPage(ProfileTable& table) override {
        if (pageEdit) {
            pageEdit(table);
        }
    }
    ClockFields Clock() override { return clock; }
    WriterControls ExchangeControls() override { return controls; }
    void WriteSucceeded() override { ++succeeded; }
    void Progress(std::uint64_t done, std::uint64_t total) override {
        if (onProgress) {
            onProgress(done, total);
        }
    }

    std::function<void(ProfileTable&)> pageEdit;
    std::function<void(std::uint64_t done, std::uint64_t total)> onProgress;
    ClockFields clock{2005, 3, 27, 13, 5, 9};
    WriterControls controls;
    int succeeded = 0;
};

// Sector contents that tell the three system files apart; each file is longer than a sector.
inline std::vector<std::uint8_t> SystemFileBytes(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(700);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

class WriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(startup.File("SecProfile.bin"), SystemFileBytes(0x10));
        WriteBytes(startup.File("SecFlow.bin"), SystemFileBytes(0x20));
        WriteBytes(startup.File("SecVideo.bin"), SystemFileBytes(0x30));
        for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
            table[slot] = MakeBuiltInProfile(slot);
        }
    }
    CardWriterContext Context() {
        return CardWriterContext{table, settings, startup.File(""), closeNotRequested, notifier,
                                 files, host};
    }
    bool Write(const std::string& path, bool forCard) {
        CardWriterContext context = Context();
        const bool written = WriteCardImage(context, path, forCard);
        if (written && forCard) {
            ShowCardWritten(context);
        }
        return written;
    }
    std::vector<std::uint8_t> Sector(const std::vector<std::uint8_t>& image, std::size_t s) {
        return {image.begin() + static_cast<long>(s * kSectorSize),
                image.begin() + static_cast<long>((s + 1) * kSectorSize)};
    }
    static std::uint32_t Word(const std::vector<std::uint8_t>& sector, std::size_t k) {
        return ReadLe32(sector.data() + 4 * k);
    }

    TempDir startup;
    TempDir out;
    ProfileTable table;
    InterfaceSettings settings;
    bool closeNotRequested = false;
    RecordingNotifier notifier;
    FaultyFileSystem files;
    ScriptedHost host;
};

}  // namespace ostra::test
