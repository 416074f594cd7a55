#pragma once

#include <memory>
#include <string>

#include "common/Notifier.h"
#include "config/MessageTexts.h"
#include "image/CardLayout.h"
#include "profile/ProfileRecord.h"
#include "system/FileSystem.h"

namespace ostra {

// Calendar fields of a local date and time, as the date and time pickers give them.
struct ClockFields {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The values the dialog's data exchange copies from its controls into its members.
struct WriterControls {
    std::string CorrectionText = "0";
    bool CorrectionPlus = true;
    bool SynchronizeTime = false;
    bool IncludeFirmware = false;
};

// What the writer asks of the main window while it runs.
class CardWriterHost {
  public:
    virtual ~CardWriterHost() = default;
    // Stores the page into the table slot of the selected tab (changes no tab switch stored yet).
    virtual void StoreCurrentPage(ProfileTable& table) = 0;
    // The time picker's time and the date picker's date.
    virtual ClockFields Clock() = 0;
    // Runs the data exchange from the controls and returns the values it took.
    virtual WriterControls ExchangeControls() = 0;
    // Hides the progress bar and enables the InitCard button after a successful write.
    virtual void WriteSucceeded() = 0;
    // How far the write and its read-back have come, in bytes of both together; called between
    // batches of sectors, so a window can show it and repaint.
    virtual void Progress(std::uint64_t done, std::uint64_t total) {
        (void)done;
        (void)total;
    }
};

// Everything a write works on; the main window owns all of it.
struct CardWriterContext {
    ProfileTable& Table;
    const InterfaceSettings& Settings;
    // The start-up directory, ending in the native separator.
    std::string StartupDir;
    // Set at the start of every write; a close request clears it while a message box is open.
    bool& CloseNotRequested;
    Notifier& Messages;
    FileSystem& Files;
    CardWriterHost& Host;
};

// Writes the complete card image (ForCard) or a profile file to path, reads it back and
// verifies it. Every input is opened and checked before the output is created or truncated.
// Every failure is shown through the notifier (an I/O error in the middle raises IoError
// instead) and gives false. A saved profile file replaces the old one in one step. While the
// file is written and read back, no other writer may have it: a second one is refused.
// When it returns, nothing of the write holds the file any more and the working directory is
// the system root, so that the caller may make a card safe to remove; the success message of a
// card write is then the caller's to show, with ShowCardWritten.
bool WriteCardImage(CardWriterContext& context, const std::string& path, bool ForCard);

// The end of a successful card write: the success message while no close of the window was
// requested, then afterCard when it says something (why the card could not be ejected).
void ShowCardWritten(const CardWriterContext& context, const std::string& afterCard = {});

// The first 512 bytes of SecFlow.bin, SecProfile.bin and SecVideo.bin from the start-up
// directory; false (with the Warning3 message for the first file that does not open) otherwise.
bool ReadSystemSectors(CardWriterContext& context, Sector& flowSector, Sector& profileSector,
                       Sector& videoSector);

// m.bin and c.bin, open from the moment their lengths are taken until their content is copied,
// so that what was measured is what is written.
struct FirmwareFiles {
    std::unique_ptr<ReadableFile> m;
    std::unique_ptr<ReadableFile> c;
};

// Fills words 0, 1, 4 from v.txt and 3, 6 (Nm, Nc) from the lengths of m.bin and c.bin, as far
// as it gets, and leaves m.bin and c.bin open in images; true when all three files were usable.
bool ReadFirmwareInfo(CardWriterContext& context, Sector& settingsSector, FirmwareFiles& images);

class ImageSink;

// Copies m.bin and c.bin into their areas of the image, each area whole sectors (sized from
// words 3 and 6); past the end of a file (one that shrank meanwhile) the area is zero.
void ReadFirmwareImages(FirmwareFiles& images, std::uint32_t mSectors, std::uint32_t cSectors,
                        ImageSink& sink);

// The clock correction byte: the first four characters read as a decimal number, at most 59,
// low 8 bits, negated modulo 256 for "-".
std::uint8_t CorrectionByte(const std::string& CorrectionText, bool CorrectionPlus);

}  // namespace ostra
