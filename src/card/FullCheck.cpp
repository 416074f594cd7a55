#include "card/FullCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "card/OffsetPattern.h"
#include "system/IoError.h"
#include "system/RemovableDrives.h"

namespace ostra {

namespace {

// Written and read a piece at a time: large enough for a card's full speed, small enough that
// a stop is heard soon.
constexpr std::uint64_t kPiece = std::uint64_t{4} << 20;
// The fill's unit of tags: the smallest sector any card has.
constexpr std::uint64_t kTagBytes = 512;
// Left free for the file system's own growth (the fill's directory entries).
constexpr std::uint64_t kLeftFree = std::uint64_t{1} << 20;

struct StopAsked {};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string FillName(const std::string& root, std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "ostra-check-%04zu.tmp", index + 1);
    return root + name;
}

class Filler {
  public:
    Filler(FileSystem& files, std::string root, const FullCheckOptions& options,
           const FullCheckProgress& progress)
        : files_(files), root_(std::move(root)), options_(options), progress_(progress) {}

    // The fill's files go whatever happens.
    ~Filler() {
        for (const std::string& path : made_) {
            files_.Remove(path);
        }
    }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    FullCheckReport Run() {
        report_.freeBytes = files_.FreeBytes(root_);
        try {
            Fill();
            Read();
            Judge();
        } catch (const StopAsked&) {
            report_.verdict = ProbeVerdict::Stopped;
        }
        Show({FullCheckPhase::Removing, 0, 0, std::nullopt});
        for (const std::string& path : made_) {
            if (!files_.Remove(path)) {
                report_.notes.push_back(
                    Say("card", "%1 could not be removed; remove it yourself").With(path));
            }
        }
        made_.clear();
        return report_;
    }

  private:
    using Status = FullCheckStatus;

    void Fill() {
        const std::uint64_t planned =
            report_.freeBytes > kLeftFree ? (report_.freeBytes - kLeftFree) / kPiece * kPiece : 0;
        plannedBytes_ = planned;
        std::vector<std::uint8_t> piece(kPiece);
        const Clock::time_point start = Clock::now();
        for (std::uint64_t fillAt = 0; fillAt < planned;) {
            const std::uint64_t fileBytes =
                std::min(planned - fillAt, std::max(kPiece, options_.fileBytes / kPiece * kPiece));
            const std::string path = FillName(root_, made_.size());
            std::unique_ptr<WritableFile> file = files_.CreateInPlace(path);
            if (!file) {
                report_.errorText = Say("card", "%1 could not be created").With(path);
                break;
            }
            made_.push_back(path);
            try {
                for (std::uint64_t at = 0; at < fileBytes; at += kPiece) {
                    StopIfAsked();
                    for (std::uint64_t tag = 0; tag < kPiece; tag += kTagBytes) {
                        FillPatternSector({piece.data() + tag, kTagBytes}, fillAt + at + tag,
                                          options_.run);
                    }
                    file->Write(piece.data(), piece.size());
                    Show({FullCheckPhase::Writing, fillAt + at + kPiece, planned,
                          LeftWhileWriting(start, fillAt + at + kPiece)});
                }
                file->Commit();
            } catch (const IoError& error) {
                // The card takes no more: what it took whole is checked.
                report_.errorText = error.Said();
                break;
            }
            fillAt += fileBytes;
            sizes_.push_back(fileBytes);
            report_.filledBytes = fillAt;
        }
        const double seconds = SecondsSince(start);
        report_.writeBytesPerSecond = seconds > 0 ? double(report_.filledBytes) / seconds : 0;
    }

    void Read() {
        if (options_.dropCardCache && !options_.dropCardCache()) {
            report_.notes.push_back(
                Say("card",
                    "the system's cache of the card could not be dropped: what was read "
                    "back may have come from memory"));
        }
        std::vector<std::uint8_t> piece(kPiece);
        const Clock::time_point start = Clock::now();
        std::uint64_t fillAt = 0;
        for (std::size_t i = 0; i < sizes_.size(); ++i) {
            const std::unique_ptr<ReadableFile> file = files_.OpenReadBack(made_[i]);
            std::uint64_t at = 0;
            try {
                if (!file) {
                    throw IoError(made_[i], Say("card", "it cannot be opened"));
                }
                for (; at < sizes_[i]; at += kPiece) {
                    StopIfAsked();
                    const std::size_t got = file->Read(piece.data(), kPiece);
                    for (std::uint64_t tag = 0; tag < kPiece; tag += kTagBytes) {
                        const std::uint64_t offset = fillAt + at + tag;
                        if (tag >= got) {
                            Bad(offset, kTagBytes, report_.lostBytes);
                            continue;
                        }
                        const PatternRead read = ReadPatternSector({piece.data() + tag, kTagBytes},
                                                                   offset, options_.run);
                        if (read.finding == SectorFinding::Own) {
                            report_.intactBytes += kTagBytes;
                            lastIntact_ = offset;
                        } else {
                            Bad(offset, kTagBytes,
                                read.finding == SectorFinding::Moved ? report_.overwrittenBytes
                                                                     : report_.lostBytes);
                        }
                    }
                    const std::uint64_t done = fillAt + at + kPiece;
                    const double seconds = SecondsSince(start);
                    Show({FullCheckPhase::Reading, done, report_.filledBytes,
                          seconds > 0 ? std::optional<double>((report_.filledBytes - done) *
                                                              seconds / double(done))
                                      : std::nullopt});
                }
            } catch (const IoError& error) {
                if (report_.errorText.Empty()) {
                    report_.errorText = error.Said();
                }
                readFailed_ = true;
                Bad(fillAt + at, sizes_[i] - at, report_.lostBytes);
            }
            fillAt += sizes_[i];
        }
        const double seconds = SecondsSince(start);
        report_.readBytesPerSecond = seconds > 0 ? double(report_.filledBytes) / seconds : 0;
    }

