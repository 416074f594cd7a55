#include "system/BlockDevice.h"

#include "system/IoError.h"

namespace ostra {

void CheckSectorRange(const BlockDevice& device, std::uint64_t offset, std::uint64_t size) {
    const std::uint32_t sector = device.SectorSize();
    if (offset % sector != 0 || size % sector != 0) {
        throw IoError(
            device.Name(),
            Say("system", "access at byte %1 of %2 bytes is not whole sectors of %3 bytes")
                .With(offset, size, sector));
    }
    if (offset > device.SizeBytes() || size > device.SizeBytes() - offset) {
        throw IoError(device.Name(),
                      Say("system", "access at byte %1 of %2 bytes lies past its end (%3 bytes)")
                          .With(offset, size, device.SizeBytes()));
    }
}

std::vector<std::string> BlockDevice::WriteEach(std::span<const Piece> pieces) {
    std::vector<std::string> failed(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        try {
            Write(pieces[i].offset, pieces[i].data);
        } catch (const IoError& error) {
            failed[i] = error.Reason();
        }
    }
    return failed;
}

}  // namespace ostra
