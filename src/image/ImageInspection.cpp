/*
 * Examines a card image or profile file through an ImageSource and reports what its sectors hold,
 * changing nothing. InspectImage goes forward: the profile sectors, then the settings sector,
 * whose firmware lengths tell where the last system sector lies, then whatever follows that
 * sector. It returns early when the source is too short for the next step, so the report is filled
 * only as far as the data reached. AllGood condenses a finished report into one verdict.
 */
#include "image/ImageInspection.h"

#include <algorithm>
#include <array>

#include "image/CardLayout.h"
#include "image/Crc8.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"

namespace ostra {

namespace {

// Conversions of valid records show nothing; this keeps the inspection silent regardless.
class SilentNotifier : public Notifier {
  public:
    void Show(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};

// The clock fields as a writer writes them: a real time and date (the year is known only
// modulo 100, so every fourth year counts as a leap year), and a correction of at most 59
// either way.
std::vector<std::string> ImpossibleClock(const SettingsSectorReport& s) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> found;
    auto check = [&](const char* field, int value, int low, int high) {
        if (value < low || value > high) {
            found.push_back(std::string(field) + " " + std::to_string(value));
        }
    };
    check("hour", s.hour, 0, 23);
    check("minute", s.minute, 0, 59);
    check("second", s.second, 0, 59);
    check("year", s.yearInCentury, 0, 99);
    check("month", s.month, 1, 12);
    // Guards the index into kDays. With an impossible month the day may go up to 31, so that one
    // bad byte is not reported twice.
    const bool knownMonth = s.month >= 1 && s.month <= 12;
    // February 29 passes for year 24 or 0, while for year 23 the limit is 28 and "day 29" is
    // listed.
    const int lastDay = !knownMonth                                ? 31
                        : s.month == 2 && s.yearInCentury % 4 != 0 ? 28
                                                                   : kDays[s.month - 1];
    check("day", s.day, 1, lastDay);
    check("correction", s.correction, -settings::kMaxCorrection, settings::kMaxCorrection);
    return found;
}

SettingsSectorReport ReadSettings(const std::uint8_t* sector) {
    using namespace settings;
    SettingsSectorReport s;
    // The stored CRC byte takes part in the sum, so it needs no comparison of its own.
    s.crcGood = ComputeCrc8(sector, kSectorSize) == 0;
    for (std::size_t k = 0; k < kWordCount; ++k) {
        s.words[k] = GetWord(sector, k);
    }
    s.hour = sector[kHourByte];
    s.minute = sector[kMinuteByte];
    s.second = sector[kSecondByte];
    s.yearInCentury = sector[kYearByte];
    s.month = sector[kMonthByte];
    s.day = sector[kDayByte];
    // The correction byte is two's complement: sign extension is the point here.
    // NOLINTNEXTLINE(bugprone-signed-char-misuse)
    s.correction = static_cast<std::int8_t>(sector[kCorrectionByte]);
    s.synchronize = s.words[kSynchronizeWord] == 1;
    // Firmware is recognized by its two offsets agreeing with the layout: with Nm = 3, word 2 must
    // be 1 and word 5 must be 4. The 0xFF fill of an image without firmware fails the first test.
    s.firmware = s.words[kMAreaOffsetWord] == kMAreaOffset &&
                 s.words[kCAreaOffsetWord] == s.words[kMAreaLengthWord] + kMAreaOffset;
    if (s.firmware) {
        s.mSectors = s.words[kMAreaLengthWord];
        s.cSectors = s.words[kCAreaLengthWord];
    }
    s.impossibleClock = ImpossibleClock(s);
    return s;
}

// Keeps a reference, so the vector must outlive it. Callers must keep offset + size within
// Length().
class MemorySource : public ImageSource {
  public:
    explicit MemorySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint64_t Length() override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), size, buffer);
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
};

// Whether the sectors right after the last system sector are a card's three zero sectors.
bool ZeroSectorsFollow(ImageSource& source, std::uint64_t start) {
    // The caller must first make sure that three whole sectors lie after start.
    std::array<std::uint8_t, kCardTrailingZeroSectors * kSectorSize> tail{};
    source.ReadAt(start, tail.data(), tail.size());
    return std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool ImageReport::AllGood() const {
    // The test of settings has to come before the uses of its fields. Requiring complete also
    // rules out an empty profile list, which all_of would accept.
    if (!complete || bytesAfterImage != 0 || !settings || !settings->crcGood ||
        !settings->impossibleClock.empty()) {
        return false;
    }
    return std::all_of(profiles.begin(), profiles.end(),
                       [](const ProfileSectorReport& p) { return p.valid && p.crcGood; });
}

ImageReport InspectImage(const std::vector<std::uint8_t>& bytes) {
    MemorySource source(bytes);
    return InspectImage(source);
}

ImageReport InspectImage(ImageSource& source) {
    ImageReport report;
    report.size = source.Length();
    report.wholeSectors = report.size / kSectorSize;
    report.extraBytes = report.size % kSectorSize;
    Sector sector{};
    // Every call overwrites the same buffer, so a sector must be used up before the next one is
    // read.
    auto readSector = [&](std::uint64_t s) {
        source.ReadAt(s * kSectorSize, sector.data(), sector.size());
        return sector.data();
    };

    SilentNotifier silent;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        const std::uint64_t s = kFirstProfileSector + slot;
        // A partly present sector is not read; its bytes count only in extraBytes.
        if (s >= report.wholeSectors) {
            break;
        }
        ProfileSectorReport p;
        p.slot = slot;
        const std::uint8_t* bytes = readSector(s);
        p.device = LoadRecordBytes(bytes);
        p.valid = IsValidDeviceRecord(p.device);
        p.crcGood = ComputeCrc8(bytes, kSectorSize) == 0;
        if (p.valid) {
            // The conversion works on a copy, so device keeps the values as the image holds them.
            ProfileRecord editing = p.device;
            ConvertFromLoad(editing, silent);
            p.editing = editing;
        }
        report.profiles.push_back(p);
    }
    if (kSettingsSectorIndex >= report.wholeSectors) {
        return report;
    }
    report.settings = ReadSettings(readSector(kSettingsSectorIndex));
    // Widened first, because two 32-bit lengths from a damaged sector can add up to more than 32
    // bits hold.
    const std::uint64_t areas =
        static_cast<std::uint64_t>(report.settings->mSectors) + report.settings->cSectors;
    const std::uint64_t video = kFirstFirmwareSector + areas;
    // Equality is enough here: with Nm = 3 and Nc = 2, video is 16, and 16 whole sectors hold both
    // areas but not yet the last system sector.
    report.firmwareAreasPresent = video <= report.wholeSectors;
    if (video >= report.wholeSectors) {
        return report;
    }
    report.videoSector = video;
    report.complete = report.profiles.size() == kProfileCount;
    report.trailingSectors = report.wholeSectors - video - 1;
    const std::uint64_t end = (video + 1) * kSectorSize;
    // The count is tested first, which keeps the read inside the source.
    report.isCard =
        report.trailingSectors >= kCardTrailingZeroSectors && ZeroSectorsFollow(source, end);
    const std::uint64_t imageEnd =
        end + (report.isCard ? kCardTrailingZeroSectors * kSectorSize : 0);
    // Without firmware a card image ends at 15 * 512 = 7680 bytes, so a source of 7780 leaves 100.
    // Trailing sectors that do not make a card are counted here too.
    report.bytesAfterImage = report.size - imageEnd;
    return report;
}

}  // namespace ostra
