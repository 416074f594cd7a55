#pragma once

// Adding to a file (a log), for the native file system's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"

namespace ostra::test {

inline void Add(WritableFile& file, const std::string& text) {
    file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline std::string Text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Adding to path is refused, with the path and the reason (empty: the system's own, whatever
// it says).
inline void ExpectAddingRefused(NativeFileSystem& files, const std::string& path,
                                const std::string& reason) {
    SCOPED_TRACE(path);
    try {
        files.OpenAppend(path);
        ADD_FAILURE() << "opened";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), path);
        if (reason.empty()) {
            EXPECT_FALSE(error.Reason().empty());
        } else {
            EXPECT_EQ(error.Reason(), reason);
        }
    }
}

}  // namespace ostra::test
