#include "image/ImageInspection.h"

#include <algorithm>

#include "common/LittleEndian.h"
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

SettingsSectorReport ReadSettings(const std::uint8_t* sector) {
    SettingsSectorReport s;
    s.crcGood = ComputeCrc8(sector, kSectorSize) == 0;
    for (std::size_t k = 0; k < 11; ++k) {
        s.words[k] = ReadLe32(sector + 4 * k);
    }
    s.hour = sector[29];
    s.minute = sector[30];
    s.second = sector[31];
    s.yearInCentury = sector[33];
    s.month = sector[34];
    s.day = sector[35];
    // The correction byte is two's complement: sign extension is the point here.
    s.correction = static_cast<std::int8_t>(sector[36]);  // NOLINT(bugprone-signed-char-misuse)
    s.synchronize = s.words[10] == 1;
    s.firmware = s.words[2] == 1 && s.words[5] == s.words[3] + 1U;
    if (s.firmware) {
        s.mSectors = s.words[3];
        s.cSectors = s.words[6];
    }
    return s;
}

}  // namespace

bool ImageReport::AllGood() const {
    if (!complete || !settings || !settings->crcGood) {
        return false;
    }
    return std::all_of(profiles.begin(), profiles.end(),
                       [](const ProfileSectorReport& p) { return p.valid && p.crcGood; });
}

ImageReport InspectImage(const std::vector<std::uint8_t>& bytes) {
    ImageReport report;
    report.size = bytes.size();
    report.wholeSectors = bytes.size() / kSectorSize;
    report.extraBytes = bytes.size() % kSectorSize;
    auto sectorAt = [&bytes](std::uint64_t s) { return bytes.data() + s * kSectorSize; };

    SilentNotifier silent;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        const std::uint64_t s = kFirstProfileSector + slot;
        if (s >= report.wholeSectors) {
            break;
        }
        ProfileSectorReport p;
        p.slot = slot;
        p.device = LoadRecordBytes(sectorAt(s));
        p.valid = IsValidDeviceRecord(p.device);
        p.crcGood = ComputeCrc8(sectorAt(s), kSectorSize) == 0;
        if (p.valid) {
            ProfileRecord editing = p.device;
            ConvertFromLoad(editing, silent);
            p.editing = editing;
        }
        report.profiles.push_back(p);
    }
    if (kSettingsSectorIndex >= report.wholeSectors) {
        return report;
    }
    report.settings = ReadSettings(sectorAt(kSettingsSectorIndex));
    const std::uint64_t areas =
        static_cast<std::uint64_t>(report.settings->mSectors) + report.settings->cSectors;
    const std::uint64_t video = kFirstFirmwareSector + areas;
    report.firmwareAreasPresent = video <= report.wholeSectors;
    if (video >= report.wholeSectors) {
        return report;
    }
    report.videoSector = video;
    report.complete = report.profiles.size() == kProfileCount && report.extraBytes == 0;
    report.trailingSectors = report.wholeSectors - video - 1;
    report.trailingZero =
        std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>((video + 1) * kSectorSize),
                    bytes.end(), [](std::uint8_t b) { return b == 0; });
    report.isCard = report.trailingSectors == kCardTrailingZeroSectors && report.trailingZero;
    return report;
}

}  // namespace ostra
