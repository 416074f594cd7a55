#include "system/BlockDevice.h"

#include "system/IoError.h"

namespace ostra {

void CheckSectorRange(const BlockDevice& device, std::uint64_t offset, std::uint64_t size) {
    const std::uint32_t sector = device.SectorSize();
    if (offset % sector != 0 || size % sector != 0) {
        throw IoError(device.Name(), "access at byte " + std::to_string(offset) + " of " +
                                         std::to_string(size) + " bytes is not whole sectors of " +
                                         std::to_string(sector) + " bytes");
    }
    if (offset > device.SizeBytes() || size > device.SizeBytes() - offset) {
        throw IoError(device.Name(), "access at byte " + std::to_string(offset) + " of " +
                                         std::to_string(size) + " bytes lies past its end (" +
                                         std::to_string(device.SizeBytes()) + " bytes)");
    }
}

}  // namespace ostra
