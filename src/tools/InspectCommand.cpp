#include "tools/InspectCommand.h"

#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "profile/ProfileWordsJson.h"
#include "system/InputFile.h"
#include "system/IoError.h"
#include "tools/ProfileDescription.h"

namespace ostra::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string TwoDigits(int value) {
    std::ostringstream out;
    out << std::setw(2) << std::setfill('0') << value;
    return out.str();
}

std::string ClockText(const SettingsSectorReport& s) {
    return TwoDigits(s.hour) + ":" + TwoDigits(s.minute) + ":" + TwoDigits(s.second);
}

// The date as the sector holds it: the year only within its century.
std::string DateText(const SettingsSectorReport& s) {
    return "yy" + TwoDigits(s.yearInCentury) + "-" + TwoDigits(s.month) + "-" + TwoDigits(s.day);
}

std::string Version(const SettingsSectorReport& s) {
    using namespace settings;
    return std::to_string(s.words[kVersionWord0]) + "." + std::to_string(s.words[kVersionWord1]) +
           "." + std::to_string(s.words[kVersionWord2]);
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// A file name as bytes, kept whole in JSON text: UTF-8 as it stands, a backslash doubled, and
// every other byte as \xNN. Empty when the name is UTF-8 already, so that "file" says it all.
std::string EscapedName(const std::string& name) {
    std::string escaped;
    bool needed = false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = Utf8SequenceAt(name, i);
        if (length == 0) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(name[i]);
            escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
            needed = true;
            ++i;
            continue;
        }
        escaped += name[i] == '\\' ? std::string("\\\\") : name.substr(i, length);
        i += length;
    }
    return needed ? escaped : std::string();
}

// The start of every JSON report: the file's name, and its bytes where they are no UTF-8.
Json FileJson(const std::string& path) {
    Json doc{{"file", path}};
    const std::string escaped = EscapedName(path);
    if (!escaped.empty()) {
        doc["fileEscaped"] = escaped;
    }
    return doc;
}

std::string DumpJson(const Json& doc) {
    // Texts are bytes; anything that is not UTF-8 is replaced in the display form.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The file as the inspection reads it: only the sectors it asks for.
class FileSource : public ImageSource {
  public:
    explicit FileSource(InputFile& file) : file_(file), length_(file.Length()) {}
    std::uint64_t Length() override { return length_; }
    void ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        file_.Seek(offset);
        if (file_.Read(buffer, size) != size) {
            // The file shrank while we read it.
            throw IoError(file_.Path(), "the file changed while it was read");
        }
    }

  private:
    InputFile& file_;
    std::uint64_t length_;
};

}  // namespace

const char* InspectCommand::Usage() const {
    return "inspect FILE [--json]   show what a card image or profile file holds";
}

std::string ReportText(const std::string& path, const ImageReport& report) {
    std::ostringstream out;
    out << path << ": " << report.size << " bytes, " << report.wholeSectors << " sectors";
    if (report.extraBytes != 0) {
        out << " and " << report.extraBytes << " bytes";
    }
    out << "\n";
    for (const ProfileSectorReport& p : report.profiles) {
        out << "sector " << p.slot + 1 << ": profile slot " << p.slot << ", "
            << (p.valid ? "valid" : "NOT VALID") << ", CRC " << (p.crcGood ? "good" : "BAD")
            << "\n    ";
        if (p.editing) {
            out << ToText(Describe(*p.editing)) << "\n";
        } else {
            out << "device words:";
            for (std::int32_t w : p.device.words) {
                out << " " << w;
            }
            out << "\n";
        }
    }
    if (report.profiles.size() < kProfileCount) {
        out << "profile sectors missing: the file ends after " << report.profiles.size()
            << " of 8\n";
    }
    if (report.settings) {
        const SettingsSectorReport& s = *report.settings;
        out << "sector " << kSettingsSectorIndex << ": settings, CRC "
            << (s.crcGood ? "good" : "BAD") << "\n    clock " << ClockText(s) << ", date "
            << DateText(s) << ", correction " << s.correction << ", synchronize time "
            << (s.synchronize ? "yes" : "no") << "\n";
        for (const std::string& field : s.impossibleClock) {
            out << "    IMPOSSIBLE clock value: " << field << "\n";
        }
        out << "    firmware ";
        if (s.firmware) {
            out << "version " << Version(s) << ", m.bin " << s.mSectors << " sectors from sector "
                << kFirstFirmwareSector << ", c.bin " << s.cSectors << " sectors from sector "
                << kFirstFirmwareSector + std::uint64_t{s.mSectors}
                << (report.firmwareAreasPresent ? "" : " (MISSING from the file)") << "\n";
        } else {
            out << "none\n";
        }
    } else {
        out << "settings sector missing\n";
    }
    if (report.videoSector) {
        out << "sector " << *report.videoSector << ": last system sector\n";
        out << (report.isCard ? "three zero sectors follow: a card image\n"
                              : "no zero sectors follow: a profile file\n");
        if (report.bytesAfterImage != 0) {
            out << report.bytesAfterImage << " bytes after the end of the image\n";
        }
    } else {
        out << "last system sector missing\n";
    }
    out << (report.AllGood() ? "result: good\n" : "result: PROBLEMS FOUND\n");
    return out.str();
}

