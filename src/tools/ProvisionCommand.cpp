#include "tools/ProvisionCommand.h"

#include <chrono>
#include <future>
#include <list>
#include <ostream>

#include "card/CardLog.h"
#include "card/CardRun.h"
#include "card/OffsetPattern.h"
#include "system/CardEject.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/LocalClock.h"
#include "system/MountChanges.h"
#include "system/NativeFileSystem.h"
#include "system/RemovableDrives.h"
#include "tools/ProfileSource.h"

namespace ostra::cli {

namespace {

struct ProvisionOptions {
    std::string startupDir;
    std::string profiles;
    std::string log;
    std::size_t count = 0;
    WriterControls controls;
    int correction = 0;
    bool format = false;
    bool check = false;
};

ProvisionOptions ParseProvisionOptions(const std::vector<std::string>& args) {
    ProvisionOptions o;
    bool counted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (TakeWriterChoice("provision", args, i, o.controls, o.correction)) {
            continue;
        }
        if (a == "--startup-dir") {
            o.startupDir = TakeValue("provision", args, i);
        } else if (a == "--profiles") {
            o.profiles = TakeValue("provision", args, i);
        } else if (a == "--log") {
            o.log = TakeValue("provision", args, i);
        } else if (a == "--format") {
            o.format = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--count") {
            const int n = ParseNumber("provision", TakeValue("provision", args, i), "--count");
            if (n < 1) {
                throw UsageError{"provision: --count must be 1 or more"};
            }
            o.count = static_cast<std::size_t>(n);
            counted = true;
        } else {
            throw UsageError{"provision: unknown argument " + a};
        }
    }
    if (!counted) {
        throw UsageError{"provision: --count is required"};
    }
    if (o.log.empty()) {
        throw UsageError{"provision: --log is required"};
    }
    return o;
}

// A card on its way: its work runs on a thread of its own.
struct Pending {
    Drive drive;
    std::future<CardRecord> record;
};

std::string CardLine(const CardRecord& r) {
    std::string line = DriveEntryText(r.drive).English() + ": ";
    switch (r.result) {
        case CardResult::Written:
            line += "written, clock " + ClockText(r.clock);
            break;
        case CardResult::Failed:
            line += "failed: " + r.messages.English();
            break;
        case CardResult::Skipped:
            line += "skipped: " + r.messages.English();
            break;
    }
    return line + (r.ejected ? "; ejected" : "; not ejected: " + r.ejectProblem.English());
}

// Waits for cards until the run has its count or is stopped; the cards on their way are
// finished either way.
class Provisioner {
  public:
    Provisioner(CardJob job, CardLog& log, std::size_t count, std::ostream& out, std::ostream& err)
        : job_(std::move(job)),
          log_(log),
          run_(FindRemovableDrives(), count),
          out_(out),
          err_(err) {}

    void Run() {
        bool look = false;
        while (StopSignal() == 0 && !logFailed_ && !(run_.TargetReached() && pending_.empty())) {
            look = Collect() || look;
            if (look && !run_.TargetReached()) {
                for (const CardRun::Arrival& arrival : run_.Update(FindRemovableDrives())) {
                    Start(arrival);
                }
            }
            look = changes_.Wait(kTick);
        }
        while (!pending_.empty()) {
            changes_.Wait(kTick);
            Collect();
        }
    }

    const CardRun& Cards() const { return run_; }
    bool LogFailed() const { return logFailed_; }

  private:
    static constexpr int kTick = 200;

    void Start(const CardRun::Arrival& arrival) {
        if (arrival.notNeeded) {
            out_ << DriveEntryText(arrival.drive).English()
                 << ": left alone: the cards written and on their way make the count" << std::endl;
            return;
        }
        out_ << DriveEntryText(arrival.drive).English() << ": "
             << (arrival.alreadyWritten ? "already written in this run"
                 : job_.check           ? "checking"
                 : job_.format          ? "formatting"
                                        : "writing")
             << std::endl;
        const CardJob& job = job_;
        const Drive drive = arrival.drive;
        // The serial is drawn here, so that the run knows the card when the system mounts it
        // again.
        const std::uint32_t serial = job_.format && !arrival.alreadyWritten ? FreshSerial() : 0;
        if (job_.format && !arrival.alreadyWritten) {
            run_.ExpectReturn(VolumeIdText(serial));
        }
        // The probe gives the card back to the system, which mounts it again as it was.
        if (job_.check && !arrival.alreadyWritten && !drive.volumeId.empty()) {
            run_.ExpectReturn(drive.volumeId);
        }
        pending_.push_back({drive, arrival.alreadyWritten
                                       ? std::async(std::launch::async,
                                                    [&job, drive] { return SkipCard(job, drive); })
                                       : std::async(std::launch::async, [&job, drive, serial] {
                                             NativeFileSystem files;
                                             return WriteOneCard(job, drive, files, {}, serial);
                                         })});
    }

