#include "image/ImageSink.h"

#include <algorithm>
#include <cstring>

namespace ostra {

namespace {

std::uint64_t LoadWord(const std::uint8_t* p) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) {
        word = (word << 8) | p[i];
    }
    return word;
}

}  // namespace

void ImageDigest::Mix(std::uint64_t word) {
    const std::uint64_t mixed = (state_ ^ word) * 0x9E3779B97F4A7C15ULL;  // odd: one-to-one
    state_ = (mixed << 29) | (mixed >> 35);
}

void ImageDigest::Add(const std::uint8_t* data, std::size_t size) {
    length_ += size;
    if (pendingSize_ != 0) {
        const std::size_t take = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, data, take);
        pendingSize_ += take;
        data += take;
        size -= take;
        if (pendingSize_ < sizeof pending_) {
            return;
        }
        Mix(LoadWord(pending_));
        pendingSize_ = 0;
    }
    for (; size >= 8; data += 8, size -= 8) {
        Mix(LoadWord(data));
    }
    std::memcpy(pending_ + pendingSize_, data, size);
    pendingSize_ += size;
}

std::uint64_t ImageDigest::Value() const {
    ImageDigest copy = *this;
    // The tail is padded with zeros; mixing in the length keeps padded tails apart.
    std::uint8_t last[8] = {};
    std::memcpy(last, pending_, pendingSize_);
    copy.Mix(LoadWord(last));
    copy.Mix(length_);
    return copy.state_;
}

void ImageSink::Put(const std::uint8_t* data, std::size_t size) {
    file_.Write(data, size);
    digest_.Add(data, size);
    if (progress_) {
        progress_(digest_.Length());
    }
}

void ImageSink::PutArea(ReadableFile* source, std::uint64_t size) {
    buffer_.resize(kChunk);
    std::uint64_t done = 0;
    bool sourceLeft = source != nullptr;
    while (done < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
        std::size_t got = sourceLeft ? source->Read(buffer_.data(), want) : 0;
        if (got < want) {
            sourceLeft = false;
            std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(got),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(want), 0);
        }
        Put(buffer_.data(), want);
        done += want;
    }
}

ImageDigest DigestOf(ReadableFile& file, const ProgressFn& progress) {
    ImageDigest digest;
    std::vector<std::uint8_t> buffer(ImageSink::kChunk);
    while (true) {
        const std::size_t got = file.Read(buffer.data(), buffer.size());
        digest.Add(buffer.data(), got);
        if (progress) {
            progress(digest.Length());
        }
        if (got < buffer.size()) {
            return digest;
        }
    }
}

}  // namespace ostra
