/*
 * Checks whether a card stores what it claims, in one of three ways: filling the free space of a
 * mounted card, probing an image file, or probing a whole disk. Execute parses the arguments,
 * picks the way, and hands the resulting report to ReportProbe or ReportFullCheck, which print it
 * and derive the exit status from it. Results go to out, while progress, notes and refusals go to
 * err, so that JSON on out stays parseable. Both kinds of check poll the same stop signal through
 * their hooks, so StopOnInterrupt has to run before either begins.
 */
#include "tools/CheckCommand.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "card/CardProbe.h"
#include "card/FullCheck.h"
#include "card/OffsetPattern.h"
#include "card/WholeCardCheck.h"
#include "system/ImageFileDevice.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/NativePath.h"
#include "system/RemovableDrives.h"
#include "system/WholeCard.h"
#include "tools/ProgressLine.h"

namespace ostra::cli {

namespace {

using Json = nlohmann::ordered_json;

ProbeOptions FreshOptions() {
    ProbeOptions options;
    // A fresh run number: tags an earlier check left on the card are not this one's.
    options.run = FreshPatternRun();
    return options;
}

// What else there is to tell, after the verdict.
void SayNotes(std::ostream& err, const std::vector<Phrase>& notes) {
    for (const Phrase& note : notes) {
        err << "ostra-card: note: " << note.English() << "\n";
    }
}

// The time left, after what the progress line says.
std::string TimeLeft(const std::optional<double>& seconds) {
    // The leading comma joins the estimate to the phase word that RunFull puts before it
    // ("written, ..."). Without an estimate the result is empty and the word stands alone.
    return seconds ? ", " + TimeLeftText(*seconds).English() : "";
}

// Ctrl-C stops the probe, which still puts back what it wrote; a second one ends the program.
template <typename Probe>
auto RunProbe(std::ostream& err, const std::string& name, const Probe& probe) {
    // Has to precede the probe: from here on an interrupt is something hooks.stop reports, so the
    // probe can end in order and put its tags back.
    StopOnInterrupt();
    ProgressLine progress(err, "checking " + name);
    ProbeProgress hooks;
    // The hooks refer to the local progress line, so they must not be kept beyond the call to
    // probe. The return type is deduced because the image probe yields a ProbeReport and the
    // whole-disk probe a WholeCardProbed.
    hooks.advanced = [&](std::uint64_t done, std::uint64_t total, std::optional<double> left) {
        progress.Show(done, total, left ? TimeLeftText(*left).English() : "");
    };
    hooks.stop = [] { return StopSignal() != 0; };
    return probe(hooks);
}

// The fields both checks give: what the card claims and what it stores.
Json VerdictJson(const std::string& card, ProbeVerdict verdict, CardFailure failure,
                 std::uint64_t announced, std::uint64_t usable,
                 const std::optional<std::uint64_t>& firstBad) {
    Json j;
    j["card"] = card;
    j["verdict"] = VerdictName(verdict);
    j["announcedBytes"] = announced;
    j["usableBytes"] = usable;
    // Null, not 0, stands for "no bad byte found", since 0 is itself a possible offset: a card
    // that fails at its very first byte gives 0 here.
    j["firstBadOffset"] = firstBad ? Json(*firstBad) : Json();
    j["failure"] = failure == CardFailure::None ? Json() : Json(FailureName(failure));
    return j;
}

}  // namespace

int ReportProbe(const std::string& device, const ProbeReport& report, double seconds, bool json,
                std::ostream& out) {
    if (json) {
        Json j = VerdictJson(device, report.verdict, report.failure, report.announcedBytes,
                             report.usableBytes, report.firstBadOffset);
        j["error"] = report.errorText.empty() ? Json() : Json(report.errorText);
        j["notRestored"] = report.notRestored;
        j["cacheBytes"] = report.cacheBytes;
        j["wrapsAtBytes"] = report.wrapsAtBytes ? Json(*report.wrapsAtBytes) : Json();
        Json earlier = Json::array();
        for (const EarlierCheckPutBack& put : report.earlierChecks) {
            earlier.push_back(Json{{"journal", put.journal},
                                   {"sectorsPutBack", put.sectorsPutBack},
                                   {"notPutBack", put.failed}});
        }
        // With no earlier check to put back this is an empty array, not null, so a reader can loop
        // over it without a test.
        j["earlierChecksPutBack"] = earlier;
        j["seconds"] = seconds;
        j["message"] = ProbeVerdictText(report).English();
        out << j.dump(2) << "\n";
    } else {
        char took[32];
        // Formatting into a buffer gives one decimal (12.34 becomes 12.3) without changing the
        // number format of the caller's stream.
        std::snprintf(took, sizeof took, "%.1f", seconds);
        out << device << ": " << VerdictName(report.verdict) << " (checked in " << took << " s)\n"
            << ProbeVerdictText(report).English() << "\n";
    }
    // Any verdict but Genuine counts as failure, in both output forms.
    return report.verdict == ProbeVerdict::Genuine ? kExitOk : kExitFailed;
}

CheckArguments ParseCheckArguments(const std::vector<std::string>& args) {
    CheckArguments a;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            a.json = true;
        } else if (arg == "--full") {
            a.full = true;
        } else if (arg.rfind('-', 0) == 0 && arg != "-") {
            // A search from the end that starts at position 0 can match only the first character,
            // so this catches whatever begins with a dash. A lone "-" is exempt and goes on to be
            // taken as the card's name.
            throw UsageError{"check: unknown option " + arg};
        } else if (a.card.empty() && !arg.empty()) {
            a.card = arg;
        } else {
            throw UsageError{"check: one card only, not also " + arg};
        }
    }
    if (a.card.empty()) {
        throw UsageError{"check: which card? Name its device or the folder it is mounted at"};
    }
    return a;
}

