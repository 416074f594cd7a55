#include "profile/RecordBytes.h"

#include "common/LittleEndian.h"

namespace ostra {

void StoreRecordBytes(const ProfileRecord& record, std::uint8_t* out) {
    for (std::size_t k = 0; k < word::Count; ++k) {
        WriteLe32(out + 4 * k, static_cast<std::uint32_t>(record.words[k]));
    }
}

ProfileRecord LoadRecordBytes(const std::uint8_t* in) {
    ProfileRecord record;
    for (std::size_t k = 0; k < word::Count; ++k) {
        record.words[k] = static_cast<std::int32_t>(ReadLe32(in + 4 * k));
    }
    return record;
}

}  // namespace ostra
