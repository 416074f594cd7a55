#include "image/Sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace ostra {
namespace {

TEST(Sha256, KnownDigests) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'),
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& [text, hex] : cases) {
        Sha256 digest;
        digest.Add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_EQ(digest.Hex(), hex) << text.size();
    }
}

}  // namespace
}  // namespace ostra
