#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace ostra::test {

// Whether this process holds anything under folder: an open file or its working directory. A
// real unmount fails with "target is busy" exactly then, so the fake disk services ask this.
// Linux only; elsewhere nothing is seen.
inline bool HoldsAnythingUnder(const std::string& folder) {
#ifdef __linux__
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
#else
    (void)folder;
#endif
    return false;
}

}  // namespace ostra::test
