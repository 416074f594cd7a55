#include "tools/ProfileDescription.h"

#include <cctype>
#include <sstream>

#include "profile/PageScales.h"
#include "profile/ProfileFields.h"

namespace ostra::cli {

namespace {

int Percent(std::int32_t value) {
    return static_cast<int>(LevelPercent(value));
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

ProfileDescription Describe(const ProfileRecord& r) {
    ProfileDescription d;
    d.number = r[word::ProfileNumber];
    const std::uint32_t size = r.Unsigned(word::FrameSize);
    d.frameSize = size < kFrameSizeChoices.size() ? kFrameSizeChoices[size].label : "unknown";
    d.standard =
        size < kPalFrameSizes ? "PAL" : (size < kFrameSizeChoices.size() ? "NTSC" : "unknown");
    const std::int32_t choice = CompressionChoice(r);
    d.compression = choice >= 0 && static_cast<std::size_t>(choice) < kCompressionLabels.size()
                        ? kCompressionLabels[static_cast<std::size_t>(choice)]
                        : "none";
    const std::uint32_t fps = r.Unsigned(word::Fps);
    d.fps = fps < kFpsChoices.size() ? kFpsChoices[fps].device : 0;
    d.color = r[word::Color] != 0;
    d.sound = r[word::Sound] != 0;
    d.sampleRateHz = kSampleRateChoices[r[word::SampleRate] == 0 ? 0 : 1].device;
    d.vas = r[word::Vas] != 0;
    d.vasOnLevelPercent = Percent(r[word::VasOnLevel]);
    d.vasOnTime = r[word::VasOnTime];
    d.vasOffLevelPercent = Percent(r[word::VasOffLevel]);
    d.vasOffTime = r[word::VasOffTime];
    const std::uint32_t type = r.Unsigned(word::RecordType);
    d.recordType =
        type < kRecordTypeChoices.size() ? Lower(kRecordTypeChoices[type].label) : "unknown";
    d.motion = r[word::Motion] != 0;
    d.sensitivityPercent = Percent(r[word::Sensitivity]);
    d.writeTime = r[word::WriteTime];
    d.modeType = r.Unsigned(word::ModeType);
    d.vccControl = r.Unsigned(word::VccControl);
    d.illumCfg = r.Unsigned(word::IllumCfg);
    d.sleepCfg = r.Unsigned(word::SleepCfg);
    return d;
}

std::string ToText(const ProfileDescription& d) {
    std::ostringstream out;
    out << "profile number " << d.number << ", " << d.frameSize << " " << d.standard
        << ", compression " << d.compression << ", " << d.fps << " fps, colour " << OnOff(d.color)
        << "\n    sound " << OnOff(d.sound) << " at " << d.sampleRateHz << " Hz, VAS "
        << OnOff(d.vas) << " (start " << d.vasOnLevelPercent << "% after " << d.vasOnTime
        << ", stop " << d.vasOffLevelPercent << "% after " << d.vasOffTime << ")"
        << "\n    " << d.recordType << " recording, motion detector " << OnOff(d.motion)
        << " (sensitivity " << d.sensitivityPercent << "%, write time " << d.writeTime << " s)"
        << "\n    ModeType " << d.modeType << ", VccControl " << d.vccControl << ", IllumCfg "
        << d.illumCfg << ", SleepCfg " << d.sleepCfg;
    return out.str();
}

}  // namespace ostra::cli
