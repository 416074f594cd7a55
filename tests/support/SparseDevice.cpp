#include "support/SparseDevice.h"

#include <algorithm>

#include "common/LittleEndian.h"
#include "image/Sha256.h"
#include "system/IoError.h"

namespace ostra::test {

SparseDevice::SparseDevice(std::uint64_t sizeBytes, std::uint32_t sectorSize, std::string name)
    : name_(std::move(name)), size_(sizeBytes), sectorSize_(sectorSize) {}

void SparseDevice::Read(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    CheckSectorRange(*this, offset, buffer.size());
    for (std::size_t at = 0; at < buffer.size(); at += sectorSize_) {
        const auto found = sectors_.find((offset + at) / sectorSize_);
        if (found == sectors_.end()) {
            std::fill_n(buffer.begin() + at, sectorSize_, 0);
        } else {
            std::copy(found->second.begin(), found->second.end(), buffer.begin() + at);
        }
    }
}

void SparseDevice::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
    CheckSectorRange(*this, offset, data.size());
    if (failWriteAt && *failWriteAt >= offset && *failWriteAt < offset + data.size()) {
        throw IoError(name_, "No such device");
    }
    writes.emplace_back(offset, data.size());
    for (std::size_t at = 0; at < data.size(); at += sectorSize_) {
        const auto sector = data.subspan(at, sectorSize_);
        const std::uint64_t number = (offset + at) / sectorSize_;
        if (std::all_of(sector.begin(), sector.end(), [](std::uint8_t b) { return b == 0; })) {
            sectors_.erase(number);
        } else {
            sectors_[number].assign(sector.begin(), sector.end());
        }
    }
}

std::vector<std::uint8_t> SparseDevice::Bytes(std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    Read(offset, bytes);
    return bytes;
}

std::string SparseDevice::Digest() const {
    Sha256 digest;
    for (const auto& [number, contents] : sectors_) {
        std::uint8_t key[8];
        WriteLe64(key, number);
        digest.Add(key, sizeof key);
        digest.Add(contents.data(), contents.size());
    }
    return digest.Hex();
}

}  // namespace ostra::test
