#include "tools/FormatCommand.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <random>

#include "card/CardFormat.h"
#include "card/WholeCardFormat.h"
#include "image/CardWriter.h"
#include "system/CommandLine.h"
#include "system/ImageFileDevice.h"
#include "system/Interruption.h"
#include "system/IoError.h"
#include "system/LocalClock.h"
#include "system/NativePath.h"
#include "system/RemovableDrives.h"
#include "system/WholeCard.h"
#include "tools/ProfileSource.h"
#include "tools/ProgressLine.h"

namespace ostra::cli {

namespace {

// The terminal's answer: yes only when the user says so.
std::optional<bool> AskOnTerminal(const std::string& question) {
    if (!InputIsTerminal()) {
        return std::nullopt;
    }
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cerr << "\n";
        return false;
    }
    for (char& c : answer) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return answer == "y" || answer == "yes";
}

FormatOptions OptionsFor(const FormatArguments& a) {
    FormatOptions options;
    options.fileSystem = a.fileSystem;
    options.label = a.label;
    options.erase = a.erase;
    // A fresh serial tells this card from every other, and from what was on it before.
    std::random_device random;
    options.serial = static_cast<std::uint32_t>(random());
    const ClockFields now = ClockFieldsOf(LocalTimeNow());
    options.stamp = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    return options;
}

std::string Describe(const FormatOutcome& outcome, const FormatOptions& options) {
    std::string text = FileSystemName(outcome.plan.kind);
    text += options.label.empty() ? ", no label" : ", label " + options.label;
    text += ", volume id " + VolumeIdText(options.serial);
    text += ", clusters of " + SizeText(static_cast<std::uint64_t>(outcome.plan.sectorsPerCluster) *
                                        outcome.plan.sectorSize)
                                   .English();
    return text;
}

// Whether to go on, and the exit status when not: the user said no, or could not be asked.
struct Asked {
    bool go = false;
    int status = kExitOk;
};

Asked Confirm(const FormatArguments& a, const AskUser& ask, const WholeCard& card,
              std::ostream& err) {
    if (a.yes) {
        return {true, kExitOk};
    }
    const std::string name = CardName(card);
    const std::string& device = card.device;
    const std::optional<bool> answer = ask(FormatQuestion(card).English());
    if (!answer) {
        err << "ostra-card: format: there is no terminal to ask whether to format " << name << " ("
            << device << "); add --yes to format it without asking\n";
        return {false, kExitUsage};
    }
    if (!*answer) {
        err << "ostra-card: " << device << " was not formatted\n";
        return {false, kExitFailed};
    }
    return {true, kExitOk};
}

// Runs format with the erase's progress on err. Ctrl-C stops the erase where it is; the
// structures are still written, so the card is left formatted. A second Ctrl-C ends the
// program at once.
template <typename Format>
auto RunFormat(std::ostream& err, const std::string& name, const Format& format) {
    StopOnInterrupt();
    ProgressLine progress(err, "erasing " + name);
    FormatProgress hooks;
    hooks.erased = [&](std::uint64_t done, std::uint64_t total) {
        progress.Show(done, total, "of " + SizeText(total).English());
    };
    hooks.stop = [] { return StopSignal() != 0; };
    return format(hooks);
}

void SayErase(const FormatOutcome& outcome, std::ostream& err) {
    if (outcome.eraseStopped) {
        err << "ostra-card: the erase was stopped after " << SizeText(outcome.erasedBytes).English()
            << "; the card is formatted, and what lay beyond is still there, unreachable\n";
    }
}

}  // namespace

