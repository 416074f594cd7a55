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
// edit that the window stores into the table before it asks for a write.
struct ScriptedHost {
    std::function<void(ProfileTable&)> pageEdit;
    std::function<void(std::uint64_t done, std::uint64_t total)> onProgress;
    ClockFields clock{2005, 3, 27, 13, 5, 9};
    WriterControls controls;
    int succeeded = 0;
};

// What the window does with a write: it shows the outcome's messages, keeps its table, shows an
// I/O failure (here: raises it) and, for a card written, the success message while no close
// was requested.
inline bool RunWrite(const WriteRequest& request, FileSystem& files, ProfileTable& table,
                     Notifier& notifier, const bool& closeNotRequested,
                     const WriteProgress& progress = {}) {
    const WriteOutcome outcome = WriteCardImage(request, files, progress);
    table = outcome.table;
    ShowMessages(outcome.messages, notifier);
    if (outcome.failure) {
        throw *outcome.failure;
    }
    if (outcome.written && request.forCard) {
        ShowCardWritten(request.settings, closeNotRequested, notifier);
    }
    return outcome.written;
}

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
    WriteRequest Request(const std::string& path, bool forCard) {
        if (host.pageEdit) {
            host.pageEdit(table);
        }
        return WriteRequest{table, host.clock,       host.controls, forCard,
                            path,  startup.File(""), settings};
    }
    bool Write(const std::string& path, bool forCard) { return Write(path, forCard, notifier); }
    bool Write(const std::string& path, bool forCard, Notifier& shown,
               FileSystem* through = nullptr) {
        closeNotRequested = true;
        const bool written =
            RunWrite(Request(path, forCard), through != nullptr ? *through : files, table, shown,
                     closeNotRequested, [this](std::uint64_t done, std::uint64_t total) {
                         if (host.onProgress) {
                             host.onProgress(done, total);
                         }
                     });
        host.succeeded += written ? 1 : 0;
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
