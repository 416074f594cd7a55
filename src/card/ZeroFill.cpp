#include "card/ZeroFill.h"

#include <algorithm>
#include <vector>

namespace ostra {

namespace {

// Large enough that a card is written at its speed, small enough that a stop is heard soon.
constexpr std::uint64_t kPieceBytes = std::uint64_t{1} << 20;

}  // namespace

bool ZeroFill(BlockDevice& device, std::uint64_t offset, std::uint64_t size,
              const std::function<bool()>& stop,
              const std::function<void(std::uint64_t)>& advanced) {
    const std::vector<std::uint8_t> zeros(std::min(size, kPieceBytes), 0);
    for (std::uint64_t done = 0; done < size;) {
        if (stop && stop()) {
            return false;
        }
        const std::uint64_t piece = std::min(size - done, kPieceBytes);
        device.Write(offset + done, {zeros.data(), static_cast<std::size_t>(piece)});
        done += piece;
        if (advanced) {
            advanced(piece);
        }
    }
    return true;
}

}  // namespace ostra
