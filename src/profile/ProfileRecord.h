#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostra {

// Word indices of a profile record. The same layout serves the editing form (what the page
// shows) and the device form (what the recorder reads from its card).
namespace word {
enum Index : std::size_t {
    ProfileNumber,
    FrameSize,
    Compression,
    CompressionGroup,
    Fps,
    Color,
    FixedA,
    FixedB,
    Sound,
    Vas,
    SampleRate,
    VasOnLevel,
    VasOnTime,
    VasOffLevel,
    VasOffTime,
    RecordType,
    Motion,
    Sensitivity,
    WriteTime,
    ModeType,
    VccControl,
    IllumCfg,
    SleepCfg,
    EndMark,
    Count
};
}  // namespace word

constexpr std::int32_t kEndMarkValue = 65535;
constexpr std::size_t kProfileCount = 8;
constexpr std::size_t kRecordBytes = word::Count * 4;

struct ProfileRecord {
    std::array<std::int32_t, word::Count> words{};

    std::int32_t& operator[](word::Index w) { return words[w]; }
    std::int32_t operator[](word::Index w) const { return words[w]; }
    // Range tests read words as unsigned: a negative value counts as greater than any limit.
    std::uint32_t Unsigned(word::Index w) const { return static_cast<std::uint32_t>(words[w]); }
    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;
};

// Slot = tab index; always in editing form.
using ProfileTable = std::array<ProfileRecord, kProfileCount>;

}  // namespace ostra
