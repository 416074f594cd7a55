#include "card/CheckJournal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "card/OffsetPattern.h"
#include "common/LittleEndian.h"
#include "system/IoError.h"

namespace ostra {

namespace {

constexpr char kHeadMagic[8] = {'O', 'S', 'T', 'R', 'A', 'J', 'N', 'L'};
constexpr char kRecordMagic[4] = {'S', 'A', 'V', 'E'};
constexpr std::uint32_t kVersion = 1;
// magic, version, sector size, announced bytes, run, checksum.
constexpr std::size_t kHeadBytes = 8 + 4 + 4 + 8 + 8 + 8;
// A record: magic, count; each entry: offset, length (kZeroStretch set: zeros, not stored);
// then the bytes, then the checksum.
constexpr std::size_t kRecordHeadBytes = 4 + 4;
constexpr std::size_t kEntryBytes = 8 + 4;
constexpr std::size_t kChecksumBytes = 8;
// Entries of one record at most, so that a torn count cannot ask for a huge table.
constexpr std::uint32_t kMaxEntries = 1u << 20;
// What one record's bytes may come to when read back; a batch of writes is far smaller.
constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{1} << 32;

// A stretch of zeros (the usual state of an empty card) is kept as its length alone.
constexpr std::uint32_t kZeroStretch = 0x80000000u;

// FNV-1a over the bytes, eight at a time: enough to tell a record cut short or scrambled by a
// power loss. The writer and the reader add the same pieces in the same order.
class Checksum {
  public:
    void Add(const std::uint8_t* data, std::size_t size) {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            hash_ = (hash_ ^ ReadLe64(data + i)) * kPrime;
        }
        for (; i < size; ++i) {
            hash_ = (hash_ ^ data[i]) * kPrime;
        }
    }
    std::uint64_t Value() const { return hash_; }

  private:
    static constexpr std::uint64_t kPrime = 0x100000001B3ULL;
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

bool AllZero(const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    WriteLe32(bytes, value);
    Append(out, bytes, sizeof bytes);
}

void Append64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    std::uint8_t bytes[8];
    WriteLe64(bytes, value);
    Append(out, bytes, sizeof bytes);
}

void AppendChecksum(std::vector<std::uint8_t>& out, std::size_t from) {
    Checksum sum;
    sum.Add(out.data() + from, out.size() - from);
    Append64(out, sum.Value());
}

// Adds bytes to the journal and returns once they are on the computer's disk.
void AddToJournal(FileSystem& files, const std::string& path,
                  const std::vector<std::uint8_t>& bytes) {
    try {
        const std::unique_ptr<WritableFile> file = files.OpenAppend(path);
        file->Write(bytes.data(), bytes.size());
        file->Commit();
    } catch (const IoError& error) {
        throw JournalFailed(
            Say("card",
                "What the check overwrites could not be kept on this computer (%1), so the "
                "card was not written.")
                .With(error.Said()));
    }
}

struct JournalHead {
    std::uint32_t sectorSize = 0;
    std::uint64_t announcedBytes = 0;
    std::uint64_t run = 0;
};

struct SavedStretch {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

// Reads a journal a record at a time, from its start.
class JournalReader {
  public:
    explicit JournalReader(std::unique_ptr<ReadableFile> file) : file_(std::move(file)) {}

    std::optional<JournalHead> Head() {
        std::uint8_t bytes[kHeadBytes];
        if (!ReadExactly(bytes, sizeof bytes) ||
            std::memcmp(bytes, kHeadMagic, sizeof kHeadMagic) != 0 ||
            ReadLe32(bytes + 8) != kVersion) {
            return std::nullopt;
        }
        Checksum sum;
        sum.Add(bytes, kHeadBytes - kChecksumBytes);
        if (sum.Value() != ReadLe64(bytes + kHeadBytes - kChecksumBytes)) {
            return std::nullopt;
        }
        JournalHead head;
        head.sectorSize = ReadLe32(bytes + 12);
        head.announcedBytes = ReadLe64(bytes + 16);
        head.run = ReadLe64(bytes + 24);
        if (head.sectorSize == 0) {
            return std::nullopt;
        }
        return head;
    }

