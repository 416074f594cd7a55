#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/MessageLog.h"
#include "config/MessageTexts.h"
#include "image/CardLayout.h"
#include "profile/ProfileRecord.h"
#include "system/FileSystem.h"
#include "system/IoError.h"

namespace ostra {

// Calendar fields of a local date and time, as the date and time pickers give them.
struct ClockFields {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const ClockFields&, const ClockFields&) = default;
};

// The fields of a local calendar time (as LocalTimeNow gives it).
ClockFields ClockFieldsOf(const std::tm& local);

// The values the dialog's data exchange copies from its controls into its members.
struct WriterControls {
    std::string CorrectionText = "0";
    bool CorrectionPlus = true;
    bool SynchronizeTime = false;
    bool IncludeFirmware = false;
};

// Everything a write works on, taken from the window (with its page stored into the table and
// its controls exchanged) or from the command line before the write starts.
struct WriteRequest {
    ProfileTable table{};
    ClockFields clock;
    WriterControls controls;
    // The complete card image, or a profile file.
    bool forCard = false;
    std::string path;
    // The start-up directory, ending in the native separator.
    std::string startupDir;
    InterfaceSettings settings;
};

// What a write did. The caller shows the messages in their order, then, for a card written,
// makes the card safe to remove and shows ShowCardWritten.
struct WriteOutcome {
    bool written = false;
    std::vector<UserMessage> messages;
    // Bytes of the image written (and read back) when written.
    std::uint64_t bytes = 0;
    // The request's table with the device parameters the write sets in every slot; the caller
    // keeps it as its own.
    ProfileTable table{};
    // An input/output failure that ended the write, after the messages.
    std::optional<IoError> failure;
    // The firmware's version from v.txt ("1.3.3"), when the image holds the firmware.
    std::string firmwareVersion;
    // When written: the SHA-256 (hex) of the eight profile records as the image holds them,
    // 96 bytes each, slot 0 first, at the start of sectors 1 to 8.
    std::string profileDigest;
};

// How far the write and its read-back have come, in bytes of both together; called between
// batches of sectors, on the thread that runs the write.
using WriteProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Writes the complete card image (forCard) or a profile file to the request's path, reads it
// back and verifies it. Every input is opened and checked before the output is created or
// truncated. A saved profile file replaces the old one in one step. While the file is written
// and read back, no other writer may have it: a second one is refused. When it returns,
// nothing of the write holds the file any more and the working directory is the system root,
// so that the caller may make a card safe to remove.
WriteOutcome WriteCardImage(const WriteRequest& request, FileSystem& files,
                            const WriteProgress& progress = {});

// Reads and checks every input the request's write would take, without touching its output:
// the messages such a write would show about them; none when all are usable. Firmware asked
// for must be usable too: a v.txt that a write would pass over is named as a missing file.
// An input that breaks off while it is read raises IoError.
std::vector<UserMessage> CheckWriteInputs(const WriteRequest& request, FileSystem& files);

// The end of a successful card write: the success message while no close of the window was
// requested, then afterCard when it says something (why the card could not be ejected).
void ShowCardWritten(const InterfaceSettings& settings, bool closeNotRequested, Notifier& notifier,
                     const std::string& afterCard = {});

// The clock correction byte: the first four characters read as a decimal number, at most 59,
// low 8 bits, negated modulo 256 for "-".
std::uint8_t CorrectionByte(const std::string& CorrectionText, bool CorrectionPlus);

}  // namespace ostra