FormatArguments ParseFormatArguments(const std::vector<std::string>& args) {
    FormatArguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--label") {
            a.label = TakeValue("format", args, i);
        } else if (arg == "--fs") {
            const std::string fs = TakeValue("format", args, i);
            if (fs == "auto") {
                a.fileSystem = FileSystemChoice::Auto;
            } else if (fs == "fat32") {
                a.fileSystem = FileSystemChoice::Fat32;
            } else if (fs == "exfat") {
                a.fileSystem = FileSystemChoice::Exfat;
            } else {
                throw UsageError{"format: --fs takes auto, fat32 or exfat, not " + fs};
            }
        } else if (arg == "--erase") {
            a.erase = true;
        } else if (arg == "--yes") {
            a.yes = true;
        } else if (arg.rfind('-', 0) == 0 && arg != "-") {
            throw UsageError{"format: unknown option " + arg};
        } else if (a.card.empty() && !arg.empty()) {
            a.card = arg;
        } else {
            throw UsageError{"format: one card only, not also " + arg};
        }
    }
    if (a.card.empty()) {
        throw UsageError{"format: which card? Name its device or the folder it is mounted at"};
    }
    return a;
}

FormatCommand::FormatCommand() : ask_(AskOnTerminal) {}

const char* FormatCommand::Usage() const {
    return "format CARD [--label TEXT] [--fs auto|fat32|exfat] [--erase] [--yes]\n"
           "                        format a card as the SD rules give for its capacity (FAT12\n"
           "                        or FAT16 up to 2 GB, FAT32 up to 32 GB, exFAT beyond; --fs\n"
           "                        chooses FAT32 or exFAT whatever the size): CARD is the\n"
           "                        card's device (/dev/sdb, E:) or the folder it is mounted\n"
           "                        at, or an image file, which is formatted as a card of its\n"
           "                        length; --erase writes zeros over the whole card first\n"
           "                        (Ctrl-C stops the erase and still leaves a formatted card);\n"
           "                        asks first on a terminal, unless --yes";
}

int FormatCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err) {
    const FormatArguments a = ParseFormatArguments(args);
    const FormatOptions options = OptionsFor(a);
    try {
        std::error_code ec;
        if (std::filesystem::is_regular_file(FsPath(a.card), ec)) {
            // An image file: a card prepared here, or written to one later.
            std::unique_ptr<BlockDevice> image;
            try {
                image = OpenImageFileDevice(a.card);
            } catch (const IoError& error) {
                err << "ostra-card: " << error.what() << "; nothing was written\n";
                return kExitFailed;
            }
            PlanCardFormat(*image, options);
            const std::filesystem::path whole = std::filesystem::absolute(FsPath(a.card), ec);
            WholeCard described;
            described.device = Utf8Path(whole);
            described.label = Utf8Path(FsPath(a.card).filename());
            described.bytes = image->SizeBytes();
            const Asked asked = Confirm(a, ask_, described, err);
            if (!asked.go) {
                return asked.status;
            }
            const FormatOutcome outcome = RunFormat(
                err, image->Name(),
                [&](const FormatProgress& hooks) { return FormatCard(*image, options, hooks); });
            SayErase(outcome, err);
            out << "formatted " << a.card << ": " << Describe(outcome, options) << "\n";
            return kExitOk;
        }

        const WholeCard card = FindWholeCard(a.card);
        CheckCardFormat(card, options);
        const Asked asked = Confirm(a, ask_, card, err);
        if (!asked.go) {
            return asked.status;
        }
        const WholeCardFormatted done = RunFormat(
            err, card.device,
            [&](const FormatProgress& hooks) { return FormatWholeCard(card, options, hooks); });
        const FormatOutcome& outcome = done.outcome;
        const CardReturned& returned = done.returned;
        SayErase(outcome, err);
        out << "formatted " << card.device << ": " << Describe(outcome, options) << "\n";
        if (!returned.mountPoint.empty()) {
            out << "mounted at " << returned.mountPoint << "\n";
        }
        for (const Phrase& note : returned.notes) {
            err << "ostra-card: note: " << note.English() << "\n";
        }
        return kExitOk;
    } catch (const FormatRefused& refused) {
        err << "ostra-card: " << a.card << " is not formatted: " << refused.what() << "\n";
    } catch (const CardRefused& refused) {
        err << "ostra-card: " << refused.what() << "\n";
    } catch (const IoError& error) {
        err << "ostra-card: the format failed: " << error.what()
            << "; format the card again before it is used\n";
    }
    return kExitFailed;
}

}  // namespace ostra::cli
