#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "system/StartupFolder.h"

namespace ostra {
namespace {

// The per-user folder follows XDG_DATA_HOME, else HOME, only when the value is absolute, as the
// XDG rule says: a relative one would make the folder depend on where the program was started,
// and none at all (a service, a cron job) must not make it the root of the file system.
TEST(StartupFolder, PerUserFolderTakesOnlyAbsoluteValues) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back(
            {name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    auto set = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    const struct {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* folder;
    } cases[] = {
        {nullptr, "/home/user", "/home/user/.local/share/OstraManager"},
        {"", "/home/user", "/home/user/.local/share/OstraManager"},
        {"data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"./data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"~/data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"/srv/data", "/home/user", "/srv/data/OstraManager"},
        {"/srv/data", nullptr, "/srv/data/OstraManager"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"data", "home/user", ""},
    };
    for (const auto& c : cases) {
        set("XDG_DATA_HOME", c.dataHome);
        set("HOME", c.home);
        EXPECT_EQ(PerUserFolder(), c.folder) << (c.dataHome != nullptr ? c.dataHome : "unset")
                                             << ", " << (c.home != nullptr ? c.home : "unset");
    }
    for (const Saved& s : saved) {
        set(s.name, s.value ? s.value->c_str() : nullptr);
    }
}
}  // namespace
}  // namespace ostra
