#include "image/CardWriter.h"

#include <random>

#include "common/LittleEndian.h"
#include "config/IniReader.h"
#include "image/Crc8.h"
#include "image/ImageSink.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"

namespace ostra {

namespace {

constexpr const char* kSecFlow = "SecFlow.bin";
constexpr const char* kSecProfile = "SecProfile.bin";
constexpr const char* kSecVideo = "SecVideo.bin";

// Settings sector words and bytes.
constexpr std::size_t kVersionWord0 = 0;
constexpr std::size_t kVersionWord1 = 1;
constexpr std::size_t kMAreaOffsetWord = 2;
constexpr std::size_t kMAreaLengthWord = 3;
constexpr std::size_t kVersionWord2 = 4;
constexpr std::size_t kCAreaOffsetWord = 5;
constexpr std::size_t kCAreaLengthWord = 6;
constexpr std::size_t kSynchronizeWord = 10;
constexpr std::size_t kClockByte = 28;
constexpr std::size_t kDateByte = 32;
constexpr std::size_t kCorrectionByte = 36;

void SetWord(Sector& sector, std::size_t k, std::uint32_t value) {
    WriteLe32(sector.data() + 4 * k, value);
}

std::uint32_t GetWord(const Sector& sector, std::size_t k) {
    return ReadLe32(sector.data() + 4 * k);
}

void Seal(Sector& sector) {
    sector[kCrcByte] = ComputeCrc8(sector.data(), kCrcByte);
}

// A file's length in whole sectors, the last one partly filled.
std::uint32_t SectorsFor(std::uint64_t bytes) {
    return static_cast<std::uint32_t>(bytes / kSectorSize + (bytes % kSectorSize != 0 ? 1 : 0));
}

// A name beside path that no one else uses, for writing a profile file before it replaces the
// old one.
std::string TemporaryBeside(const std::string& path) {
    std::random_device random;
    return path + "." + std::to_string(random()) + ".tmp";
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
    sector.fill(0xFF);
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

// The settings sector and, when the firmware set is asked for and usable, its two areas.
void WriteSettingsAndFirmware(CardWriterContext& context, const WriterControls& controls,
                              Sector& settings, ImageSink& sink) {
    if (controls.IncludeFirmware && ReadFirmwareInfo(context, settings)) {
        const std::uint32_t nm = GetWord(settings, kMAreaLengthWord);
        const std::uint32_t nc = GetWord(settings, kCAreaLengthWord);
        SetWord(settings, kMAreaOffsetWord, 1);
        SetWord(settings, kCAreaOffsetWord, nm + 1);
        Seal(settings);
        sink.Put(settings);
        ReadFirmwareImages(context, nm, nc, sink);
        return;
    }
    SetWord(settings, kVersionWord0, 1);
    Seal(settings);
    sink.Put(settings);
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
    if (value > 59) {
        value = 59;
    }
    const auto correction = static_cast<std::uint8_t>(value);
    return CorrectionPlus ? correction : static_cast<std::uint8_t>(0U - correction);
}

bool ReadSystemSectors(CardWriterContext& context, Sector& flowSector, Sector& profileSector,
                       Sector& videoSector) {
    const std::pair<const char*, Sector*> files[] = {
        {kSecFlow, &flowSector}, {kSecProfile, &profileSector}, {kSecVideo, &videoSector}};
    for (const auto& [name, sector] : files) {
        const std::string path = context.StartupDir + name;
        // A file shorter than a sector leaves the rest of it zero.
        sector->fill(0);
        const std::unique_ptr<ReadableFile> file = context.Files.OpenRead(path);
        if (!file) {
            context.Messages.Show(context.Settings.Messages.Warning3 + path);
            return false;
        }
        file->Read(sector->data(), sector->size());
    }
    return true;
}

bool ReadFirmwareInfo(CardWriterContext& context, Sector& settingsSector) {
    {
        IniReader reader;
        if (!reader.Open(context.StartupDir + "v.txt")) {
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
            std::uint32_t number = 0;
            for (char c : value) {
                if (c < '0' || c > '9') {
                    SetWord(settingsSector, target, number);
                    return false;
                }
                number = number * 10U + static_cast<std::uint32_t>(c - '0');
            }
            SetWord(settingsSector, target, number);
        }
    }
    const std::pair<const char*, std::size_t> images[] = {{"m.bin", kMAreaLengthWord},
                                                          {"c.bin", kCAreaLengthWord}};
    for (const auto& [name, lengthWord] : images) {
        const std::string path = context.StartupDir + name;
        const std::optional<std::uint64_t> length = context.Files.FileLength(path);
        if (!length) {
            context.Messages.Show(context.Settings.Messages.Warning3 + path);
            return false;
        }
        SetWord(settingsSector, lengthWord, SectorsFor(*length));
    }
    return true;
}

bool ReadFirmwareImages(CardWriterContext& context, std::uint32_t mSectors, std::uint32_t cSectors,
                        ImageSink& sink) {
    const std::pair<const char*, std::uint32_t> images[] = {{"m.bin", mSectors},
                                                            {"c.bin", cSectors}};
    bool all = true;
    for (const auto& [name, sectors] : images) {
        const std::string path = context.StartupDir + name;
        std::unique_ptr<ReadableFile> file;
        if (all) {
            file = context.Files.OpenRead(path);
            if (!file) {
                context.Messages.Show(context.Settings.Messages.Warning3 + path);
                all = false;
            }
        }
        // Past the end of the file, and in an area whose file did not open, the area is zero.
        sink.PutArea(file.get(), static_cast<std::uint64_t>(sectors) * kSectorSize);
    }
    return all;
}

bool WriteCardImage(CardWriterContext& context, const std::string& path, bool ForCard) {
    context.CloseNotRequested = true;
    context.Host.StoreCurrentPage(context.Table);
    const MessageTexts& texts = context.Settings.Messages;

    // The system files are read before the output is touched: a missing one must not cost the
    // user the file that lies at path now.
    Sector flow{};
    Sector profile{};
    Sector video{};
    if (!ReadSystemSectors(context, flow, profile, video)) {
        return false;
    }
    // A card image goes in place, as the recorder expects it; a profile file is written beside
    // the old one and replaces it only when complete.
    const std::string target = ForCard ? path : TemporaryBeside(path);
    std::unique_ptr<WritableFile> file =
        context.Files.IsDirectory(path) ? nullptr : context.Files.Create(target);
    if (!file) {
        context.Messages.Show(texts.Warning2 + path);
        return false;
    }
    ImageDigest written;
    try {
        ImageSink sink(*file);
        sink.Put(profile);
        WriteProfileSectors(context, sink);
        sink.Put(flow);
        const ClockFields clock = context.Host.Clock();
        const WriterControls controls = context.Host.ExchangeControls();
        Sector settings = BuildSettingsSector(clock, controls);
        WriteSettingsAndFirmware(context, controls, settings, sink);
        sink.Put(video);
        if (ForCard) {
            const Sector zero{};
            for (std::size_t i = 0; i < kCardTrailingZeroSectors; ++i) {
                sink.Put(zero);
            }
        }
        file->SyncAndClose();
        file.reset();
        if (!ForCard) {
            context.Files.Replace(target, path);
        }
        written = sink.Digest();
    } catch (...) {
        file.reset();
        if (!ForCard) {
            context.Files.Remove(target);
        }
        throw;
    }

    // The read-back digests the file as it comes from the device and compares it with what
    // was sent.
    const std::unique_ptr<ReadableFile> back = context.Files.OpenReadBack(path);
    if (!back || !(DigestOf(*back) == written)) {
        context.Messages.Show(texts.Warning2 + path);
        return false;
    }
    context.Host.WriteSucceeded();
    if (ForCard && context.CloseNotRequested) {
        context.Messages.Show(texts.Warning4);
    }
    context.Files.LeaveToSystemRoot();
    return true;
}

}  // namespace ostra