    void Bad(std::uint64_t offset, std::uint64_t bytes, std::uint64_t& count) {
        count += bytes;
        if (!report_.firstBadOffset) {
            report_.firstBadOffset = offset;
        }
    }

    // Counterfeit when nothing of the fill past its first bad sector came back: the card stores
    // up to there. Damaged when some did.
    void Judge() {
        if (!report_.firstBadOffset) {
            return;
        }
        const bool storesPastIt = lastIntact_ && *lastIntact_ > *report_.firstBadOffset;
        report_.verdict = storesPastIt ? ProbeVerdict::Damaged : ProbeVerdict::Counterfeit;
        report_.failure = readFailed_                                     ? CardFailure::IoError
                          : report_.overwrittenBytes >= report_.lostBytes ? CardFailure::Wraps
                                                                          : CardFailure::Lost;
    }

    std::optional<double> LeftWhileWriting(Clock::time_point start, std::uint64_t done) const {
        const double seconds = SecondsSince(start);
        if (seconds <= 0 || done == 0) {
            return std::nullopt;
        }
        // The rest of the writing, then the reading, taken to be no slower than the writing.
        return (double(plannedBytes_ - std::min(done, plannedBytes_)) + double(plannedBytes_)) *
               seconds / double(done);
    }

    void StopIfAsked() const {
        if (progress_.stop && progress_.stop()) {
            throw StopAsked{};
        }
    }

    void Show(const Status& status) const {
        if (progress_.advanced) {
            progress_.advanced(status);
        }
    }

    FileSystem& files_;
    std::string root_;
    const FullCheckOptions& options_;
    const FullCheckProgress& progress_;
    FullCheckReport report_;
    std::uint64_t plannedBytes_ = 0;
    std::vector<std::string> made_;
    std::vector<std::uint64_t> sizes_;  // of the files written whole, in order
    std::optional<std::uint64_t> lastIntact_;
    bool readFailed_ = false;
};

}  // namespace

FullCheckReport FullCheckFolder(FileSystem& files, const std::string& root,
                                const FullCheckOptions& options,
                                const FullCheckProgress& progress) {
    return Filler(files, root, options, progress).Run();
}

Phrase SpeedText(double bytesPerSecond) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", bytesPerSecond / 1e6);
    return Say("card", "%1 MB/s").With(number);
}

Phrase TimeLeftText(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    return s < 90 ? Say("card", "about %1 s left").With(s)
                  : Say("card", "about %1 min left").With((s + 30) / 60);
}

Phrase SpeedClassOf(double writeBytesPerSecond) {
    const struct {
        double megabytesPerSecond;
        Phrase name;
    } classes[] = {{90, Say("card", "V90")},         {60, Say("card", "V60")},
                   {30, Say("card", "V30 (U3)")},    {10, Say("card", "V10 (U1, Class 10)")},
                   {6, Say("card", "V6 (Class 6)")}, {4, Say("card", "Class 4")},
                   {2, Say("card", "Class 2")}};
    for (const auto& c : classes) {
        if (writeBytesPerSecond >= c.megabytesPerSecond * 1e6) {
            return c.name;
        }
    }
    return Say("card", "below Class 2");
}

Phrase FullCheckVerdictText(const FullCheckReport& report) {
    const Phrase filled = SizeText(report.filledBytes);
    Phrase verdict;
    switch (report.verdict) {
        case ProbeVerdict::Stopped:
            return Say("card",
                       "The check was stopped before it could tell; its files were removed.");
        case ProbeVerdict::Genuine:
            verdict =
                report.filledBytes == 0
                    ? Say("card",
                          "The card has no free space to check. Free some, or check it quick.")
                    : Say("card",
                          "All %1 written to this card came back intact. It writes at %2 "
                          "(%3) and reads at %4.")
                          .With(filled, SpeedText(report.writeBytesPerSecond),
                                SpeedClassOf(report.writeBytesPerSecond),
                                SpeedText(report.readBytesPerSecond));
            break;
        case ProbeVerdict::Counterfeit:
            verdict =
                Say("card", "Of the %1 written to this card, only %2 came back. %3")
                    .With(filled, SizeText(report.intactBytes), PastWhatItStores(report.failure));
            break;
        case ProbeVerdict::Damaged:
            verdict = Say("card",
                          "%1 of the %2 written to this card came back damaged. Recordings there "
                          "are lost. Do not use it.")
                          .With(SizeText(report.lostBytes + report.overwrittenBytes), filled);
            break;
    }
    if (!report.errorText.Empty()) {
        return Phrase::Untranslated("%1 (%2)").With(verdict, report.errorText);
    }
    return verdict;
}

}  // namespace ostra
