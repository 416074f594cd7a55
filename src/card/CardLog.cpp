#include "card/CardLog.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "system/IoError.h"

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
    const std::string eject = r.ejected ? "ejected" : "not ejected: " + r.ejectProblem.English();
    const std::string fields[] = {Field(ClockText(r.started)),
                                  Field(r.drive.label, true),
                                  Field(r.drive.volumeId, true),
                                  r.drive.bytes != 0 ? std::to_string(r.drive.bytes) : "",
                                  Field(r.drive.root, true),
                                  r.profileDigest,
                                  Field(r.firmwareVersion),
                                  written ? ClockText(r.clock) : "",
                                  ResultText(r.result),
                                  Field(r.messages.English(), true),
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

CardLog::CardLog(FileSystem& files, std::string path) : files_(&files), path_(std::move(path)) {
    // Opened first: the log is then claimed while its end is looked at.
    std::unique_ptr<WritableFile> out = files_->OpenAppend(path_);
    const std::optional<char> last = LastByte();
    // A log whose last line was cut off gets its line ended, so that rows stay rows.
    const std::string start = !last           ? std::string(kByteOrderMark) + CardLogHeader()
                              : *last != '\n' ? std::string("\r\n")
                                              : std::string();
    if (!start.empty()) {
        out->Write(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
    }
    out->Commit();
}

void CardLog::Add(const CardRecord& record) {
    Append(CardLogRow(record));
}

void CardLog::Append(const std::string& text) {
    std::unique_ptr<WritableFile> out = files_->OpenAppend(path_);
    out->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    out->Commit();
}

std::optional<char> CardLog::LastByte() {
    std::unique_ptr<ReadableFile> in = files_->OpenRead(path_);
    if (!in) {
        throw IoError(path_, Say("card", "it cannot be read"));
    }
    if (in->Length() == 0) {
        return std::nullopt;
    }
    // The reader has no seek; a log is small enough to pass through once per run.
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::optional<char> last;
    while (const std::size_t got = in->Read(buffer.data(), buffer.size())) {
        last = static_cast<char>(buffer[got - 1]);
        if (got < buffer.size()) {
            break;
        }
    }
    return last;
}

}  // namespace ostra
