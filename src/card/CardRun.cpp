#include "card/CardRun.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <utility>

#include "config/TextEncoding.h"
#include "system/NativePath.h"

namespace ostra {

namespace {

// What a card is known by across being put in again; empty when the system tells nothing.
std::string IdentityOf(const Drive& drive) {
    if (drive.volumeId.empty() && drive.serial.empty()) {
        return {};
    }
    return drive.volumeId + "\n" + drive.serial;
}

// The messages as one UTF-8 text, for a row and a log: a text from config.ini may be in the
// recorder's code page, and a path follows its text after a space.
std::string MessagesText(const std::vector<UserMessage>& messages) {
    std::string text;
    for (const UserMessage& message : messages) {
        std::string said = TextAsUtf8(message.text);
        if (message.namesFile && !said.empty() && said.back() != ' ' && said.back() != '\n') {
            said += ' ';
        }
        text += (text.empty() ? "" : " ") + said + message.path;
        if (!message.reason.Empty()) {
            text += '\n';
            text += message.reason.English();
        }
    }
    return text;
}

void Ejected(const std::optional<EjectOutcome>& outcome, CardRecord& record) {
    record.ejected = outcome && outcome->ejected;
    if (outcome && !outcome->ejected) {
        record.ejectProblem = EjectFailedMessage(*outcome);
    }
}

// Joins what a card's steps had to say, in their order.
void AddSaid(Phrase& messages, Phrase more) {
    if (more.English().empty()) {
        return;
    }
    messages = messages.Empty() ? std::move(more)
                                : Phrase::Untranslated("%1; %2").With(messages, std::move(more));
}

// Where the system mounted the card again, as the list's roots are (ending in the separator).
std::string RootAt(const std::string& mountPoint) {
    return Utf8Path(FsPath(mountPoint) / "");
}

// The probe before a card's format and write. The card's drive is where the system mounted it
// again; false when the card is not to be written, the record then saying why.
bool CheckFirst(const CardJob& job, Drive& card, CardRecord& record) {
    WholeCardProbed done;
    try {
        done = job.check(card.root);
    } catch (const CardRefused& refused) {
        // Nothing was changed: the card is made safe to pull out, as a failed write's is.
        AddSaid(record.messages, Say("card", "not checked: %1").With(refused.Said()));
        Ejected(job.eject(card.root), record);
        return false;
    } catch (const std::exception& failure) {
        AddSaid(record.messages, Say("card", "not checked: %1").With(FailureSaid(failure)));
        return false;
    }
    const bool genuine = done.report.verdict == ProbeVerdict::Genuine;
    AddSaid(record.messages,
            genuine ? Say("card", "checked: genuine")
                    : Say("card", "not written: %1").With(ProbeVerdictText(done.report)));
    for (const Phrase& note : done.returned.notes) {
        AddSaid(record.messages, note);
    }
    if (done.returned.mountPoint.empty()) {
        if (genuine) {
            AddSaid(record.messages,
                    Say("card", "not written: the system did not mount the card again"));
        } else {
            // Not mounted, it is safe to pull out as it is.
            record.ejectProblem = Say("card", "the system did not mount it again");
        }
        return false;
    }
    card.root = RootAt(done.returned.mountPoint);
    record.drive.root = card.root;
    if (!genuine) {
        // A card that is not what it claims leaves the run as a failed one does.
        Ejected(job.eject(card.root), record);
        return false;
    }
    return true;
}

// The format before a card's write. The card's drive becomes the new volume where the system
// mounted it; false when the card cannot be written, the record then saying why.
bool FormatFirst(const CardJob& job, std::uint32_t serial, Drive& card, CardRecord& record) {
    const FormatOptions options = RunFormatOptions(card, serial, job.now());
    WholeCardFormatted done;
    try {
        done = job.format(card.root, options);
    } catch (const CardRefused& refused) {
        // Nothing was changed: the card is made safe to pull out, as a failed write's is.
        AddSaid(record.messages, Say("card", "not formatted: %1").With(refused.Said()));
        Ejected(job.eject(card.root), record);
        return false;
    } catch (const FormatRefused& refused) {
        AddSaid(record.messages, Say("card", "not formatted: %1").With(refused.Said()));
        Ejected(job.eject(card.root), record);
        return false;
    } catch (const std::exception& failure) {
        AddSaid(record.messages, Say("card", "not formatted: %1").With(FailureSaid(failure)));
        return false;
    }
    // Told by its new volume even when the system does not mount it again, so that the run
    // takes it when it is put back.
    record.drive.volumeId = VolumeIdText(serial);
    AddSaid(record.messages,
            Say("card", "formatted %1").With(FileSystemName(done.outcome.plan.kind)));
    for (const Phrase& note : done.returned.notes) {
        AddSaid(record.messages, note);
    }
    if (done.returned.mountPoint.empty()) {
        AddSaid(record.messages,
                Say("card", "not written: the system did not mount the card again"));
        return false;
    }
    card.root = RootAt(done.returned.mountPoint);
    card.label = options.label;
    card.volumeId = VolumeIdText(serial);
    record.drive = card;
    return true;
}

}  // namespace

FormatOptions RunFormatOptions(const Drive& card, std::uint32_t serial, const ClockFields& now) {
    FormatOptions options;
    options.label = card.label;
    options.serial = serial;
    options.stamp = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    return options;
}

std::uint32_t FreshSerial() {
    std::random_device random;
    return static_cast<std::uint32_t>(random());
}

std::string ClockText(const ClockFields& clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", clock.year, clock.month,
                  clock.day, clock.hour, clock.minute, clock.second);
    return text;
}

