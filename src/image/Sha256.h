#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostra {

// SHA-256 (FIPS 180-4), so that a log can name what was written in a form any sha256sum checks.
class Sha256 {
  public:
    Sha256();
    void Add(const std::uint8_t* data, std::size_t size);
    // The digest as 64 lowercase hex digits; the object is spent afterwards.
    std::string Hex();

  private:
    void Block(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace ostra
