#include "profile/ProfileConversion.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace ostra {

namespace {

using Mapping = std::initializer_list<std::pair<std::uint32_t, std::int32_t>>;

// Replaces the word by its counterpart in the table, or shows the message and leaves it alone.
void MapWord(ProfileRecord& r, word::Index w, Mapping table, const char* message,
             Notifier& notifier) {
    for (const auto& [from, to] : table) {
        if (r.Unsigned(w) == from) {
            r[w] = to;
            return;
        }
    }
    notifier.Show(message);
}

// Sensitivity is stored as 130 minus the editing value; anything above 130 counts as 130.
std::int32_t FlipSensitivity(const ProfileRecord& r) {
    std::uint32_t value = r.Unsigned(word::Sensitivity);
    if (value > 130) {
        value = 130;
    }
    return static_cast<std::int32_t>(130 - value);
}

std::int32_t ClampToThree(std::uint32_t value) {
    return static_cast<std::int32_t>(value < 3 ? value : 3);
}

}  // namespace

void ConvertToSave(ProfileRecord& r, const DeviceSettings& settings, Notifier& notifier) {
    MapWord(r, word::FrameSize, {{0, 3}, {1, 2}, {2, 1}, {3, 7}, {4, 6}, {5, 5}},
            "Error in screen size in function ConvertToSave", notifier);
    MapWord(r, word::Color, {{0, 0}, {1, 2}}, "Type of color error in function ConvertToSave",
            notifier);
    MapWord(r, word::Fps, {{0, 25}, {1, 12}, {2, 6}, {3, 3}, {4, 1}},
            "Type of fps error in function ConvertToSave", notifier);
    MapWord(r, word::SampleRate, {{0, 8000}, {1, 16000}},
            "Type of sound error in function ConvertToSave", notifier);
    // No bound test on the levels: the addition wraps like the device's 32-bit word.
    r[word::VasOffLevel] = static_cast<std::int32_t>(r.Unsigned(word::VasOffLevel) + 128U);
    r[word::VasOnLevel] = static_cast<std::int32_t>(r.Unsigned(word::VasOnLevel) + 128U);
    r[word::Sensitivity] = FlipSensitivity(r);
    if (r[word::Motion] != 0) {
        r[word::Motion] = r[word::Sensitivity];
    }
    r[word::ModeType] = static_cast<std::int32_t>(settings.ModeType != 0 ? settings.ModeType : 62);
    r[word::VccControl] = static_cast<std::int32_t>(settings.VccControl);
    r[word::IllumCfg] = ClampToThree(settings.IllumCfg);
    r[word::SleepCfg] = ClampToThree(settings.SleepCfg);
}

void ConvertFromLoad(ProfileRecord& r, Notifier& notifier) {
    MapWord(r, word::FrameSize, {{3, 0}, {2, 1}, {1, 2}, {7, 3}, {6, 4}, {5, 5}},
            "Error in screen size in function ConvertFromLoad", notifier);
    MapWord(r, word::Color, {{0, 0}, {2, 1}}, "Type of color error in function ConvertFromLoad",
            notifier);
    MapWord(r, word::Fps, {{25, 0}, {12, 1}, {6, 2}, {3, 3}, {1, 4}},
            "Type of fps error in function ConvertFromLoad", notifier);
    MapWord(r, word::SampleRate, {{16000, 1}, {8000, 0}},
            "Type of sound error in function ConvertFromLoad", notifier);
    for (word::Index level : {word::VasOffLevel, word::VasOnLevel}) {
        if (r.Unsigned(level) > 128) {
            r[level] = static_cast<std::int32_t>(r.Unsigned(level) - 128U);
        }
    }
    r[word::Sensitivity] = FlipSensitivity(r);
    if (r[word::Motion] != 0) {
        r[word::Motion] = 1;
    }
}

bool IsValidDeviceRecord(const ProfileRecord& r) {
    auto oneOf = [&r](word::Index w, std::initializer_list<std::uint32_t> allowed) {
        for (std::uint32_t v : allowed) {
            if (r.Unsigned(w) == v) {
                return true;
            }
        }
        return false;
    };
    return r.Unsigned(word::ProfileNumber) <= 8 && oneOf(word::FrameSize, {1, 2, 3, 5, 6, 7}) &&
           oneOf(word::Fps, {1, 3, 6, 12, 25}) && oneOf(word::Color, {0, 2}) &&
           r.Unsigned(word::FixedA) <= 31 && r.Unsigned(word::FixedB) <= 7 &&
           r.Unsigned(word::Sound) <= 1 && r.Unsigned(word::Vas) <= 1 &&
           oneOf(word::SampleRate, {8000, 16000}) && r.Unsigned(word::EndMark) == 65535;
}

}  // namespace ostra
