#include "profile/ProfileConversion.h"

#include <algorithm>
#include <string>

#include "profile/ProfileFields.h"

namespace ostra {

namespace {

// The word's device value for its editing position, or the message with the word left alone.
void ToDevice(ProfileRecord& r, const ConvertedField& f, Notifier& notifier) {
    const std::uint32_t position = r.Unsigned(f.word);
    if (position < f.choices.size()) {
        r[f.word] = f.choices[position].device;
        return;
    }
    notifier.Show(std::string(f.error) + " in function ConvertToSave");
}

// The position of the word's device value among its choices, or -1.
int PositionOf(const ProfileRecord& r, const ConvertedField& f) {
    for (std::size_t i = 0; i < f.choices.size(); ++i) {
        if (r.Unsigned(f.word) == static_cast<std::uint32_t>(f.choices[i].device)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The word's editing position for its device value, or the message with the word left alone.
void FromDevice(ProfileRecord& r, const ConvertedField& f, Notifier& notifier) {
    const int position = PositionOf(r, f);
    if (position >= 0) {
        r[f.word] = position;
        return;
    }
    notifier.Show(std::string(f.error) + " in function ConvertFromLoad");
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
    for (const ConvertedField& f : kConvertedFields) {
        ToDevice(r, f, notifier);
    }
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
    for (const ConvertedField& f : kConvertedFields) {
        FromDevice(r, f, notifier);
    }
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
    const bool choicesKnown =
        std::all_of(kConvertedFields.begin(), kConvertedFields.end(),
                    [&r](const ConvertedField& f) { return PositionOf(r, f) >= 0; });
    // A file may hold profile number 8, one past the last slot.
    return choicesKnown && r.Unsigned(word::ProfileNumber) <= kProfileCount &&
           r.Unsigned(word::FixedA) <= 31 && r.Unsigned(word::FixedB) <= 7 &&
           r.Unsigned(word::Sound) <= 1 && r.Unsigned(word::Vas) <= 1 &&
           r[word::EndMark] == kEndMarkValue;
}

}  // namespace ostra
