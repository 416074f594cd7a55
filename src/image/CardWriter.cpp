#include "image/CardWriter.h"

#include "common/DecimalDigits.h"
#include "config/IniReader.h"
#include "image/Crc8.h"
#include "image/ImageSink.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"
#include "system/IoError.h"
#include "system/StartupFolder.h"

namespace ostra {

namespace {

using namespace settings;

void Seal(Sector& sector) {
    sector[kCrcByte] = ComputeCrc8(sector.data(), kCrcByte);
}

void WriteProfileSectors(CardWriterContext& context, ImageSink& sink) {
    for (ProfileRecord& slot : context.Table) {
        // The device parameters are set in the table itself, not only in the written copy.
        slot[word::FixedA] = 16;
        slot[word::FixedB] = 2;
        ProfileRecord copy = slot;
        if (copy[word::Motion] == 0) {
            copy[word::WriteTime] = 0;
        }
        ConvertToSave(copy, context.Settings.Device, context.Messages);
        Sector sector{};
        StoreRecordBytes(copy, sector.data());
        Seal(sector);
        sink.Put(sector);
    }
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
bool GatherInputs(CardWriterContext& context, WriteInputs& inputs) {
    if (!ReadSystemSectors(context, inputs.flow, inputs.profile, inputs.video)) {
        return false;
    }
    const ClockFields clock = context.Host.Clock();
    const WriterControls controls = context.Host.ExchangeControls();
    inputs.settings = BuildSettingsSector(clock, controls);
    inputs.firmware =
        controls.IncludeFirmware && ReadFirmwareInfo(context, inputs.settings, inputs.images);
    if (!inputs.firmware) {
        inputs.images = FirmwareFiles{};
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
ImageDigest WriteImage(CardWriterContext& context, WriteInputs& inputs, WritableFile& file,
                       bool ForCard) {
    // Written and read back: twice the image.
    const std::uint64_t total = 2 * ImageLength(inputs, ForCard);
    ImageSink sink(file, [&](std::uint64_t done) { context.Host.Progress(done, total); });
    sink.Put(inputs.profile);
    WriteProfileSectors(context, sink);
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

bool ReadSystemSectors(CardWriterContext& context, Sector& flowSector, Sector& profileSector,
                       Sector& videoSector) {
    const std::pair<const char*, Sector*> files[] = {{kSecFlowFile, &flowSector},
                                                     {kSecProfileFile, &profileSector},
                                                     {kSecVideoFile, &videoSector}};
    for (const auto& [name, sector] : files) {
        const std::string path = context.StartupDir + name;
        // A file shorter than a sector leaves the rest of it zero.
        sector->fill(0);
        const std::unique_ptr<ReadableFile> file = context.Files.OpenRead(path);
        if (!file) {
            context.Messages.ShowWithPath(context.Settings.Messages.Warning3, path);
            return false;
        }
        file->Read(sector->data(), sector->size());
    }
    return true;
}

bool ReadFirmwareInfo(CardWriterContext& context, Sector& settingsSector, FirmwareFiles& images) {
    {
        IniReader reader;
        if (!reader.Open(context.StartupDir + kVersionFile)) {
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
        const std::string path = context.StartupDir + file.name;
        file.handle = context.Files.OpenRead(path);
        if (!file.handle) {
            context.Messages.ShowWithPath(context.Settings.Messages.Warning3, path);
            return false;
        }
        SetWord(settingsSector, file.lengthWord,
                static_cast<std::uint32_t>(SectorsFor(file.handle->Length())));
    }
    return true;
}

void ReadFirmwareImages(FirmwareFiles& images, std::uint32_t mSectors, std::uint32_t cSectors,
                        ImageSink& sink) {
    sink.PutArea(images.m.get(), static_cast<std::uint64_t>(mSectors) * kSectorSize);
    sink.PutArea(images.c.get(), static_cast<std::uint64_t>(cSectors) * kSectorSize);
}

bool WriteCardImage(CardWriterContext& context, const std::string& path, bool ForCard) {
    context.CloseNotRequested = true;
    context.Host.StoreCurrentPage(context.Table);
    const MessageTexts& texts = context.Settings.Messages;

    // Every input is read or opened before the output is touched: nothing found out about an
    // input may cost the user the file that lies at path now.
    WriteInputs inputs;
    if (!GatherInputs(context, inputs)) {
        return false;
    }
    // Writing over one of its own sources would copy the image into itself.
    for (const char* source : kImageSourceFiles) {
        if (context.Files.SameFile(path, context.StartupDir + source)) {
            context.Messages.ShowWithPath(
                texts.Warning2,
                path + "\nit is " + source + ", one of the files the image is made from");
            return false;
        }
    }
    // A card image goes in place, as the recorder expects it; a profile file replaces the old
    // one only when complete. The file stays ours, against other writers, until the read-back
    // has ended.
    std::unique_ptr<WritableFile> file;
    try {
        file = ForCard ? context.Files.CreateInPlace(path) : context.Files.CreateReplacement(path);
    } catch (const FileBusy& busy) {
        context.Messages.ShowWithPath(texts.Warning2, path + "\n" + busy.Reason());
        return false;
    }
    if (!file) {
        context.Messages.ShowWithPath(texts.Warning2, path);
        return false;
    }
    const ImageDigest written = WriteImage(context, inputs, *file, ForCard);
    file->Commit();

    // The read-back digests the file as it comes from the device and compares it with what
    // was sent.
    bool verified = false;
    {
        const std::unique_ptr<ReadableFile> back = context.Files.OpenReadBack(path);
        const std::uint64_t length = written.Length();
        auto readBack = [&](std::uint64_t done) {
            context.Host.Progress(length + done, 2 * length);
        };
        verified = back && DigestOf(*back, readBack) == written;
    }
    // Nothing of ours may hold the file once the write is over: a card is ejected next.
    file.reset();
    if (!verified) {
        context.Messages.ShowWithPath(texts.Warning2, path);
        return false;
    }
    context.Files.LeaveToSystemRoot();
    context.Host.WriteSucceeded();
    return true;
}

void ShowCardWritten(const CardWriterContext& context, const std::string& afterCard) {
    if (context.CloseNotRequested) {
        context.Messages.Show(context.Settings.Messages.Warning4);
    }
    if (!afterCard.empty()) {
        context.Messages.Show(afterCard);
    }
}

}  // namespace ostra
