#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/CardLayout.h"
#include "profile/ProfileRecord.h"

namespace ostra {

struct ProfileSectorReport {
    std::size_t slot = 0;
    ProfileRecord device;                  // the 24 words as they stand in the file
    bool valid = false;                    // passes IsValidDeviceRecord
    bool crcGood = false;                  // the whole sector checks to 0
    std::optional<ProfileRecord> editing;  // the editing form, for a valid record
};

struct SettingsSectorReport {
    bool crcGood = false;
    std::uint32_t words[settings::kWordCount] = {};
    int hour = 0, minute = 0, second = 0;
    int yearInCentury = 0, month = 0, day = 0;
    int correction = 0;  // signed, -128 to 127
    bool synchronize = false;
    // The firmware table holds together: word 2 is 1 and word 5 is Nm + 1.
    bool firmware = false;
    std::uint32_t mSectors = 0;
    std::uint32_t cSectors = 0;
    // Each clock field that no writer can produce, named with its value ("hour 99").
    std::vector<std::string> impossibleClock;
};

// What a card image or profile file holds, sector by sector, read without trusting it.
struct ImageReport {
    std::uint64_t size = 0;
    std::uint64_t wholeSectors = 0;
    std::uint64_t extraBytes = 0;                  // bytes past the last whole sector
    std::vector<ProfileSectorReport> profiles;     // as many as the file holds, up to 8
    std::optional<SettingsSectorReport> settings;  // when sector 10 is there
    bool firmwareAreasPresent = false;             // the file is long enough for them
    std::optional<std::uint64_t> videoSector;      // where SecVideo's sector lies, when present
    std::uint64_t trailingSectors = 0;             // whole sectors after that one
    bool isCard = false;                           // three zero sectors follow it
    // Bytes after the end of the image: after the three zero sectors of a card, or after the
    // last system sector of a profile file.
    std::uint64_t bytesAfterImage = 0;
    bool complete = false;  // every part of the layout is there
    // True when the image is complete with nothing after its end, every profile passes its
    // test, every CRC holds and the clock is one a writer can write.
    bool AllGood() const;
};

// Where an image is read from: only the sectors the layout needs are asked for, so a huge file
// costs neither memory nor time.
class ImageSource {
  public:
    virtual ~ImageSource() = default;
    virtual std::uint64_t Length() = 0;
    // Fills buffer with size bytes from offset; the caller stays within Length().
    virtual void ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
};

ImageReport InspectImage(ImageSource& source);
ImageReport InspectImage(const std::vector<std::uint8_t>& bytes);

}  // namespace ostra
