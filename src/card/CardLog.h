#pragma once

#include <string>

#include "card/CardRun.h"

namespace ostra {

// The log of a run of many cards: a CSV file (RFC 4180, UTF-8, with the byte-order mark that
// spreadsheets need to read it as UTF-8), one row per card, under one header line. A log that
// exists already is kept and added to.
class CardLog {
  public:
    // Opens the log at path (UTF-8), creating it with its header when it does not exist or is
    // empty. IoError when it cannot be opened for adding to, or is not a regular file.
    explicit CardLog(std::string path);
    // Adds the card's row and pushes it to the file at once, so that a run that is cut off
    // keeps the rows of the cards it did. IoError when it cannot.
    void Add(const CardRecord& record);
    const std::string& Path() const { return path_; }

  private:
    void Append(const std::string& text);
    std::string path_;
};

std::string CardLogHeader();
std::string CardLogRow(const CardRecord& record);

// "cards-2026-12-17.csv" in folder (ending in its separator): where a run's log goes unless
// the user says otherwise.
std::string DefaultCardLogPath(const std::string& folder, const ClockFields& today);

}  // namespace ostra
