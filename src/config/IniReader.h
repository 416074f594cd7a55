#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "system/FileSystem.h"

namespace ostra {

// Forward-only reader of the system's settings text (config.ini, v.txt). Its line rules are its
// own: a line ends at a carriage return (the next byte is consumed unseen), holds at most 99
// characters (a longer one ends all reading there), ends early at a NUL; any line holding both
// '[' and ']' is a header to NextSection; tabs vanish from key lines and spaces from keys; there
// is no comment syntax. The file is read front to back through a FileSystem; only the line last
// read is kept, as a header that ends a section is read again by NextSection.
class IniReader {
  public:
    enum KeyResult : std::uint8_t { EndOfFile = 0, KeyRead = 1, SectionEnd = 2, NoSection = 3 };

    static constexpr std::size_t kWindow = 100;

    IniReader() = default;
    virtual ~IniReader() = default;
    IniReader(const IniReader&) = delete;
    IniReader& operator=(const IniReader&) = delete;

    // Opens an existing file for reading through files; called once, right after construction.
    bool Open(FileSystem& files, const std::string& path);
    // The same through the system's files.
    bool Open(const std::string& path);
    // Finds the next header; false (name untouched) when no further header can be read.
    bool NextSection(std::string& name);
    // Reads the next key line of the current section.
    KeyResult NextKey(std::string& key, std::string& value, bool TrimValue, bool RequireSection);
    // Reads the line at start into line and the offset of the following line into next.
    bool ReadLine(std::string& line, std::uint64_t start, std::uint64_t& next);

    bool IsOpen() const { return file_ != nullptr; }
    std::uint64_t SectionPos() const { return sectionPos_; }
    std::uint64_t ReadPos() const { return readPos_; }

  private:
    // Makes the buffer hold the file's bytes from start on, as far as the window reaches or the
    // file goes; what lies before keepFrom is let go.
    void Fill(std::uint64_t start, std::uint64_t keepFrom);

    // The file is open (and closed by destruction) exactly while IsOpen() holds.
    std::unique_ptr<ReadableFile> file_;
    std::uint64_t length_ = 0;
    // The file's bytes from bufferStart_ on, as far as they were read.
    std::string buffer_;
    std::uint64_t bufferStart_ = 0;
    std::uint64_t lastLineStart_ = 0;
    // Just past the last header NextSection found; 0 while none was found (a header is never
    // empty, so the offset past one is never 0).
    std::uint64_t sectionPos_ = 0;
    // Where NextKey reads its next line; moved by NextKey only.
    std::uint64_t readPos_ = 0;
};

}  // namespace ostra