const char* CheckCommand::Usage() const {
    return "check CARD [--full] [--json]\n"
           "                        check that a card stores what it claims: tags written\n"
           "                        over the whole card are read back (seconds), and every\n"
           "                        byte is put back as it was; CARD is the card's device or\n"
           "                        the folder it is mounted at, or an image file; --full\n"
           "                        fills the free space of the card mounted at CARD with\n"
           "                        files, reads them back, measures the speed and removes\n"
           "                        them (minutes); exit 0 genuine, 1 counterfeit, damaged\n"
           "                        or not checked";
}

int ReportFullCheck(const std::string& root, const FullCheckReport& report, double seconds,
                    bool json, std::ostream& out, std::ostream& err) {
    if (json) {
        // What the file system offered stands for what the card claims.
        Json j = VerdictJson(root, report.verdict, report.failure, report.freeBytes,
                             report.intactBytes, report.firstBadOffset);
        j["filledBytes"] = report.filledBytes;
        // The same number as usableBytes, which VerdictJson was given from intactBytes.
        j["intactBytes"] = report.intactBytes;
        j["lostBytes"] = report.lostBytes;
        j["overwrittenBytes"] = report.overwrittenBytes;
        j["writeBytesPerSecond"] = report.writeBytesPerSecond;
        j["readBytesPerSecond"] = report.readBytesPerSecond;
        j["speedClass"] = SpeedClassOf(report.writeBytesPerSecond).English();
        j["error"] = report.errorText.Empty() ? Json() : Json(report.errorText.English());
        j["notes"] = EnglishOf(report.notes);
        j["seconds"] = seconds;
        j["message"] = FullCheckVerdictText(report).English();
        out << j.dump(2) << "\n";
    } else {
        // Adding 0.5 before the cut to an integer rounds to the nearest second: 89.6 becomes 90.1
        // and prints as 90.
        out << root << ": " << VerdictName(report.verdict) << " (checked in full in "
            << static_cast<long long>(seconds + 0.5) << " s)\n"
            << FullCheckVerdictText(report).English() << "\n";
    }
    SayNotes(err, report.notes);
    // A Genuine verdict is not enough here: when filledBytes is 0 nothing was written or read
    // back, so the check proved nothing and the status is failure.
    return report.verdict == ProbeVerdict::Genuine && report.filledBytes != 0 ? kExitOk
                                                                              : kExitFailed;
}

