#include "support/ThisSystem.h"

#include <filesystem>
#include <system_error>

namespace ostra::test {

const bool kDriveRootFirst = false;
const bool kReplacementClaimed = true;

bool HoldsAnythingUnder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string root = fs::canonical(folder, ec).string() + "/";
    if (ec) {
        return false;
    }
    auto under = [&](const fs::path& link) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(link, unreadable).string() + "/";
        return !unreadable && target.compare(0, root.size(), root) == 0;
    };
    if (under("/proc/self/cwd")) {
        return true;
    }
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        if (under(fd.path())) {
            return true;
        }
    }
    return false;
}

}  // namespace ostra::test
