#include "system/CheckJournalFolder.h"

#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "system/NativePath.h"
#include "system/StartupFolder.h"

namespace ostra {

namespace {

std::string WithSeparator(const std::filesystem::path& folder) {
    return Utf8Path(folder / "");
}

}  // namespace

std::string CheckJournalFolder() {
    const std::string perUser = PerUserFolder();
    if (!perUser.empty()) {
        const std::filesystem::path folder = FsPath(perUser) / "check-journal";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (std::filesystem::is_directory(folder, error)) {
            return WithSeparator(folder);
        }
    }
    std::string name = "ostra-check-journal";
#ifndef _WIN32
    // The temporary folder is everyone's: each user keeps a folder of their own there.
    name += '-';
    name += std::to_string(::getuid());
#endif
    std::error_code error;
    return WithSeparator(std::filesystem::temp_directory_path(error) / name);
}

}  // namespace ostra
