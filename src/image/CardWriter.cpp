#include "image/CardWriter.h"

#include "common/DecimalDigits.h"
#include "config/IniReader.h"
#include "image/Crc8.h"
#include "image/ImageSink.h"
#include "image/Sha256.h"
#include "profile/ProfileConversion.h"
#include "profile/ProfileFields.h"
#include "profile/RecordBytes.h"
#include "system/IoError.h"
#include "system/StartupFolder.h"

namespace ostra {

namespace {

using namespace settings;

// One write under way: its request, the files it goes through, what it has to tell the user,
// and the table it sets the device parameters in.
struct WriteJob {
    const WriteRequest& request;
    FileSystem& files;
    const WriteProgress& progress;
    MessageLog messages;
    ProfileTable table;
    std::uint64_t bytes = 0;
    std::string firmwareVersion{};
    std::string profileDigest{};
};

// m.bin and c.bin, open from the moment their lengths are taken until their content is copied,
// so that what was measured is what is written.
struct FirmwareFiles {
    std::unique_ptr<ReadableFile> m;
    std::unique_ptr<ReadableFile> c;
};

void Seal(Sector& sector) {
    sector[kCrcByte] = ComputeCrc8(sector.data(), kCrcByte);
}

void WriteProfileSectors(WriteJob& job, ImageSink& sink) {
    Sha256 records;
    for (ProfileRecord& slot : job.table) {
        // The device parameters are set in the table itself, not only in the written copy.
        slot[word::FixedA] = kFixedAValue;
        slot[word::FixedB] = kFixedBValue;
        ProfileRecord copy = slot;
        if (copy[word::Motion] == 0) {
            copy[word::WriteTime] = 0;
        }
        ConvertToSave(copy, job.request.settings.Device, job.messages);
        Sector sector{};
        StoreRecordBytes(copy, sector.data());
        records.Add(sector.data(), kRecordBytes);
        Seal(sector);
        sink.Put(sector);
    }
    job.profileDigest = records.Hex();
}

Sector BuildSettingsSector(const ClockFields& clock, const WriterControls& controls) {
    Sector sector;
    sector.fill(kFill);
    auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    const std::uint8_t clockBytes[] = {0, byte(clock.hour), byte(clock.minute), byte(clock.second)};
    const std::uint8_t dateBytes[] = {0, byte((clock.year % 100 + 100) % 100), byte(clock.month),
                                      byte(clock.day)};
    std::copy(std::begin(clockBytes), std::end(clockBytes), sector.begin() + kClockByte);
    std::copy(std::begin(dateBytes), std::end(dateBytes), sector.begin() + kDateByte);
    sector[kCorrectionByte] = CorrectionByte(controls.CorrectionText, controls.CorrectionPlus);
    sector[kCorrectionByte + 1] = 0;
    sector[kCorrectionByte + 2] = 0;
    sector[kCorrectionByte + 3] = 0;
    SetWord(sector, kSynchronizeWord, controls.SynchronizeTime ? 1 : 0);
    return sector;
}

// The first 512 bytes of SecFlow.bin, SecProfile.bin and SecVideo.bin from the start-up
// directory; false (with the Warning3 message for the first file that does not open) otherwise.
bool ReadSystemSectors(WriteJob& job, Sector& flowSector, Sector& profileSector,
                       Sector& videoSector) {
    const std::pair<const char*, Sector*> files[] = {{kSecFlowFile, &flowSector},
                                                     {kSecProfileFile, &profileSector},
                                                     {kSecVideoFile, &videoSector}};
    for (const auto& [name, sector] : files) {
        const std::string path = job.request.startupDir + name;
        // A file shorter than a sector leaves the rest of it zero.
        sector->fill(0);
        const std::unique_ptr<ReadableFile> file = job.files.OpenRead(path);
        if (!file) {
            job.messages.ShowWithPath(job.request.settings.Messages.Warning3, path);
            return false;
        }
        file->Read(sector->data(), sector->size());
    }
    return true;
}

// Fills words 0, 1, 4 from v.txt and 3, 6 (Nm, Nc) from the lengths of m.bin and c.bin, as far
// as it gets, and leaves m.bin and c.bin open in images; true when all three files were usable.
bool ReadFirmwareInfo(WriteJob& job, Sector& settingsSector, FirmwareFiles& images) {
    {
        IniReader reader;
        if (!reader.Open(job.files, job.request.startupDir + kVersionFile)) {
            return false;
        }
        const std::size_t targets[] = {kVersionWord0, kVersionWord1, kVersionWord2};
        std::string key;
        std::string value;
        // A section header ends the key lines as the end of the file does.
        for (std::size_t target : targets) {
            if (reader.NextKey(key, value, true, false) != IniReader::KeyRead) {
                break;
            }
            // The word keeps the digits before a bad character, and the set is left out.
            const DecimalDigits number = ReadDecimalDigits(value);
            SetWord(settingsSector, target, number.value);
            if (!number.allDigits) {
                return false;
            }
        }
    }
    struct Image {
        const char* name;
        std::size_t lengthWord;
        std::unique_ptr<ReadableFile>& handle;
    };
    const Image files[] = {{kMFirmwareFile, kMAreaLengthWord, images.m},
                           {kCFirmwareFile, kCAreaLengthWord, images.c}};
    for (const Image& file : files) {
        const std::string path = job.request.startupDir + file.name;
        file.handle = job.files.OpenRead(path);
        if (!file.handle) {
            job.messages.ShowWithPath(job.request.settings.Messages.Warning3, path);
            return false;
        }
        SetWord(settingsSector, file.lengthWord,
                static_cast<std::uint32_t>(SectorsFor(file.handle->Length())));
    }
    return true;
}

// Copies m.bin and c.bin into their areas of the image, each area whole sectors (sized from
// words 3 and 6); past the end of a file (one that shrank meanwhile) the area is zero.
void ReadFirmwareImages(FirmwareFiles& images, std::uint32_t mSectors, std::uint32_t cSectors,
                        ImageSink& sink) {
    sink.PutArea(images.m.get(), static_cast<std::uint64_t>(mSectors) * kSectorSize);
    sink.PutArea(images.c.get(), static_cast<std::uint64_t>(cSectors) * kSectorSize);
}

// Everything a write reads, gathered and checked before the output is touched.
struct WriteInputs {
    Sector flow{};
    Sector profile{};
    Sector video{};
    Sector settings{};
    bool firmware = false;
    FirmwareFiles images;
};

// The settings sector (sealed here, once the firmware table is final) and the firmware areas.
void WriteSettingsAndFirmware(WriteInputs& inputs, ImageSink& sink) {
    Sector& settings = inputs.settings;
    if (inputs.firmware) {
        const std::uint32_t nm = GetWord(settings.data(), kMAreaLengthWord);
        const std::uint32_t nc = GetWord(settings.data(), kCAreaLengthWord);
        SetWord(settings, kMAreaOffsetWord, kMAreaOffset);
        SetWord(settings, kCAreaOffsetWord, nm + kMAreaOffset);
        Seal(settings);
        sink.Put(settings);
        ReadFirmwareImages(inputs.images, nm, nc, sink);
        return;
    }
    SetWord(settings, kVersionWord0, kNoFirmwareMark);
    Seal(settings);
    sink.Put(settings);
}

// Reads and checks every input of a write; false (its message shown) when one that the write
// cannot do without is unusable.
bool GatherInputs(WriteJob& job, WriteInputs& inputs) {
    if (!ReadSystemSectors(job, inputs.flow, inputs.profile, inputs.video)) {
        return false;
    }
    const WriterControls& controls = job.request.controls;
    inputs.settings = BuildSettingsSector(job.request.clock, controls);
    inputs.firmware =
        controls.IncludeFirmware && ReadFirmwareInfo(job, inputs.settings, inputs.images);
    if (!inputs.firmware) {
        inputs.images = FirmwareFiles{};
        return true;
    }
    job.firmwareVersion.clear();
    for (const std::size_t word : {kVersionWord0, kVersionWord1, kVersionWord2}) {
        if (!job.firmwareVersion.empty()) {
            job.firmwareVersion += '.';
        }
        job.firmwareVersion += std::to_string(GetWord(inputs.settings.data(), word));
    }
    return true;
}

// The image's length in bytes, from what the inputs decided.
std::uint64_t ImageLength(const WriteInputs& inputs, bool ForCard) {
    // Everything before the firmware areas, the last system sector, and a card's zero sectors.
    std::uint64_t sectors = kFirstFirmwareSector + 1 + (ForCard ? kCardTrailingZeroSectors : 0);
    if (inputs.firmware) {
        sectors += std::uint64_t{GetWord(inputs.settings.data(), kMAreaLengthWord)} +
                   GetWord(inputs.settings.data(), kCAreaLengthWord);
    }
    return sectors * kSectorSize;
}

// Sends the whole image to file and returns the digest of what was sent.
ImageDigest WriteImage(WriteJob& job, WriteInputs& inputs, WritableFile& file) {
    const bool ForCard = job.request.forCard;
    // Written and read back: twice the image.
    const std::uint64_t total = 2 * ImageLength(inputs, ForCard);
    ImageSink sink(file, [&](std::uint64_t done) {
        if (job.progress) {
            job.progress(done, total);
        }
    });
    sink.Put(inputs.profile);
    WriteProfileSectors(job, sink);
    sink.Put(inputs.flow);
    WriteSettingsAndFirmware(inputs, sink);
    sink.Put(inputs.video);
    if (ForCard) {
        const Sector zero{};
        for (std::size_t i = 0; i < kCardTrailingZeroSectors; ++i) {
            sink.Put(zero);
        }
    }
    return sink.Digest();
}

// The write itself; false when it did not write (its message logged); an I/O failure in the
// middle raises IoError.
bool Write(WriteJob& job) {
    const std::string& path = job.request.path;
    const bool ForCard = job.request.forCard;
    const MessageTexts& texts = job.request.settings.Messages;

    // Every input is read or opened before the output is touched: nothing found out about an
    // input may cost the user the file that lies at path now.
    WriteInputs inputs;
    if (!GatherInputs(job, inputs)) {
        return false;
    }
    // Writing over one of its own sources would copy the image into itself.
    for (const char* source : kImageSourceFiles) {
        if (job.files.SameFile(path, job.request.startupDir + source)) {
            job.messages.ShowWithPathAndReason(
                texts.Warning2, path,
                Say("image", "it is %1, one of the files the image is made from").With(source));
            return false;
        }
    }
    // A card image goes in place, as the recorder expects it; a profile file replaces the old
    // one only when complete. The file stays ours, against other writers, until the read-back
    // has ended.
    std::unique_ptr<WritableFile> file;
    try {
        file = ForCard ? job.files.CreateInPlace(path) : job.files.CreateReplacement(path);
    } catch (const FileBusy& busy) {
        job.messages.ShowWithPathAndReason(texts.Warning2, path, busy.ReasonSaid());
        return false;
    }
    if (!file) {
        job.messages.ShowWithPath(texts.Warning2, path);
        return false;
    }
    const ImageDigest written = WriteImage(job, inputs, *file);
    file->Commit();

    // The read-back digests the file as it comes from the device and compares it with what
    // was sent.
    bool verified = false;
    {
        const std::unique_ptr<ReadableFile> back = job.files.OpenReadBack(path);
        const std::uint64_t length = written.Length();
        auto readBack = [&](std::uint64_t done) {
            if (job.progress) {
                job.progress(length + done, 2 * length);
            }
        };
        verified = back && DigestOf(*back, readBack) == written;
    }
    // Nothing of ours may hold the file once the write is over: a card is ejected next.
    file.reset();
    if (!verified) {
        job.messages.ShowWithPath(texts.Warning2, path);
        return false;
    }
    job.files.LeaveToSystemRoot();
    job.bytes = written.Length();
    return true;
}

}  // namespace

std::uint8_t CorrectionByte(const std::string& CorrectionText, bool CorrectionPlus) {
    const std::string head = CorrectionText.substr(0, 4);
    std::size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || (head[i] >= '\t' && head[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < head.size() && (head[i] == '+' || head[i] == '-')) {
        negative = head[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
        value = value * 10 + (head[i] - '0');
    }
    if (negative) {
        value = -value;
    }
    if (value > kMaxCorrection) {
        value = kMaxCorrection;
    }
    const auto correction = static_cast<std::uint8_t>(value);
    return CorrectionPlus ? correction : static_cast<std::uint8_t>(0U - correction);
}

WriteOutcome WriteCardImage(const WriteRequest& request, FileSystem& files,
                            const WriteProgress& progress) {
    WriteJob job{request, files, progress, {}, request.table};
    WriteOutcome outcome;
    try {
        outcome.written = Write(job);
    } catch (const IoError& error) {
        outcome.failure = error;
    }
    outcome.messages = job.messages.Take();
    outcome.table = job.table;
    outcome.bytes = job.bytes;
    if (outcome.written) {
        outcome.firmwareVersion = job.firmwareVersion;
        outcome.profileDigest = job.profileDigest;
    }
    return outcome;
}

std::vector<UserMessage> CheckWriteInputs(const WriteRequest& request, FileSystem& files) {
    const WriteProgress none;
    WriteJob job{request, files, none, {}, request.table};
    WriteInputs inputs;
    // A single write leaves out a firmware set whose v.txt is missing or unreadable, silently
    // as the recorder's tool always has; a run of many cards does not start without it.
    if (GatherInputs(job, inputs) && request.controls.IncludeFirmware && !inputs.firmware) {
        std::vector<UserMessage> said = job.messages.Take();
        if (said.empty()) {
            job.messages.ShowWithPath(request.settings.Messages.Warning3,
                                      request.startupDir + kVersionFile);
        }
        for (const UserMessage& message : said) {
            job.messages.ShowWithPath(message.text, message.path);
        }
    }
    return job.messages.Take();
}

ClockFields ClockFieldsOf(const std::tm& local) {
    return ClockFields{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

void ShowCardWritten(const InterfaceSettings& settings, bool closeNotRequested, Notifier& notifier,
                     const std::string& afterCard) {
    if (closeNotRequested) {
        notifier.Show(settings.Messages.Warning4);
    }
    if (!afterCard.empty()) {
        notifier.Show(afterCard);
    }
}

}  // namespace ostra
