#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "system/NativePath.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace ostra::fuzz {

std::string WriteScratchFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = Utf8Path(std::filesystem::temp_directory_path() /
                                             ("ostra-fuzz-" + std::to_string(getpid())));
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void OracleFailed(const char* what) {
    std::fprintf(stderr, "oracle failed: %s\n", what);
    std::abort();
}

}  // namespace ostra::fuzz
