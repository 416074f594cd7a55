#pragma once

#include <optional>
#include <string>

#include "card/CardRun.h"
#include "system/FileSystem.h"

namespace ostra {

// The log of a run of many cards: a CSV file (RFC 4180, UTF-8, with the byte-order mark that
// spreadsheets need to read it as UTF-8), one row per card, under one header line. A log that
// exists already is kept and added to. Every row goes through files, whole or not at all.
class CardLog {
  public:
    // Opens the log at path (UTF-8), creating it with its header when it does not exist or is
    // empty. IoError naming the log and why when it cannot be opened for adding to, or is not a
    // regular file.
    CardLog(FileSystem& files, std::string path);
    // Adds the card's row and pushes it to the device at once, so that a run that is cut off
    // keeps the rows of the cards it did. IoError when it cannot; the log then holds the rows
    // before it and no part of this one.
    void Add(const CardRecord& record);
    const std::string& Path() const { return path_; }

  private:
    void Append(const std::string& text);
    // The log's last byte; nullopt when it is empty.
    std::optional<char> LastByte();
    FileSystem* files_;
    std::string path_;
};

std::string CardLogHeader();
std::string CardLogRow(const CardRecord& record);

// "cards-2026-12-17.csv" in folder (ending in its separator): where a run's log goes unless
// the user says otherwise.
std::string DefaultCardLogPath(const std::string& folder, const ClockFields& today);

}  // namespace ostra