    // Takes in the cards whose work has ended; true when there were any (their ejects changed
    // what is mounted).
    bool Collect() {
        bool any = false;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->record.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++it;
                continue;
            }
            const CardRecord record = it->record.get();
            const std::string arrivedAs = it->drive.volumeId;
            it = pending_.erase(it);
            any = true;
            run_.Record(record);
            if (job_.check && record.result != CardResult::Skipped) {
                run_.ReturnEnded(arrivedAs);
            }
            out_ << CardLine(record) << std::endl;
            try {
                log_.Add(record);
            } catch (const IoError& error) {
                err_ << "ostra-card: the log cannot be written: " << error.what()
                     << "; no more cards are taken\n";
                logFailed_ = true;
            }
        }
        return any;
    }

    CardJob job_;
    CardLog& log_;
    // Made before the cards present at the start are listed, so that none slips between.
    MountChanges changes_;
    CardRun run_;
    std::list<Pending> pending_;
    std::ostream& out_;
    std::ostream& err_;
    bool logFailed_ = false;
};

}  // namespace

const char* ProvisionCommand::Usage() const {
    return "provision --count N --log FILE [--startup-dir DIR] [--profiles FILE]\n"
           "      [--firmware] [--sync] [--correction N] [--check] [--format]\n"
           "                        write every card put in from now on, until N cards are\n"
           "                        written: each with the clock of its own write, read back\n"
           "                        and ejected; a card written earlier in the run is only\n"
           "                        ejected; one CSV row per card is added to FILE; Ctrl-C\n"
           "                        ends the run once the cards on their way are done; with\n"
           "                        --format each card is formatted first (the file system\n"
           "                        the SD rules give it, its own label) and written where\n"
           "                        the system mounts it again; with --check each card is\n"
           "                        checked first (the quick check of `check`) and one that\n"
           "                        is not genuine is not written, only ejected";
}

int ProvisionCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err) {
    const ProvisionOptions o = ParseProvisionOptions(args);
    WarnOfCutCorrection(o.correction, err);
    ProfileSource source = ResolveProfileSource("provision", o.startupDir, o.profiles);
    const std::string logPath = source.Absolute(o.log);
    if (!source.unresolved.empty()) {
        err << "ostra-card: " << source.unresolved << "\n";
        return kExitFailed;
    }
    StreamNotifier notifier(err);
    NativeFileSystem files;
    CardJob job;
    job.now = [] { return ClockFieldsOf(LocalTimeNow()); };
    job.eject = [](const std::string& root) { return EjectCard(root); };
    if (o.check) {
        job.check = [](const std::string& root) {
            ProbeOptions options;
            options.run = FreshPatternRun();
            return ProbeWholeCard(FindWholeCard(root, CardTask::Check), options);
        };
    }
    if (o.format) {
        job.format = [](const std::string& root, const FormatOptions& options) {
            return FormatWholeCard(FindWholeCard(root), options);
        };
    }
    std::optional<CardLog> log;
    try {
        if (!LoadWriteRequest(files, source, job.request, notifier, err)) {
            return kExitFailed;
        }
        job.request.controls = o.controls;
        // Every input is checked once, before the first card: a run that would write fifty
        // cards without their firmware does not start.
        const std::vector<UserMessage> problems = CheckWriteInputs(job.request, files);
        if (!problems.empty()) {
            ShowMessages(problems, notifier);
            err << "ostra-card: provision: nothing written\n";
            return kExitFailed;
        }
        log.emplace(files, logPath);
    } catch (const IoError& error) {
        err << "ostra-card: " << error.what() << "\n";
        return kExitFailed;
    }

    StopOnInterrupt();
    Provisioner provisioner(job, *log, o.count, out, err);
    err << "ostra-card: waiting for cards: " << o.count
        << " to write; cards in the drives now are left alone; Ctrl-C ends the run\n";
    provisioner.Run();
    const CardRun& cards = provisioner.Cards();
    out << "provision: " << cards.CountText().English() << "; log: " << log->Path() << std::endl;
    if (StopSignal() != 0) {
        return 128 + StopSignal();
    }
    return cards.Failed() != 0 || provisioner.LogFailed() ? kExitFailed : kExitOk;
}

}  // namespace ostra::cli
