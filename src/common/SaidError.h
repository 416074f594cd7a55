#pragma once

#include <stdexcept>
#include <utility>

#include "common/Phrase.h"

namespace ostra {

// A failure the user is told about, kept as a phrase so that the window can say it in the
// user's language; what() is its English, for the command line and the logs.
class SaidError : public std::runtime_error {
  public:
    explicit SaidError(Phrase said) : std::runtime_error(said.English()), said_(std::move(said)) {}
    const Phrase& Said() const { return said_; }

  private:
    Phrase said_;
};

}  // namespace ostra
