#include "tools/ProfileDescription.h"

#include <sstream>

namespace ostra::cli {

namespace {

// The page's percentage of a 0..128 scale: (value * 100) >> 7, unsigned.
int Percent(std::int32_t value) {
    return static_cast<int>((static_cast<std::uint32_t>(value) * 100U) >> 7);
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

ProfileDescription Describe(const ProfileRecord& r) {
    static const char* const kSizes[] = {"704x288", "352x288", "176x144",
                                         "704x240", "352x240", "176x120"};
    static const int kFps[] = {25, 12, 6, 3, 1};
    static const char* const kCompressions[] = {"Quality", "High", "Low"};
    ProfileDescription d;
    d.number = r[word::ProfileNumber];
    const std::uint32_t size = r.Unsigned(word::FrameSize);
    d.frameSize = size < 6 ? kSizes[size] : "unknown";
    d.standard = size < 3 ? "PAL" : (size < 6 ? "NTSC" : "unknown");
    const std::int32_t compression = r[word::Compression];
    const std::int32_t group = r[word::CompressionGroup];
    const long long choice =
        compression != 0 && group != 0 ? static_cast<long long>(compression) + 3LL * group - 4 : 0;
    d.compression = choice >= 0 && choice < 3 ? kCompressions[choice] : "none";
    d.fps = r.Unsigned(word::Fps) < 5 ? kFps[r.Unsigned(word::Fps)] : 0;
    d.color = r[word::Color] != 0;
    d.sound = r[word::Sound] != 0;
    d.sampleRateHz = r[word::SampleRate] == 0 ? 8000 : 16000;
    d.vas = r[word::Vas] != 0;
    d.vasOnLevelPercent = Percent(r[word::VasOnLevel]);
    d.vasOnTime = r[word::VasOnTime];
    d.vasOffLevelPercent = Percent(r[word::VasOffLevel]);
    d.vasOffTime = r[word::VasOffTime];
    d.recordType = r[word::RecordType] == 0   ? "circular"
                   : r[word::RecordType] == 1 ? "linear"
                                              : "unknown";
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
