#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "image/CardLayout.h"
#include "system/FileSystem.h"

namespace ostra {

// A running digest of an image's bytes and their count. The 8-byte words go round four running
// states in turn, each its own chain, so that the processor works on four words at once: a
// digest as slow as the card would add its time to every write. Every step, the folding of the
// four states at the end included, is one-to-one in both the state and the word, so any
// difference confined to one word always changes the result; wider differences go unnoticed
// with odds of about 2^-64.
class ImageDigest {
  public:
    void Add(const std::uint8_t* data, std::size_t size);
    std::uint64_t Value() const;
    std::uint64_t Length() const { return length_; }
    friend bool operator==(const ImageDigest& a, const ImageDigest& b) {
        return a.Value() == b.Value() && a.length_ == b.length_;
    }

  private:
    static constexpr std::size_t kLanes = 4;
    void AddWord(std::uint64_t word);
    std::uint64_t lanes_[kLanes] = {0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL,
                                    0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL};
    std::uint64_t words_ = 0;  // whole words mixed in: the next one's state is words_ % kLanes
    std::uint64_t length_ = 0;
    std::uint8_t pending_[8] = {};
    std::size_t pendingSize_ = 0;
};

// Told how many bytes of a long operation are done, between batches of sectors.
using ProgressFn = std::function<void(std::uint64_t done)>;

// Sends an image to its file as it is built and keeps its digest for the read-back. Firmware
// is copied through one reusable buffer, so a large m.bin costs no memory of its size.
class ImageSink {
  public:
    static constexpr std::size_t kChunk = 1 << 20;

    explicit ImageSink(WritableFile& file, ProgressFn progress = {})
        : file_(file), progress_(std::move(progress)) {}
    void Put(const Sector& sector) { Put(sector.data(), sector.size()); }
    void Put(const std::uint8_t* data, std::size_t size);
    // Copies up to `size` bytes of `source` (nullptr: none), then zeros up to `size`.
    void PutArea(ReadableFile* source, std::uint64_t size);
    const ImageDigest& Digest() const { return digest_; }

  private:
    WritableFile& file_;
    ProgressFn progress_;
    ImageDigest digest_;
    std::vector<std::uint8_t> buffer_;
};

// The digest of everything the file holds.
ImageDigest DigestOf(ReadableFile& file, const ProgressFn& progress = {});

}  // namespace ostra
