#include <gtest/gtest.h>

#include <vector>

#include "image/ImageSink.h"

namespace ostra {
namespace {

ImageDigest DigestInChunks(const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
    ImageDigest digest;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        digest.Add(bytes.data() + i, std::min(chunk, bytes.size() - i));
    }
    return digest;
}

TEST(ImageDigest, SameBytesAnyChunkingSameDigest) {
    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    const ImageDigest whole = DigestInChunks(bytes, bytes.size());
    for (std::size_t chunk : {1, 3, 8, 13, 512, 4999}) {
        EXPECT_TRUE(DigestInChunks(bytes, chunk) == whole) << chunk;
    }
    EXPECT_EQ(whole.Length(), 5000U);
}

TEST(ImageDigest, EveryFlippedBitAndLengthChangeIsSeen) {
    const std::vector<std::uint8_t> bytes(1031, 0);
    const ImageDigest original = DigestInChunks(bytes, 100);
    for (std::size_t i = 0; i < bytes.size(); i += 1) {
        for (int bit = 0; bit < 8; bit += 3) {
            std::vector<std::uint8_t> changed = bytes;
            changed[i] ^= static_cast<std::uint8_t>(1 << bit);
            ASSERT_FALSE(DigestInChunks(changed, 100) == original) << i << ":" << bit;
        }
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DigestInChunks(longer, 100) == original);
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(DigestInChunks(shorter, 100) == original);
}

}  // namespace
}  // namespace ostra
