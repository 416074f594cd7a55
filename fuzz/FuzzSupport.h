#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostra::fuzz {

// The readers under test work on files: each input is written to one scratch file per process.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size);

// Ends the process loudly: an oracle found a wrong result, not just a crash.
[[noreturn]] void OracleFailed(const char* what);

}  // namespace ostra::fuzz
