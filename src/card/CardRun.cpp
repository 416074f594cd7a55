#include "card/CardRun.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "config/TextEncoding.h"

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
    }
    return text;
}

void Ejected(const std::optional<EjectOutcome>& outcome, CardRecord& record) {
    record.ejected = outcome && outcome->ejected;
    if (outcome && !outcome->ejected) {
        record.ejectProblem = EjectFailedMessage(*outcome);
    }
}

}  // namespace

std::string ClockText(const ClockFields& clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", clock.year, clock.month,
                  clock.day, clock.hour, clock.minute, clock.second);
    return text;
}

CardRecord WriteOneCard(const CardJob& job, const Drive& card, FileSystem& files,
                        const WriteProgress& progress) {
    CardRecord record;
    record.drive = card;
    WriteRequest request = job.request;
    request.forCard = true;
    request.path = card.root + kCardImageFile;
    request.clock = job.now();
    record.started = request.clock;
    // A failed card is made safe to pull out as well; one that was pulled says so here.
    const CardWriteOutcome done =
        WriteCard(request, card.root, EjectWhen::Always, job.eject, files, progress);
    const WriteOutcome& outcome = done.write;
    record.messages = MessagesText(outcome.messages);
    if (outcome.written) {
        record.result = CardResult::Written;
        record.clock = request.clock;
        record.profileDigest = outcome.profileDigest;
        record.firmwareVersion = outcome.firmwareVersion;
    } else {
        record.result = CardResult::Failed;
        if (outcome.failure) {
            if (!record.messages.empty()) {
                record.messages += ' ';
            }
            record.messages += outcome.failure->what();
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
    record.messages = "already written";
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
        // A card that arrives once the target is met is not taken, now or later.
        if (mounted_.count(drive.root) != 0 || TargetReached()) {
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

std::string CardRun::CountText() const {
    std::string text = std::to_string(written_) + " written";
    if (target_ != 0) {
        text.append(" of ").append(std::to_string(target_));
    }
    text.append(", ").append(std::to_string(failed_)).append(" failed");
    if (skipped_ != 0) {
        text.append(", ").append(std::to_string(skipped_)).append(" skipped");
    }
    return text;
}

}  // namespace ostra