CardRecord WriteOneCard(const CardJob& job, const Drive& arrived, FileSystem& files,
                        const WriteProgress& progress, std::uint32_t serial) {
    CardRecord record;
    record.drive = arrived;
    Drive card = arrived;
    // With a check or a format first, the card's turn came before them.
    const bool before = job.check || job.format;
    if (before) {
        record.started = job.now();
    }
    if ((job.check && !CheckFirst(job, card, record)) ||
        (job.format && !FormatFirst(job, serial, card, record))) {
        record.result = CardResult::Failed;
        return record;
    }
    const Phrase firstSaid = record.messages;
    WriteRequest request = job.request;
    request.forCard = true;
    request.path = card.root + kCardImageFile;
    request.clock = job.now();
    if (!before) {
        record.started = request.clock;
    }
    // A failed card is made safe to pull out as well; one that was pulled says so here.
    const CardWriteOutcome done =
        WriteCard(request, card.root, EjectWhen::Always, job.eject, files, progress);
    const WriteOutcome& outcome = done.write;
    record.messages = firstSaid;
    AddSaid(record.messages, Phrase::Verbatim(MessagesText(outcome.messages)));
    if (outcome.written) {
        record.result = CardResult::Written;
        record.clock = request.clock;
        record.profileDigest = outcome.profileDigest;
        record.firmwareVersion = outcome.firmwareVersion;
    } else {
        record.result = CardResult::Failed;
        if (outcome.failure) {
            record.messages =
                record.messages.Empty()
                    ? outcome.failure->Said()
                    : Phrase::Untranslated("%1 %2").With(record.messages, outcome.failure->Said());
        }
    }
    Ejected(done.eject, record);
    return record;
}

CardRecord SkipCard(const CardJob& job, const Drive& card) {
    CardRecord record;
    record.drive = card;
    record.result = CardResult::Skipped;
    record.started = job.now();
    record.messages = Say("card", "already written");
    Ejected(job.eject(card.root), record);
    return record;
}

CardRun::CardRun(const std::vector<Drive>& present, std::size_t target) : target_(target) {
    for (const Drive& drive : present) {
        mounted_.insert(drive.root);
    }
}

std::vector<CardRun::Arrival> CardRun::Update(const std::vector<Drive>& now) {
    std::vector<Arrival> arrivals;
    std::set<std::string> mounted;
    for (const Drive& drive : now) {
        mounted.insert(drive.root);
        // A card that arrives once the target is met is not taken, now or later; one being
        // checked or formatted comes back on its way already.
        if (mounted_.count(drive.root) != 0 || TargetReached() ||
            (!drive.volumeId.empty() && returning_.count(drive.volumeId) != 0)) {
            continue;
        }
        Arrival arrival{drive, false, false};
        const std::string id = IdentityOf(drive);
        arrival.alreadyWritten = !id.empty() && writtenIds_.count(id) != 0;
        // No more cards are written than the target asks for, however many come at once.
        arrival.notNeeded =
            !arrival.alreadyWritten && target_ != 0 && written_ + writing_ >= target_;
        if (!arrival.alreadyWritten && !arrival.notNeeded) {
            ++writing_;
        }
        arrivals.push_back(arrival);
    }
    mounted_ = std::move(mounted);
    return arrivals;
}

void CardRun::Record(const CardRecord& record) {
    // A card formatted and written is the same card where it is still mounted.
    if (returning_.erase(record.drive.volumeId) != 0 && record.result == CardResult::Written) {
        mounted_.insert(record.drive.root);
    }
    switch (record.result) {
        case CardResult::Written:
            writing_ -= writing_ != 0 ? 1 : 0;
            ++written_;
            if (const std::string id = IdentityOf(record.drive); !id.empty()) {
                writtenIds_.insert(id);
            }
            break;
        case CardResult::Failed:
            writing_ -= writing_ != 0 ? 1 : 0;
            ++failed_;
            break;
        case CardResult::Skipped:
            ++skipped_;
            break;
    }
}

void CardRun::ExpectReturn(const std::string& volumeId) {
    returning_.insert(volumeId);
}

void CardRun::ReturnEnded(const std::string& volumeId) {
    returning_.erase(volumeId);
}

Phrase CardRun::CountText() const {
    if (target_ == 0) {
        return skipped_ == 0 ? Say("card", "%1 written, %2 failed").With(written_, failed_)
                             : Say("card", "%1 written, %2 failed, %3 skipped")
                                   .With(written_, failed_, skipped_);
    }
    return skipped_ == 0
               ? Say("card", "%1 written of %2, %3 failed").With(written_, target_, failed_)
               : Say("card", "%1 written of %2, %3 failed, %4 skipped")
                     .With(written_, target_, failed_, skipped_);
}

}  // namespace ostra
