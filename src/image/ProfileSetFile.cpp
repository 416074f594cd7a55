#include "image/ProfileSetFile.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "profile/ProfileFields.h"

namespace ostra {

namespace {

// Far more than eight profiles take as text, however they are spaced and commented: a larger
// file is no profile set, and is not read into memory.
constexpr std::uint64_t kMaxTextBytes = 16U << 20;

}  // namespace

bool IsProfileSetText(const std::string& path) {
    constexpr std::string_view kExtension = ".json";
    if (path.size() < kExtension.size()) {
        return false;
    }
    return std::equal(
        kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool LoadProfileSet(FileSystem& files, const std::string& path, ProfileTable& table,
                    Notifier& notifier, ProfileLoadDetail* detail, ProfileNames* names) {
    if (!IsProfileSetText(path)) {
        return LoadProfileImage(files, path, 0, kLastProfileSlot, table, notifier, detail);
    }
    ProfileLoadDetail ignored;
    ProfileLoadDetail& report = detail != nullptr ? *detail : ignored;
    report = ProfileLoadDetail{};
    const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
    if (!file) {
        report.problem = Say("image", "the file cannot be opened, or is not a regular file");
        return false;
    }
    if (file->Length() > kMaxTextBytes) {
        report.problem = Say("image", "the file is larger than a profile set can be (%1 MiB)")
                             .With(kMaxTextBytes >> 20);
        return false;
    }
    std::string text(static_cast<std::size_t>(file->Length()), '\0');
    text.resize(file->Read(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    const ProfileSetReading reading = ProfileSetFromJson(text);
    if (!reading.error.Empty()) {
        report.problem = reading.error;
        return false;
    }
    table = reading.table;
    if (names != nullptr) {
        *names = reading.names;
    }
    report.loaded = kProfileCount;
    return true;
}

bool SaveProfileSetText(FileSystem& files, const std::string& path, const ProfileTable& table,
                        const ProfileNames& names) {
    const std::string text = ProfileSetToJson(table, names);
    const std::unique_ptr<WritableFile> file = files.CreateReplacement(path);
    if (!file) {
        return false;
    }
    file->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    file->Commit();
    return true;
}

}  // namespace ostra
