#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/Phrase.h"

namespace ostra {

// A failure the user is told about, kept as a phrase so that the window can say it in the
// user's language; what() is its English, for the command line and the logs.
class SaidError : public std::runtime_error {
  public:
    explicit SaidError(Phrase said) : std::runtime_error(said.English()), said_(std::move(said)) {}
    // Text that no translation changes (the system's own words).
    explicit SaidError(const std::string& text) : SaidError(Phrase::Verbatim(text)) {}
    const Phrase& Said() const { return said_; }

  private:
    Phrase said_;
};

// What any failure says: its phrase where it kept one, else its text as it is.
inline Phrase FailureSaid(const std::exception& failure) {
    if (const auto* said = dynamic_cast<const SaidError*>(&failure)) {
        return said->Said();
    }
    return Phrase::Verbatim(failure.what());
}

}  // namespace ostra
