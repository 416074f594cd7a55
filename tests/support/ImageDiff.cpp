#include "support/ImageDiff.h"

#include <algorithm>
#include <array>

#include "image/CardLayout.h"
#include "image/ImageInspection.h"
#include "profile/ProfileRecord.h"

namespace ostra::test {

namespace {

constexpr std::array<const char*, word::Count> kWordNames = {
    "ProfileNumber", "FrameSize",   "Compression", "CompressionGroup",
    "Fps",           "Color",       "FixedA",      "FixedB",
    "Sound",         "Vas",         "SampleRate",  "VasOnLevel",
    "VasOnTime",     "VasOffLevel", "VasOffTime",  "RecordType",
    "Motion",        "Sensitivity", "WriteTime",   "ModeType",
    "VccControl",    "IllumCfg",    "SleepCfg",    "EndMark"};

std::string SettingsField(std::size_t byte) {
    using namespace settings;
    struct Field {
        std::size_t first;
        std::size_t size;
        const char* name;
    };
    static const Field fields[] = {
        {4 * kVersionWord0, 4, "word 0 (version or no-firmware mark)"},
        {4 * kVersionWord1, 4, "word 1 (version)"},
        {4 * kMAreaOffsetWord, 4, "word 2 (m.bin area offset)"},
        {4 * kMAreaLengthWord, 4, "word 3 (Nm)"},
        {4 * kVersionWord2, 4, "word 4 (version)"},
        {4 * kCAreaOffsetWord, 4, "word 5 (c.bin area offset)"},
        {4 * kCAreaLengthWord, 4, "word 6 (Nc)"},
        {kHourByte, 1, "hour"},
        {kMinuteByte, 1, "minute"},
        {kSecondByte, 1, "second"},
        {kYearByte, 1, "year"},
        {kMonthByte, 1, "month"},
        {kDayByte, 1, "day"},
        {kCorrectionByte, 1, "correction"},
        {4 * kSynchronizeWord, 4, "word 10 (synchronize)"},
        {kCrcByte, 1, "CRC"},
    };
    for (const Field& f : fields) {
        if (byte >= f.first && byte < f.first + f.size) {
            return f.name;
        }
    }
    return "byte " + std::to_string(byte) + " (fill)";
}

std::string SectorName(std::uint64_t sector, const ImageReport& layout) {
    if (sector == kProfileSystemSector) {
        return "SecProfile.bin's sector";
    }
    if (sector >= kFirstProfileSector && sector < kFirstProfileSector + kProfileCount) {
        return "profile slot " + std::to_string(sector - kFirstProfileSector);
    }
    if (sector == kFlowSystemSector) {
        return "SecFlow.bin's sector";
    }
    if (sector == kSettingsSectorIndex) {
        return "settings";
    }
    if (layout.videoSector && sector == *layout.videoSector) {
        return "SecVideo.bin's sector";
    }
    if (layout.videoSector && sector > *layout.videoSector) {
        return "after the last system sector";
    }
    const std::uint64_t m = layout.settings ? layout.settings->mSectors : 0;
    return sector < kFirstFirmwareSector + m ? "m.bin area" : "c.bin area";
}

}  // namespace

std::string FirstDifference(const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& actual) {
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end()) {
        return {};
    }
    const auto offset = static_cast<std::uint64_t>(e - expected.begin());
    const std::uint64_t sector = offset / kSectorSize;
    const std::size_t byte = offset % kSectorSize;
    std::string where = "sector " + std::to_string(sector) + " (" +
                        SectorName(sector, InspectImage(expected)) + "), ";
    if (sector >= kFirstProfileSector && sector < kFirstProfileSector + kProfileCount) {
        where += byte < kRecordBytes
                     ? "word " + std::to_string(byte / 4) + " (" + kWordNames[byte / 4] + ")"
                 : byte == kCrcByte ? std::string("CRC")
                                    : "byte " + std::to_string(byte) + " (padding)";
    } else if (sector == kSettingsSectorIndex) {
        where += SettingsField(byte);
    } else {
        where += "byte " + std::to_string(byte);
    }
    if (e == expected.end() || a == actual.end()) {
        return where + ": lengths differ, expected " + std::to_string(expected.size()) +
               " bytes, got " + std::to_string(actual.size());
    }
    return where + ": expected " + std::to_string(*e) + ", got " + std::to_string(*a);
}

}  // namespace ostra::test