std::string ReportJson(const std::string& path, const ImageReport& report) {
    Json profiles = Json::array();
    for (const ProfileSectorReport& p : report.profiles) {
        Json entry{
            {"sector", p.slot + 1}, {"slot", p.slot}, {"valid", p.valid}, {"crcGood", p.crcGood}};
        entry["deviceWords"] = p.device.words;
        // The members and labels of a profile set, so that a script reads both alike.
        entry["profile"] = p.editing ? ProfileWordsJson(*p.editing) : Json(nullptr);
        profiles.push_back(entry);
    }
    Json settings = nullptr;
    if (report.settings) {
        const SettingsSectorReport& s = *report.settings;
        Json firmware = nullptr;
        if (s.firmware) {
            using namespace settings;
            firmware =
                Json{{"version",
                      {s.words[kVersionWord0], s.words[kVersionWord1], s.words[kVersionWord2]}},
                     {"mSectors", s.mSectors},
                     {"cSectors", s.cSectors},
                     {"present", report.firmwareAreasPresent}};
        }
        settings = Json{{"crcGood", s.crcGood},
                        {"clock", ClockText(s)},
                        {"yearInCentury", s.yearInCentury},
                        {"month", s.month},
                        {"day", s.day},
                        {"correction", s.correction},
                        {"synchronizeTime", s.synchronize},
                        {"impossibleClock", s.impossibleClock},
                        {"firmware", firmware}};
    }
    Json doc = FileJson(path);
    doc.update(Json{{"size", report.size},
                    {"sectors", report.wholeSectors},
                    {"extraBytes", report.extraBytes},
                    {"profiles", profiles},
                    {"settings", settings},
                    {"videoSector", report.videoSector ? Json(*report.videoSector) : Json(nullptr)},
                    {"trailingSectors", report.trailingSectors},
                    {"bytesAfterImage", report.bytesAfterImage},
                    {"card", report.isCard},
                    {"complete", report.complete},
                    {"good", report.AllGood()}});
    return DumpJson(doc);
}

int InspectCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err) {
    std::string path;
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError{"inspect: unknown option " + arg};
        } else if (path.empty()) {
            path = arg;
        } else {
            throw UsageError{"inspect: more than one file given"};
        }
    }
    if (path.empty()) {
        throw UsageError{"inspect: no file given"};
    }
    // A failure is said on stderr; with --json, standard output still gets one document.
    const auto failed = [&](const std::string& why) {
        err << "ostra-card: " << why << "\n";
        if (json) {
            Json doc = FileJson(path);
            doc["error"] = why;
            out << DumpJson(doc);
        }
        return kExitFailed;
    };
    std::optional<InputFile> file = InputFile::Open(path);
    if (!file) {
        return failed("cannot open " + path + " (missing, unreadable or not a regular file)");
    }
    ImageReport report;
    try {
        FileSource source(*file);
        report = InspectImage(source);
    } catch (const IoError& error) {
        return failed(error.what());
    }
    out << (json ? ReportJson(path, report) : ReportText(path, report));
    return report.AllGood() ? kExitOk : kExitFailed;
}

}  // namespace ostra::cli
