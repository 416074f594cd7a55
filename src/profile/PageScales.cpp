#include "profile/PageScales.h"

#include <cstdint>

namespace ostra {

std::uint32_t LevelPercent(std::int32_t word) {
    return (static_cast<std::uint32_t>(word) * 100U) >> 7;
}

std::int32_t LevelWord(int percent) {
    return percent * 128 / 100 + 1;
}

std::int32_t CompressionChoice(const ProfileRecord& r) {
    const std::int64_t compression = r[word::Compression];
    const std::int64_t group = r[word::CompressionGroup];
    if (compression == 0 || group == 0) {
        return 0;
    }
    // Wide, so that words no valid record holds cannot overflow; such a choice names no button.
    const std::int64_t choice = compression + 3 * group - 4;
    return choice >= INT32_MIN && choice <= INT32_MAX ? static_cast<std::int32_t>(choice) : -1;
}

void SetCompressionChoice(ProfileRecord& r, int choice) {
    r[word::Compression] = choice % 3 + 1;
    r[word::CompressionGroup] = choice / 3 + 1;
}

}  // namespace ostra
