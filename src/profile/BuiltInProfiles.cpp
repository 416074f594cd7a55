#include "profile/BuiltInProfiles.h"

namespace ostra {

namespace {

struct BuiltInRow {
    std::int32_t frameSize;
    std::int32_t fps;
    std::int32_t color;
    std::int32_t sound;
};

// The words in which the eight built-in profiles differ, in editing form.
constexpr BuiltInRow kBuiltInProfiles[kProfileCount] = {
    {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1},
    {0, 4, 1, 0}, {0, 4, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 1},
};

}  // namespace

ProfileRecord MakeBuiltInProfile(std::size_t slot) {
    const BuiltInRow& row = kBuiltInProfiles[slot % kProfileCount];
    ProfileRecord r;
    r[word::ProfileNumber] = static_cast<std::int32_t>(slot);
    r[word::FrameSize] = row.frameSize;
    r[word::Fps] = row.fps;
    r[word::Color] = row.color;
    r[word::Sound] = row.sound;
    // The words shared by all eight rows. Several lie outside what the page produces (levels 0,
    // sensitivity 1, compression 0); they are used as they stand.
    r[word::SampleRate] = 1;
    r[word::VasOnTime] = 10;
    r[word::VasOffTime] = 10;
    r[word::RecordType] = 1;
    r[word::Sensitivity] = 1;
    r[word::WriteTime] = 10;
    r[word::ModeType] = 62;
    r[word::IllumCfg] = 3;
    r[word::SleepCfg] = 3;
    r[word::EndMark] = kEndMarkValue;
    return r;
}

}  // namespace ostra