    // The next record whole; nothing at the end, or where a record was cut short.
    std::optional<std::vector<SavedStretch>> NextRecord() {
        std::uint8_t head[kRecordHeadBytes];
        if (!ReadExactly(head, sizeof head) ||
            std::memcmp(head, kRecordMagic, sizeof kRecordMagic) != 0) {
            return std::nullopt;
        }
        const std::uint32_t count = ReadLe32(head + 4);
        if (count == 0 || count > kMaxEntries) {
            return std::nullopt;
        }
        Checksum sum;
        sum.Add(head, sizeof head);
        std::vector<std::uint8_t> table(std::size_t{count} * kEntryBytes);
        if (!ReadExactly(table.data(), table.size())) {
            return std::nullopt;
        }
        sum.Add(table.data(), table.size());
        std::vector<SavedStretch> stretches(count);
        std::uint64_t total = 0;
        std::vector<bool> zeros(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            stretches[i].offset = ReadLe64(table.data() + i * kEntryBytes);
            const std::uint32_t field = ReadLe32(table.data() + i * kEntryBytes + 8);
            const std::uint32_t length = field & ~kZeroStretch;
            zeros[i] = (field & kZeroStretch) != 0;
            total += length;
            if (total > kMaxRecordBytes) {
                return std::nullopt;
            }
            stretches[i].bytes.resize(length);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            SavedStretch& stretch = stretches[i];
            if (zeros[i]) {
                continue;
            }
            if (!ReadExactly(stretch.bytes.data(), stretch.bytes.size())) {
                return std::nullopt;
            }
            sum.Add(stretch.bytes.data(), stretch.bytes.size());
        }
        std::uint8_t checksum[kChecksumBytes];
        if (!ReadExactly(checksum, sizeof checksum) || ReadLe64(checksum) != sum.Value()) {
            return std::nullopt;
        }
        return stretches;
    }

  private:
    bool ReadExactly(std::uint8_t* buffer, std::size_t size) {
        return size == 0 || file_->Read(buffer, size) == size;
    }

    std::unique_ptr<ReadableFile> file_;
};

// Puts the journal's sectors back on the card; those at or past overTagsFrom only where the
// card still holds a tag of the journal's check. The offsets of the sectors the card would not
// take; what was put back is counted into putBack.
std::vector<std::uint64_t> PutBackJournal(BlockDevice& card, JournalReader& reader,
                                          const JournalHead& head, std::uint64_t overTagsFrom,
                                          std::uint64_t& putBack) {
    const std::uint32_t sector = head.sectorSize;
    std::vector<std::uint64_t> failed;
    std::vector<std::uint8_t> now;
    while (std::optional<std::vector<SavedStretch>> record = reader.NextRecord()) {
        for (const SavedStretch& stretch : *record) {
            const std::uint64_t length = stretch.bytes.size() / sector * sector;
            // Zeros where the card keeps nothing (the part past overTagsFrom, when it was
            // always zeros) are not worth a look: they were nobody's data.
            if (stretch.offset >= overTagsFrom && overTagsFrom != 0 && AllZero(stretch.bytes)) {
                continue;
            }
            const bool lookFirst = stretch.offset + length > overTagsFrom;
            if (lookFirst) {
                now.resize(length);
                try {
                    card.Read(stretch.offset, now);
                } catch (const IoError&) {
                    now.assign(length, 0);  // unreadable: taken as holding no tag of ours
                }
            }
            // Runs of sectors to put back, written a run at a time.
            std::uint64_t runStart = 0;
            std::uint64_t runEnd = 0;
            const auto writeRun = [&] {
                if (runEnd == runStart) {
                    return;
                }
                try {
                    card.Write(stretch.offset + runStart,
                               std::span(stretch.bytes).subspan(runStart, runEnd - runStart));
                    putBack += (runEnd - runStart) / sector;
                } catch (const IoError&) {
                    for (std::uint64_t at = runStart; at < runEnd; at += sector) {
                        failed.push_back(stretch.offset + at);
                    }
                }
                runStart = runEnd;
            };
            for (std::uint64_t at = 0; at < length; at += sector) {
                const std::span<const std::uint8_t> saved(stretch.bytes.data() + at, sector);
                // Saved after the check had written through another address: not the card's.
                bool wanted = ReadPatternSector(saved, stretch.offset + at, head.run).finding ==
                              SectorFinding::Foreign;
                if (wanted && lookFirst && stretch.offset + at >= overTagsFrom) {
                    wanted =
                        ReadPatternSector({now.data() + at, sector}, stretch.offset + at, head.run)
                            .finding != SectorFinding::Foreign;
                }
                if (!wanted) {
                    writeRun();
                    runStart = runEnd = at + sector;
                } else {
                    runEnd = at + sector;
                }
            }
            writeRun();
        }
    }
    try {
        card.Flush();
    } catch (const IoError&) {
        failed.push_back(0);
    }
    std::sort(failed.begin(), failed.end());
    failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
    return failed;
}

constexpr const char* kJournalPrefix = "check-";
constexpr const char* kJournalSuffix = ".journal";

}  // namespace

std::string CheckJournalPath(const std::string& folder, std::uint64_t run) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%016llx%s", kJournalPrefix,
                  static_cast<unsigned long long>(run), kJournalSuffix);
    return folder + name;
}

