#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Notifier.h"

namespace ostra::test {

// A fresh directory under the system's temporary folder, removed with everything in it. Its
// name starts with prefix (UTF-8, any script). Paths come out as UTF-8 text, as the program
// handles them on every system.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "ostra-test-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // The directory as UTF-8 text.
    std::string Text() const;
    // The path of name inside the directory, as UTF-8 text; File("") ends in the separator.
    std::string File(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// Records every text the core shows, in order, and answers questions as told.
class RecordingNotifier : public Notifier {
  public:
    void Show(const std::string& text) override { shown.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        asked.push_back(text);
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    bool answer = true;
};

}  // namespace ostra::test
