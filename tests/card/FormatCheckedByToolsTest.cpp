// Formatted image files judged by tools that are not ours: blkid reads the partition table and
// each file system, fsck.fat and fsck.exfat check the volume. The images are sparse files, so
// cards of hundreds of GiB cost only what is written on them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "card/CardFormat.h"
#include "support/ByteSizes.h"
#include "support/DeviceInFront.h"
#include "support/TempDir.h"
#include "system/ImageFileDevice.h"

namespace ostra::test {

namespace {

// What one command left behind. A status of -1 stands for a command whose pipe could not be opened
// or that a signal ended, so a comparison with 0 fails for these as it does for an error code of
// the tool itself.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};

// The command goes through the shell, so callers put quotes around file paths themselves. The
// appended redirection binds to the last command of the line, which is enough for the single
// commands used here.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    // Closed only after the output has been read to its end: a tool with much to say would
    // otherwise block on a full pipe while this waits for it to exit.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Opening the stream creates the file, or empties an old one; growing it then adds a hole that
// reads as zeros, so the formatter starts from a blank card.
void MakeSparseFile(const std::string& path, std::uint64_t bytes) {
    const std::ofstream created(path);
    std::filesystem::resize_file(path, bytes);
}

// The partition alone, for the checkers, which take a file system from its first byte: every
// write to the card that falls inside the partition is made to this file as well.
class PartitionMirror : public DeviceInFront {
  public:
    // Both devices are held by reference and must outlive the mirror. The start is a byte offset
    // on the card, not a sector number.
    PartitionMirror(BlockDevice& card, BlockDevice& partition, std::uint64_t start)
        : DeviceInFront(card), partition_(partition), start_(start) {}
    // A write across an edge is cut to the part inside. With the partition at 4194304, 1024 bytes
    // written at 4193792 give from = 4194304 and to = 4194816, so the last 512 bytes go to offset
    // 0 of the partition file. The subtractions are unsigned and hold only once from < to is
    // known.
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        DeviceInFront::Write(offset, data);
        const std::uint64_t end = start_ + partition_.SizeBytes();
        const std::uint64_t from = std::max(offset, start_);
        const std::uint64_t to = std::min(offset + data.size(), end);
        if (from < to) {
            partition_.Write(from - start_, data.subspan(from - offset, to - from));
        }
    }
    void Flush() override {
        DeviceInFront::Flush();
        partition_.Flush();
    }

  private:
    BlockDevice& partition_;
    std::uint64_t start_;
};

struct ToolCase {
    const char* name;
    std::uint64_t bytes;
    std::uint32_t sectorSize;
    FileSystemChoice choice;
    const char* label;
    const char* type;     // blkid's TYPE
    const char* version;  // blkid's VERSION, for FAT
    // As blkid's VERSION above, null means the value is not checked; the cards with 4096-byte
    // sectors have it null, since partx would count their sectors differently.
    const char* partitionType;
};

// Lets a failing test print the case by its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ToolCase& c) {
    return out << c.name;
}