JournaledDevice::JournaledDevice(BlockDevice& card, FileSystem& files, std::string journalPath,
                                 std::uint64_t run)
    : card_(card), files_(files), path_(std::move(journalPath)), run_(run) {
    std::vector<std::uint8_t> head;
    Append(head, kHeadMagic, sizeof kHeadMagic);
    Append32(head, kVersion);
    Append32(head, card_.SectorSize());
    Append64(head, card_.SizeBytes());
    Append64(head, run_);
    AppendChecksum(head, 0);
    AddToJournal(files_, path_, head);
}

void JournaledDevice::Read(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    card_.Read(offset, buffer);
}

void JournaledDevice::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
    const Piece piece{offset, data};
    const std::vector<std::string> failed = WriteEach({&piece, 1});
    if (!failed.front().empty()) {
        throw IoError(card_.Name(), failed.front());
    }
}

std::vector<std::string> JournaledDevice::WriteEach(std::span<const Piece> pieces) {
    const std::uint32_t sector = card_.SectorSize();
    std::vector<std::string> failed(pieces.size());
    std::vector<std::uint8_t> record;
    Append(record, kRecordMagic, sizeof kRecordMagic);
    Append32(record, 0);  // the count, once known
    std::vector<SavedStretch> stretches;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        try {
            CheckSectorRange(card_, piece.offset, piece.data.size());
        } catch (const IoError& error) {
            failed[i] = error.Reason();
            continue;
        }
        // The piece's stretches not saved yet, each read as it is now.
        const std::uint64_t first = piece.offset / sector;
        const std::uint64_t end = first + piece.data.size() / sector;
        std::vector<SavedStretch> mine;
        for (std::uint64_t at = first; at < end;) {
            if (Saved(at)) {
                ++at;
                continue;
            }
            std::uint64_t stop = at + 1;
            while (stop < end && !Saved(stop)) {
                ++stop;
            }
            SavedStretch stretch;
            stretch.offset = at * sector;
            stretch.bytes.resize((stop - at) * sector);
            try {
                card_.Read(stretch.offset, stretch.bytes);
            } catch (const IoError& error) {
                failed[i] = error.Reason();
                break;
            }
            mine.push_back(std::move(stretch));
            at = stop;
        }
        if (!failed[i].empty()) {
            continue;  // not written, so not saved either: a later write of it reads it afresh
        }
        for (SavedStretch& stretch : mine) {
            stretches.push_back(std::move(stretch));
        }
    }
    if (!stretches.empty()) {
        WriteLe32(record.data() + 4, static_cast<std::uint32_t>(stretches.size()));
        std::vector<bool> zeros(stretches.size());
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            zeros[i] = AllZero(stretches[i].bytes);
            Append64(record, stretches[i].offset);
            Append32(record, static_cast<std::uint32_t>(stretches[i].bytes.size()) |
                                 (zeros[i] ? kZeroStretch : 0));
        }
        Checksum sum;
        sum.Add(record.data(), kRecordHeadBytes);
        sum.Add(record.data() + kRecordHeadBytes, record.size() - kRecordHeadBytes);
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            if (!zeros[i]) {
                Append(record, stretches[i].bytes.data(), stretches[i].bytes.size());
                sum.Add(stretches[i].bytes.data(), stretches[i].bytes.size());
            }
        }
        Append64(record, sum.Value());
        AddToJournal(files_, path_, record);
        // Only once durable: a journal that failed saved nothing, and nothing reaches the card.
        // Pieces of one batch that overlap are each read before any of them is written, so a
        // sector saved twice holds the same both times.
        for (const SavedStretch& stretch : stretches) {
            MarkSaved(stretch.offset / sector, (stretch.offset + stretch.bytes.size()) / sector);
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!failed[i].empty()) {
            continue;
        }
        try {
            card_.Write(pieces[i].offset, pieces[i].data);
        } catch (const IoError& error) {
            failed[i] = error.Reason();
        }
    }
    return failed;
}

