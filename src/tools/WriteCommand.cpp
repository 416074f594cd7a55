#include "tools/WriteCommand.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "card/CardWrite.h"
#include "image/CardWriter.h"
#include "system/IoError.h"
#include "system/LocalClock.h"
#include "system/NativeFileSystem.h"
#include "system/NativePath.h"
#include "tools/ProfileSource.h"

namespace ostra::cli {

namespace {

struct WriteOptions {
    std::string startupDir;
    std::string out;
    std::string profiles;
    bool card = false;
    bool eject = false;
    WriterControls controls;
    std::optional<ClockFields> date;
    std::optional<ClockFields> time;
    int correction = 0;
};

// "YYYY-MM-DD" or "HH:MM:SS": digits only, each part of its fixed width and within its range.
std::array<int, 3> ParseTriple(const std::string& text, char separator, const std::string& what,
                               const std::array<std::pair<int, int>, 3>& ranges) {
    const bool date = separator == '-';
    const std::array<std::size_t, 3> widths =
        date ? std::array<std::size_t, 3>{4, 2, 2} : std::array<std::size_t, 3>{2, 2, 2};
    std::array<int, 3> parts{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t stop = i < 2 ? text.find(separator, start) : text.size();
        const std::string part =
            stop == std::string::npos ? std::string() : text.substr(start, stop - start);
        if (part.size() != widths[i] || part.find_first_not_of("0123456789") != std::string::npos) {
            throw UsageError{"write: " + what + " must look like " +
                             (date ? "YYYY-MM-DD" : "HH:MM:SS") + ": " + text};
        }
        parts[i] = ParseNumber("write", part, what);
        if (parts[i] < ranges[i].first || parts[i] > ranges[i].second) {
            throw UsageError{"write: " + what + " out of range: " + text};
        }
        start = stop + 1;
    }
    return parts;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

WriteOptions ParseWriteOptions(const std::vector<std::string>& args) {
    WriteOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (TakeWriterChoice("write", args, i, o.controls, o.correction)) {
            continue;
        }
        if (a == "--startup-dir") {
            o.startupDir = TakeValue("write", args, i);
        } else if (a == "--out") {
            o.out = TakeValue("write", args, i);
        } else if (a == "--profiles") {
            o.profiles = TakeValue("write", args, i);
        } else if (a == "--card") {
            o.card = true;
        } else if (a == "--eject") {
            o.eject = true;
        } else if (a == "--date") {
            const std::string text = TakeValue("write", args, i);
            const auto d = ParseTriple(text, '-', "--date", {{{1970, 3000}, {1, 12}, {1, 31}}});
            if (d[2] > DaysInMonth(d[0], d[1])) {
                throw UsageError{"write: --date is not a calendar date: " + text};
            }
            o.date = ClockFields{d[0], d[1], d[2], 0, 0, 0};
        } else if (a == "--time") {
            const auto t = ParseTriple(TakeValue("write", args, i), ':', "--time",
                                       {{{0, 23}, {0, 59}, {0, 59}}});
            o.time = ClockFields{2000, 1, 1, t[0], t[1], t[2]};
        } else {
            throw UsageError{"write: unknown argument " + a};
        }
    }
    if (o.out.empty()) {
        throw UsageError{"write: --out is required"};
    }
    if (o.eject && !o.card) {
        throw UsageError{"write: --eject goes with --card"};
    }
    return o;
}

// The recorder's clock: now, with what --date and --time set.
ClockFields ClockFor(const WriteOptions& o) {
    ClockFields clock = ClockFieldsOf(LocalTimeNow());
    if (o.date) {
        clock.year = o.date->year;
        clock.month = o.date->month;
        clock.day = o.date->day;
    }
    if (o.time) {
        clock.hour = o.time->hour;
        clock.minute = o.time->minute;
        clock.second = o.time->second;
    }
    return clock;
}

}  // namespace

const char* WriteCommand::Usage() const {
    return "write [--startup-dir DIR] --out PATH [--profiles FILE] [--card [--eject]]\n"
           "      [--firmware] [--date YYYY-MM-DD] [--time HH:MM:SS] [--correction N] [--sync]\n"
           "                        write a card image (--card) or a profile file; --eject\n"
           "                        makes the card safe to remove afterwards; without\n"
           "                        --startup-dir, the working directory when it holds any of\n"
           "                        SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin or\n"
           "                        config.ini as an ordinary file, else the per-user folder;\n"
           "                        --profiles takes an image or a profile set (.json)";
}

int WriteCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
    const WriteOptions o = ParseWriteOptions(args);
    WarnOfCutCorrection(o.correction, err);
    ProfileSource source = ResolveProfileSource("write", o.startupDir, o.profiles);
    const std::string outPath = source.Absolute(o.out);
    if (!source.unresolved.empty()) {
        err << "ostra-card: " << source.unresolved << "\n";
        return kExitFailed;
    }

    StreamNotifier notifier(err);
    NativeFileSystem files;
    try {
        WriteRequest request;
        if (!LoadWriteRequest(files, source, request, notifier, err)) {
            return kExitFailed;
        }
        request.clock = ClockFor(o);
        request.controls = o.controls;
        request.forCard = o.card;
        request.path = outPath;
        // --eject: the card's mount point is the folder the image went to.
        const std::string root = Utf8Path(FsPath(outPath).parent_path());
        const CardWriteOutcome done = WriteCard(
            request, root, o.eject ? EjectWhen::Written : EjectWhen::Never,
            [](const std::string& card) { return EjectCard(card); }, files);
        ShowMessages(done.write.messages, notifier);
        if (done.write.failure) {
            throw *done.write.failure;
        }
        if (!done.write.written) {
            return kExitFailed;
        }
        if (done.eject && done.eject->ejected) {
            err << "ostra-card: ejected " << root << ": the card can be removed\n";
        }
        if (o.card) {
            ShowCardWritten(request.settings, true, notifier, EjectProblem(done).English());
        }
    } catch (const IoError& error) {
        err << "ostra-card: " << error.what() << "\n";
        return kExitFailed;
    }
    out << "wrote " << outPath << "\n";
    return kExitOk;
}

}  // namespace ostra::cli