const ToolCase kCases[] = {
    {"Fat12_62MiB", 62 * kMiB, 512, FileSystemChoice::Auto, "rec 62", "vfat", "FAT12", "0x1"},
    {"Fat12HeldBack_64MiB", 64 * kMiB, 512, FileSystemChoice::Auto, "REC", "vfat", "FAT12", "0x1"},
    {"Fat16_1GiB", kGiB, 512, FileSystemChoice::Auto, "Recorder", "vfat", "FAT16", "0x6"},
    {"Fat32_4GiB", 4 * kGiB, 512, FileSystemChoice::Auto, "CARD4G", "vfat", "FAT32", "0xb"},
    {"Fat32_Sdhc32GB", 31'914'983'424, 512, FileSystemChoice::Auto, "REC", "vfat", "FAT32", "0xc"},
    {"Fat32Chosen_62MiB", 62 * kMiB, 512, FileSystemChoice::Fat32, "", "vfat", "FAT32", "0xb"},
    {"Fat32Chosen_200GiB", 200 * kGiB, 512, FileSystemChoice::Fat32, "BIG", "vfat", "FAT32", "0xc"},
    {"Fat32_4GiB_Sectors4096", 4 * kGiB, 4096, FileSystemChoice::Auto, "REC", "vfat", "FAT32",
     nullptr},
    {"Exfat_32GiBAndAMiB", 32 * kGiB + kMiB, 512, FileSystemChoice::Auto, "Запись 7", "exfat",
     nullptr, "0x7"},
    {"Exfat_200GiB", 200 * kGiB, 512, FileSystemChoice::Auto, "Recorder 01", "exfat", nullptr,
     "0x7"},
    {"ExfatChosen_1GiB", kGiB, 512, FileSystemChoice::Exfat, "", "exfat", nullptr, "0x7"},
    {"Exfat_64GiB_Sectors4096", 64 * kGiB, 4096, FileSystemChoice::Auto, "REC", "exfat", nullptr,
     nullptr},
};

class FormatCheckedByToolsTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(FormatCheckedByToolsTest, BlkidAndFsckAgree) {
    const ToolCase& c = GetParam();
    // A missing tool fails the test rather than skipping it, so a machine without the checkers
    // cannot pass unnoticed.
    for (const char* tool : {"blkid", "partx", "fsck.fat", "fsck.exfat"}) {
        ASSERT_EQ(RunTool(std::string("command -v ") + tool).status, 0)
            << tool << " is missing: scripts/deps.sh installs util-linux, dosfstools, exfatprogs";
    }
    TempDir dir;
    const std::string image = dir.File("card.img");
    const std::string part = dir.File("partition.img");
    MakeSparseFile(image, c.bytes);

    FormatOptions options;
    options.fileSystem = c.choice;
    options.label = c.label;
    // One serial is looked for twice below: as the disk identifier in the partition table,
    // 5ec0a7d1, and as the volume's, 5EC0-A7D1.
    options.serial = 0x5EC0A7D1;
    options.stamp = {2024, 2, 29, 23, 59, 58};
    const auto card = OpenImageFileDevice(image, c.sectorSize);
    // Planned ahead of the formatting because the partition file needs its size before the mirror
    // can take writes. FormatCard gets the same options, and the checks below compare the card
    // with this plan.
    const FormatPlan plan = PlanCardFormat(*card, options);
    const std::uint64_t start = std::uint64_t{plan.partitionStart} * c.sectorSize;
    // Widened before multiplying: the partition of a 200 GiB card has more bytes than 32 bits can
    // count.
    MakeSparseFile(part, std::uint64_t{plan.partitionSectors} * c.sectorSize);
    const auto partition = OpenImageFileDevice(part, c.sectorSize);
    PartitionMirror mirror(*card, *partition, start);
    FormatCard(mirror, options);

    const ToolRun table = RunTool("blkid -p -o export '" + image + "'");
    EXPECT_NE(table.output.find("PTTYPE=dos\n"), std::string::npos) << table.output;
    EXPECT_NE(table.output.find("PTUUID=5ec0a7d1\n"), std::string::npos) << table.output;
    if (c.partitionType != nullptr) {
        // partx counts a file's sectors in 512 bytes, as the table does on these cards.
        const ToolRun entries = RunTool("partx -r -g -o NR,START,SECTORS,TYPE '" + image + "'");
        EXPECT_EQ(entries.output, "1 " + std::to_string(plan.partitionStart) + " " +
                                      std::to_string(plan.partitionSectors) + " " +
                                      c.partitionType + "\n");
    }

    // The offset makes blkid probe the file system where the partition begins, in bytes, instead
    // of the table at the start of the image.
    const ToolRun volume =
        RunTool("blkid -p -o export -O " + std::to_string(start) + " '" + image + "'");
    EXPECT_NE(volume.output.find(std::string("TYPE=") + c.type + "\n"), std::string::npos)
        << volume.output;
    EXPECT_NE(volume.output.find("UUID=5EC0-A7D1\n"), std::string::npos) << volume.output;
    // FAT labels are expected in capitals, so "Recorder" must come back as "RECORDER", while exFAT
    // keeps the case and the Cyrillic letters as given. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    std::string label = c.label;
    if (plan.kind != FileSystemKind::Exfat) {
        for (char& ch : label) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    // Asked for alone, the label can be compared whole; an empty one must print nothing, not even
    // a line end.
    const ToolRun shown =
        RunTool("blkid -p -o value -s LABEL -O " + std::to_string(start) + " '" + image + "'");
    EXPECT_EQ(shown.output, label.empty() ? "" : label + "\n");
    if (c.version != nullptr) {
        EXPECT_NE(volume.output.find(std::string("VERSION=") + c.version + "\n"), std::string::npos)
            << volume.output;
    }

    // With -n the checkers only report and repair nothing. The output is searched as well as the
    // status, so a message that two copies differ fails the test even if the tool exits with 0.
    const ToolRun check = RunTool(
        std::string(plan.kind == FileSystemKind::Exfat ? "fsck.exfat -n '" : "fsck.fat -n -v '") +
        part + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("differ"), std::string::npos) << check.output;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cards, FormatCheckedByToolsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace ostra::test