bool JournaledDevice::Saved(std::uint64_t sector) const {
    auto it = saved_.upper_bound(sector);
    if (it == saved_.begin()) {
        return false;
    }
    --it;
    return sector < it->second;
}

void JournaledDevice::MarkSaved(std::uint64_t first, std::uint64_t end) {
    auto it = saved_.upper_bound(first);
    if (it != saved_.begin() && std::prev(it)->second >= first) {
        --it;
        first = it->first;
        end = std::max(end, it->second);
        it = saved_.erase(it);
    }
    while (it != saved_.end() && it->first <= end) {
        end = std::max(end, it->second);
        it = saved_.erase(it);
    }
    saved_.emplace(first, end);
}

std::vector<std::uint64_t> JournaledDevice::PutBack(std::uint64_t overTagsFrom) {
    std::unique_ptr<ReadableFile> file = files_.OpenRead(path_);
    if (!file) {
        throw JournalFailed(
            Say("card", "The check's journal %1 could not be read again.").With(path_));
    }
    JournalReader reader(std::move(file));
    const std::optional<JournalHead> head = reader.Head();
    if (!head) {
        throw JournalFailed(
            Say("card", "The check's journal %1 could not be read again.").With(path_));
    }
    std::uint64_t putBack = 0;
    return PutBackJournal(card_, reader, *head, overTagsFrom, putBack);
}

void JournaledDevice::Forget() {
    files_.Remove(path_);
    saved_.clear();
}

std::vector<EarlierCheckPutBack> PutBackEarlierChecks(BlockDevice& card, FileSystem& files,
                                                      const std::string& folder) {
    std::vector<EarlierCheckPutBack> done;
    for (const std::string& name : files.FilesIn(folder)) {
        if (!name.starts_with(kJournalPrefix) || !name.ends_with(kJournalSuffix)) {
            continue;
        }
        const std::string path = folder + name;
        EarlierCheckPutBack earlier;
        earlier.journal = path;
        {
            std::unique_ptr<ReadableFile> file = files.OpenRead(path);
            if (!file) {
                continue;
            }
            JournalReader reader(std::move(file));
            const std::optional<JournalHead> head = reader.Head();
            if (!head || head->announcedBytes != card.SizeBytes() ||
                head->sectorSize != card.SectorSize()) {
                continue;
            }
            earlier.failed = PutBackJournal(card, reader, *head, 0, earlier.sectorsPutBack);
        }  // closed: Windows removes no file that is open
        if (earlier.sectorsPutBack == 0 && earlier.failed.empty()) {
            continue;  // another card's, or nothing of it is left on this one
        }
        if (earlier.failed.empty()) {
            files.Remove(path);
        }
        done.push_back(std::move(earlier));
    }
    return done;
}

}  // namespace ostra
