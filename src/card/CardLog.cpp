#include "card/CardLog.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "system/IoError.h"
#include "system/NativePath.h"

namespace ostra {

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// A field as RFC 4180 has it: quoted when it holds a separator, a quote or a line break. Text
// that came from a card or a system and starts like a formula gets a leading apostrophe, so a
// spreadsheet shows it instead of running it.
std::string Field(const std::string& text, bool fromOutside = false) {
    std::string value = text;
    if (fromOutside && !value.empty() &&
        std::string("=+-@\t\r").find(value[0]) != std::string::npos) {
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

const char* ResultText(CardResult result) {
    switch (result) {
        case CardResult::Written:
            return "written";
        case CardResult::Skipped:
            return "skipped";
        case CardResult::Failed:
            break;
    }
    return "failed";
}

}  // namespace

std::string CardLogHeader() {
    return "time,label,volume_id,size_bytes,mount_point,profile_sha256,firmware_version,"
           "clock_written,result,messages,eject\r\n";
}

std::string CardLogRow(const CardRecord& r) {
    const bool written = r.result == CardResult::Written;
    const std::string eject = r.ejected ? "ejected" : "not ejected: " + r.ejectProblem;
    const std::string fields[] = {Field(ClockText(r.started)),
                                  Field(r.drive.label, true),
                                  Field(r.drive.volumeId, true),
                                  r.drive.bytes != 0 ? std::to_string(r.drive.bytes) : "",
                                  Field(r.drive.root, true),
                                  r.profileDigest,
                                  Field(r.firmwareVersion),
                                  written ? ClockText(r.clock) : "",
                                  ResultText(r.result),
                                  Field(r.messages, true),
                                  Field(eject, true)};
    std::string row;
    for (const std::string& field : fields) {
        row += (row.empty() ? "" : ",") + field;
    }
    return row + "\r\n";
}

std::string DefaultCardLogPath(const std::string& folder, const ClockFields& today) {
    char name[32];
    std::snprintf(name, sizeof name, "cards-%04d-%02d-%02d.csv", today.year, today.month,
                  today.day);
    return folder + name;
}

CardLog::CardLog(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = FsPath(path_);
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw IoError(path_, "it is not a file");
    }
    const std::uintmax_t size = fs::exists(status) ? fs::file_size(file, ec) : 0;
    if (size == 0) {
        Append(std::string(kByteOrderMark) + CardLogHeader());
        return;
    }
    // A log whose last line was cut off gets its line ended, so that rows stay rows.
    std::ifstream in(file, std::ios::binary);
    in.seekg(-1, std::ios::end);
    char last = '\n';
    if (!in.get(last)) {
        throw IoError(path_, SystemReason(errno));
    }
    Append(last == '\n' ? std::string() : std::string("\r\n"));
}

void CardLog::Add(const CardRecord& record) {
    Append(CardLogRow(record));
}

void CardLog::Append(const std::string& text) {
    std::ofstream out(FsPath(path_), std::ios::binary | std::ios::app);
    if (!out) {
        throw IoError(path_, SystemReason(errno));
    }
    out << text;
    out.flush();
    if (!out) {
        throw IoError(path_, SystemReason(errno));
    }
}

}  // namespace ostra
