#include "system/AlignedChunkReader.h"

#include <algorithm>
#include <cstring>

namespace ostra {

std::size_t AlignedChunkReader::Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (next_ == filled_) {
            if (ended_ || !Refill()) {
                break;
            }
        }
        const std::size_t take = std::min(size - done, filled_ - next_);
        std::memcpy(out + done, buffer_ + next_, take);
        next_ += take;
        done += take;
    }
    return done;
}

bool AlignedChunkReader::Refill() {
    const std::size_t got = ReadChunk(buffer_, kChunk);
    next_ = 0;
    filled_ = got;
    ended_ = got < kChunk;
    return got > 0;
}

}  // namespace ostra
