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

std::uint64_t Mix(std::uint64_t state, std::uint64_t word) {
    const std::uint64_t mixed = (state ^ word) * 0x9E3779B97F4A7C15ULL;  // odd: one-to-one
    return (mixed << 29) | (mixed >> 35);
}

}  // namespace

void ImageDigest::AddWord(std::uint64_t word) {
    std::uint64_t& lane = lanes_[words_ % kLanes];
    lane = Mix(lane, word);
    ++words_;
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
        AddWord(LoadWord(pending_));
        pendingSize_ = 0;
    }
    for (; size >= 8 && words_ % kLanes != 0; data += 8, size -= 8) {
        AddWord(LoadWord(data));
    }
    // Whole rounds of the four states, in locals so that their chains run side by side.
    static_assert(kLanes == 4, "one local for each state");
    std::uint64_t a = lanes_[0];
    std::uint64_t b = lanes_[1];
    std::uint64_t c = lanes_[2];
    std::uint64_t d = lanes_[3];
    const std::size_t rounds = size / (8 * kLanes);
    for (std::size_t i = 0; i < rounds; ++i, data += 8 * kLanes) {
        a = Mix(a, LoadWord(data));
        b = Mix(b, LoadWord(data + 8));
        c = Mix(c, LoadWord(data + 16));
        d = Mix(d, LoadWord(data + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
    words_ += rounds * kLanes;
    size -= rounds * 8 * kLanes;
    for (; size >= 8; data += 8, size -= 8) {
        AddWord(LoadWord(data));
    }
    std::memcpy(pending_ + pendingSize_, data, size);
    pendingSize_ += size;
}

std::uint64_t ImageDigest::Value() const {
    std::uint64_t state = lanes_[0];
    for (std::size_t i = 1; i < kLanes; ++i) {
        state = Mix(state, lanes_[i]);
    }
    // The tail is padded with zeros; mixing in the length keeps padded tails apart.
    std::uint8_t last[8] = {};
    std::memcpy(last, pending_, pendingSize_);
    state = Mix(state, LoadWord(last));
    return Mix(state, length_);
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