namespace {

// The root of the card the drive list offers at folder; empty when it offers none there.
std::string CardRootAt(const std::string& folder) {
    for (const Drive& drive : FindRemovableDrives()) {
        // The file system decides whether both paths are the same folder, so another spelling of
        // the path can still match. The drive list's own spelling is returned and used from there
        // on.
        if (SystemFiles().SameFile(drive.root, folder)) {
            return drive.root;
        }
    }
    return {};
}

// The elapsed time comes as a function, not a number, because it must be read after
// FullCheckFolder has finished.
int RunFull(const CheckArguments& a, std::ostream& out, std::ostream& err,
            const std::function<double()>& seconds) {
    const std::string root = CardRootAt(a.card);
    if (root.empty()) {
        err << "ostra-card: "
            << Refusal(a.card, CardTask::Check,
                       Phrase::Verbatim("--full takes the folder a card is mounted at, and no "
                                        "card is mounted there"))
                   .English()
            << "\n";
        return kExitFailed;
    }
    FullCheckOptions options;
    options.run = FreshOptions().run;
    // Holds root by reference, which is sound because root outlives the FullCheckFolder call
    // below.
    options.dropCardCache = [&root] { return DropCardCache(root); };
    StopOnInterrupt();
    ProgressLine progress(err, "checking " + root);
    FullCheckProgress hooks;
    hooks.advanced = [&](const FullCheckStatus& status) {
        // While the files are being removed the line is not updated, so it keeps the last state of
        // the writing or reading.
        if (status.phase != FullCheckPhase::Removing) {
            progress.Show(
                status.doneBytes, status.totalBytes,
                std::string(status.phase == FullCheckPhase::Writing ? "written" : "read back") +
                    TimeLeft(status.secondsLeft));
        }
    };
    hooks.stop = [] { return StopSignal() != 0; };
    const FullCheckReport report = FullCheckFolder(SystemFiles(), root, options, hooks);
    return ReportFullCheck(root, report, seconds(), a.json, out, err);
}

}  // namespace

int CheckCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
    // Stands before the try block, so a UsageError goes to the caller and is not reported as a
    // refused card.
    const CheckArguments a = ParseCheckArguments(args);
    const ProbeOptions options = FreshOptions();
    // A steady clock does not jump when the system time is set. It starts before the card is
    // looked up, so the reported seconds include that search.
    const auto started = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    try {
        if (a.full) {
            return RunFull(a, out, err, seconds);
        }
        std::error_code ec;
        // With an error code passed in, a path that cannot be examined yields false and does not
        // throw. Device names and mounted folders therefore fall through to FindWholeCard.
        if (std::filesystem::is_regular_file(FsPath(a.card), ec)) {
            const std::unique_ptr<BlockDevice> image = OpenImageFileDevice(a.card);
            const ProbeReport report = RunProbe(err, image->Name(), [&](const ProbeProgress& p) {
                return ProbeCard(*image, options, p);
            });
            SayNotes(err, ProbeNotes(report));
            return ReportProbe(a.card, report, seconds(), a.json, out);
        }
        // Turns what the user typed into a disk, or throws CardRefused. On Windows "E:" may become
        // "\\.\PhysicalDrive2", and that device name is the one shown in the progress line and the
        // report.
        const WholeCard card = FindWholeCard(a.card, CardTask::Check);
        const WholeCardProbed done = RunProbe(err, card.device, [&](const ProbeProgress& p) {
            return ProbeWholeCard(card, options, p);
        });
        const int status = ReportProbe(card.device, done.report, seconds(), a.json, out);
        // Left out with --json, where a line of plain text after the object would break the
        // parsing of out. The Windows Return does not set a mount point, so nothing is printed
        // there.
        if (!done.returned.mountPoint.empty() && !a.json) {
            out << "mounted at " << done.returned.mountPoint << "\n";
        }
        SayNotes(err, ProbeNotes(done.report));
        SayNotes(err, done.returned.notes);
        return status;
    } catch (const CardRefused& refused) {
        // This exception already holds the whole sentence with the card's name. The two handled
        // below bring only a reason, which Refusal joins to the name the user typed.
        err << "ostra-card: " << refused.what() << "\n";
    } catch (const IoError& error) {
        err << "ostra-card: " << Refusal(a.card, CardTask::Check, error.Said()).English() << "\n";
    } catch (const JournalFailed& failed) {
        err << "ostra-card: " << Refusal(a.card, CardTask::Check, failed.Said()).English() << "\n";
    }
    // Reached after each of the three handlers, so a check that could not be done gives the same
    // status as a counterfeit card; only the text on err tells them apart.
    return kExitFailed;
}

}  // namespace ostra::cli
