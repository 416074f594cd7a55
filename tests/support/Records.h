#pragma once

#include <cstdint>
#include <vector>

#include "image/CardLayout.h"
#include "profile/ProfileConversion.h"
#include "profile/ProfileRecord.h"
#include "profile/RecordBytes.h"
#include "support/TempDir.h"

namespace ostra::test {

// A record as the profile page produces it (editing form), distinct per slot.
inline ProfileRecord PageRecord(int slot) {
    ProfileRecord r;
    r[word::ProfileNumber] = slot;
    r[word::FrameSize] = slot % 6;
    r[word::Compression] = 1 + slot % 3;
    r[word::CompressionGroup] = 1;
    r[word::Fps] = slot % 5;
    r[word::Color] = slot % 2;
    r[word::FixedA] = 16;
    r[word::FixedB] = 2;
    r[word::Sound] = 1;
    r[word::Vas] = slot % 2;
    r[word::SampleRate] = (slot + 1) % 2;
    r[word::VasOnLevel] = 1 + 16 * slot;
    r[word::VasOnTime] = 10 + 100 * slot;
    r[word::VasOffLevel] = 129 - 16 * slot;
    r[word::VasOffTime] = 1000 - 50 * slot;
    r[word::RecordType] = slot % 2;
    r[word::Motion] = (slot + 1) % 2;
    r[word::Sensitivity] = 2 + 18 * slot;
    r[word::WriteTime] = 5 * slot;
    r[word::ModeType] = 62;
    r[word::IllumCfg] = 3;
    r[word::SleepCfg] = 3;
    r[word::EndMark] = kEndMarkValue;
    return r;
}

// The eight page-made records in device form, with the built-in device settings.
inline std::vector<ProfileRecord> DevicePageRecords() {
    std::vector<ProfileRecord> device;
    RecordingNotifier quiet;
    for (int slot = 0; slot < 8; ++slot) {
        ProfileRecord r = PageRecord(slot);
        ConvertToSave(r, DeviceSettings{}, quiet);
        device.push_back(r);
    }
    return device;
}

// An image of `sectors` zero sectors with the given device-form records in sectors 1 to n.
inline std::vector<std::uint8_t> ImageWithRecords(const std::vector<ProfileRecord>& device,
                                                  std::size_t sectors) {
    std::vector<std::uint8_t> bytes(sectors * kSectorSize, 0);
    for (std::size_t i = 0; i < device.size(); ++i) {
        StoreRecordBytes(device[i], bytes.data() + (i + 1) * kSectorSize);
    }
    return bytes;
}

}  // namespace ostra::test
