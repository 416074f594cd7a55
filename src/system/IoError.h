#pragma once

#include <stdexcept>
#include <string>

#include "common/SaidError.h"

namespace ostra {

// An input/output failure in the middle of reading or writing a file (card full, card removed,
// a read error). It ends the operation; the caller shows what() to the user.
class IoError : public SaidError {
  public:
    // reason: the system's own text, said as it is.
    IoError(const std::string& path, const std::string& reason)
        : IoError(path, Phrase::Verbatim(reason)) {}
    IoError(const std::string& path, const Phrase& reason)
        : SaidError(Phrase::Untranslated("%1: %2").With(path, reason)),
          path_(path),
          reasonSaid_(reason) {}
    const std::string& Path() const { return path_; }
    std::string Reason() const { return reasonSaid_.English(); }
    const Phrase& ReasonSaid() const { return reasonSaid_; }

  private:
    std::string path_;
    Phrase reasonSaid_;
};

// The file to be written is being written by another program (another copy of this one, or
// the command-line tool) at this moment; nothing was changed.
class FileBusy : public IoError {
  public:
    explicit FileBusy(const std::string& path)
        : IoError(path, Say("system",
                            "it is being written by another program; try again when that has "
                            "finished")) {}
};

// The system's text for the current errno.
std::string SystemReason(int errorNumber);

}  // namespace ostra
