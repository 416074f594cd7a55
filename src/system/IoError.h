#pragma once

#include <stdexcept>
#include <string>

namespace ostra {

// An input/output failure in the middle of reading or writing a file (card full, card removed,
// a read error). It ends the operation; the caller shows what() to the user.
class IoError : public std::runtime_error {
  public:
    IoError(const std::string& path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), path_(path), reason_(reason) {}
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
};

// The system's text for the current errno.
std::string SystemReason(int errorNumber);

}  // namespace ostra
