#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/Crc8.h"

namespace ostra {
namespace {

TEST(Crc8, KnownValues) {
    const std::string check = "123456789";
    EXPECT_EQ(ComputeCrc8(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xA1);
    const std::vector<std::uint8_t> zeros(511, 0x00);
    const std::vector<std::uint8_t> ones(511, 0xFF);
    EXPECT_EQ(ComputeCrc8(zeros.data(), zeros.size()), 0x00);
    EXPECT_EQ(ComputeCrc8(ones.data(), ones.size()), 0x66);
    EXPECT_EQ(ComputeCrc8(nullptr, 0), 0x00);
}

TEST(Crc8, SealedSectorChecksToZero) {
    std::vector<std::uint8_t> sector(512);
    for (std::size_t i = 0; i < 511; ++i) {
        sector[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    sector[511] = ComputeCrc8(sector.data(), 511);
    EXPECT_EQ(ComputeCrc8(sector.data(), 512), 0);
}

}  // namespace
}  // namespace ostra
