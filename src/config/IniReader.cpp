#include "config/IniReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "system/NativeFileSystem.h"

namespace ostra {

bool IniReader::Open(const std::string& path) {
    return Open(SystemFiles(), path);
}

bool IniReader::Open(FileSystem& files, const std::string& path) {
    file_ = files.OpenRead(path);
    if (file_) {
        length_ = file_->Length();
    }
    return file_ != nullptr;
}

void IniReader::Fill(std::uint64_t start, std::uint64_t keepFrom) {
    std::array<std::uint8_t, 4096> chunk;
    while (true) {
        // Bytes nobody will read again (the lines before keepFrom, a line skipped whole) are
        // not kept.
        const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(
            keepFrom > bufferStart_ ? keepFrom - bufferStart_ : 0, buffer_.size()));
        buffer_.erase(0, drop);
        bufferStart_ += drop;
        if (bufferStart_ + buffer_.size() >= start + kWindow) {
            return;
        }
        const std::size_t got = file_->Read(chunk.data(), chunk.size());
        if (got == 0) {
            return;
        }
        buffer_.append(reinterpret_cast<const char*>(chunk.data()), got);
    }
}

bool IniReader::ReadLine(std::string& line, std::uint64_t start, std::uint64_t& next) {
    // Reading goes back at most to the line read last.
    if (!file_ || start >= length_ || start < bufferStart_) {
        return false;
    }
    Fill(start, std::min(start, lastLineStart_));
    lastLineStart_ = start;
    const std::uint64_t inBuffer = start - bufferStart_;
    if (inBuffer >= buffer_.size()) {
        return false;
    }
    std::array<char, kWindow> window;
    const std::size_t got = buffer_.copy(window.data(), window.size(), inBuffer);
    const char* begin = window.data();
    const char* end = begin + got;
    const char* cr = std::find(begin, end, '\r');
    std::size_t length = 0;
    if (cr != end) {
        length = static_cast<std::size_t>(cr - window.data());
        // The byte after the carriage return (normally the line feed) is consumed unseen.
        next = start + length + 2;
    } else if (got == window.size()) {
        // A line of 100 or more characters ends the reading here, as the end of the file would.
        return false;
    } else {
        length = got;
        next = length_;
    }
    const char* nul = static_cast<const char*>(std::memchr(window.data(), '\0', length));
    if (nul != nullptr) {
        length = static_cast<std::size_t>(nul - window.data());
    }
    line.assign(window.data(), length);
    return true;
}

bool IniReader::NextSection(std::string& name) {
    std::uint64_t offset = std::max(sectionPos_, readPos_);
    std::string line;
    std::uint64_t next = 0;
    while (ReadLine(line, offset, next)) {
        offset = next;
        const std::size_t open = line.find('[');
        if (open == std::string::npos) {
            continue;
        }
        const std::size_t close = line.find(']');
        if (close == std::string::npos) {
            continue;
        }
        // With the closing bracket first, the name runs from after '[' to the end of the line.
        name = close > open ? line.substr(open + 1, close - open - 1) : line.substr(open + 1);
        sectionPos_ = next;
        return true;
    }
    return false;
}

IniReader::KeyResult IniReader::NextKey(std::string& key, std::string& value, bool TrimValue,
                                        bool RequireSection) {
    if (RequireSection && sectionPos_ == 0) {
        return NoSection;
    }
    std::uint64_t offset = std::max(sectionPos_, readPos_);
    std::string line;
    std::uint64_t next = 0;
    while (true) {
        const std::uint64_t lineStart = offset;
        if (!ReadLine(line, lineStart, next)) {
            return EndOfFile;
        }
        offset = next;
        std::erase(line, '\t');
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            key = line.substr(0, equals);
            std::erase(key, ' ');
            value = line.substr(equals + 1);
            if (TrimValue) {
                const std::size_t text = value.find_first_not_of(' ');
                value.erase(0, text == std::string::npos ? value.size() : text);
            }
            readPos_ = next;
            return KeyRead;
        }
        if (line.find('[') != std::string::npos && line.find(']') != std::string::npos) {
            // The header is not consumed: NextKey keeps answering SectionEnd until NextSection.
            readPos_ = lineStart;
            return SectionEnd;
        }
    }
}

}  // namespace ostra
