// The writer over random start-up folders: every input randomly missing, a folder, a FIFO, a
// link loop, short or a large sparse file; the output randomly absent, a file, a link or a FIFO.
// Whatever the folder, the write ends quickly, and either a complete image that reads back right
// lies at the path, or the right message was shown and what was at the path is as it was.
// OSTRA_PROPERTY_SEED repeats a run; OSTRA_PROPERTY_SECONDS bounds it (default 15).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "image/ImageInspection.h"
#include "support/WriterFixture.h"

namespace ostra {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Count stays last so that its value, 7, is the number of real kinds. A draw below Count gives 0
// to 6 and never Count itself.
enum class Kind { Normal, Missing, Folder, Fifo, LinkLoop, Short, Sparse, Count };

// Indexes the list by the enum's value, so the names must stand in the order of Kind. A new kind
// needs its name at the same place, and Count has no name, so it must not be passed.
const char* KindName(Kind kind) {
    static const char* const names[] = {"normal",    "missing", "folder",      "FIFO",
                                        "link loop", "short",   "large sparse"};
    return names[static_cast<int>(kind)];
}

// The test's own model of which inputs the writer can use. A short or sparse file still counts as
// usable, because it opens and reads as a regular file; the other kinds are expected to lead to a
// refusal or to no firmware.
bool Usable(Kind kind) {
    return kind == Kind::Normal || kind == Kind::Short || kind == Kind::Sparse;
}

enum class OutKind { Absent, File, Link, Fifo, Count };

// Lays out one input file of the given kind; normal holds `normal`.
void MakeInput(const std::string& path, Kind kind, const std::vector<std::uint8_t>& normal,
               std::uint64_t sparseSize) {
    switch (kind) {
        case Kind::Normal:
            WriteBytes(path, normal);
            break;
        case Kind::Missing:
        case Kind::Count:
            break;
        case Kind::Folder:
            fs::create_directory(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::LinkLoop:
            // The link's target is its own file name, resolved in its own folder, so following it
            // comes back to itself and opening it fails.
            fs::create_symlink(fs::path(path).filename(), path);
            break;
        case Kind::Short:
            // Keeps the first third, rounded down: 1500 bytes become 500, and the 15 bytes of
            // v.txt become 5, which is "a=4" with its line end.
            WriteBytes(path,
                       {normal.begin(), normal.begin() + static_cast<long>(normal.size() / 3)});
            break;
        case Kind::Sparse:
            WriteBytes(path, normal);
            // Growing the file appends zero bytes after the normal content, so its start still
            // reads as in the normal kind.
            fs::resize_file(path, sparseSize);
            break;
    }
}

// The content an image area gets from a file of this kind: its bytes, zero-padded.
std::vector<std::uint8_t> Expected(const std::vector<std::uint8_t>& normal, Kind kind,
                                   std::size_t size) {
    // Only the short kind needs its own content. The extra bytes of a sparse file are zeros, the
    // same as the padding added below.
    std::vector<std::uint8_t> bytes =
        kind == Kind::Short
            ? std::vector<std::uint8_t>(normal.begin(),
                                        normal.begin() + static_cast<long>(normal.size() / 3))
            : normal;
    bytes.resize(size, 0);
    return bytes;
}

class WriterPropertyTest : public test::WriterTest {};

TEST_F(WriterPropertyTest, RandomStartupFolders) {
    const char* seedText = std::getenv("OSTRA_PROPERTY_SEED");
    const char* secondsText = std::getenv("OSTRA_PROPERTY_SECONDS");
    // The seed decides the draws and is put in each round's trace, so a failing folder can be made
    // again. How many rounds a run reaches still depends on the clock.
    const unsigned seed =
        seedText != nullptr ? static_cast<unsigned>(std::atoll(seedText)) : std::random_device{}();
    // Text that is no number gives 0 here. The loop then makes no round, and the last check of the
    // test fails.
    const double budget = secondsText != nullptr ? std::atof(secondsText) : 15.0;
    std::mt19937 random(seed);
    RecordProperty("seed", static_cast<int>(seed));
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // The order matters twice: index i ties a name to its seed and kind, and it is also the order
    // in which the writer is expected to report a bad file.
    const char* const systemNames[] = {"SecFlow.bin", "SecProfile.bin", "SecVideo.bin"};
    const std::uint8_t seeds[] = {0x20, 0x10, 0x30};
    int rounds = 0;
    // The cap of 2000 rounds ends the run early when the time budget is generous.
    for (; elapsed() < budget && rounds < 2000; ++rounds) {
        // Both folders are made anew in each round, so no file from one round can meet the next.
        test::TempDir folder;
        test::TempDir target;
        // Gives 0 to count - 1. Adding, removing or moving a draw changes every later one, so an
        // old seed would then lay out other folders.
        const auto pick = [&](int count) {
            return static_cast<int>(random() % static_cast<unsigned>(count));
        };
        Kind system[3];
        std::string trace = "seed " + std::to_string(seed) + " round " + std::to_string(rounds);
        for (int i = 0; i < 3; ++i) {
            system[i] = static_cast<Kind>(pick(static_cast<int>(Kind::Count)));
            // The sparse size is 2 to the power 36 bytes, 64 GiB. Only the start of a system file
            // goes into the image, so its size must not slow the write.
            MakeInput(folder.File(systemNames[i]), system[i], test::SystemFileBytes(seeds[i]),
                      std::uint64_t{1} << 36);
            trace += std::string(", ") + systemNames[i] + " " + KindName(system[i]);
        }
        // Three lines, a=4, b=5 and c=6, each ended by CR and LF.
        const std::vector<std::uint8_t> version{'a',  '=',  '4', '\r', '\n', 'b',  '=', '5',
                                                '\r', '\n', 'c', '=',  '6',  '\r', '\n'};
        const std::vector<std::uint8_t> mBytes(1500, 0x4D);
        const std::vector<std::uint8_t> cBytes(700, 0x43);
        const Kind v = static_cast<Kind>(pick(static_cast<int>(Kind::Count)));
        const Kind m = static_cast<Kind>(pick(static_cast<int>(Kind::Count)));
        const Kind c = static_cast<Kind>(pick(static_cast<int>(Kind::Count)));
        MakeInput(folder.File("v.txt"), v, version, std::uint64_t{1} << 36);
        // Firmware is copied whole, so its large files stay a few MiB.
        MakeInput(folder.File("m.bin"), m, mBytes, 3U << 20);
        MakeInput(folder.File("c.bin"), c, cBytes, 1U << 20);
        const bool firmwareAsked = pick(2) == 1;
        const bool forCard = pick(2) == 1;
        const auto out = static_cast<OutKind>(pick(static_cast<int>(OutKind::Count)));
        trace += std::string(", v.txt ") + KindName(v) + ", m.bin " + KindName(m) + ", c.bin " +
                 KindName(c) + ", firmware " + (firmwareAsked ? "asked" : "not asked") +
                 (forCard ? ", card" : ", profile file") + ", output kind " +
                 std::to_string(static_cast<int>(out));
        SCOPED_TRACE(trace);

        const std::string path = target.File("record.bin");
        const std::string real = target.File("real.bin");
        // A recognisable filling of 333 bytes, so that a refused write which changes, cuts or
        // empties the old file shows up in the comparison.
        const std::vector<std::uint8_t> previous(333, 0x77);
        switch (out) {
            case OutKind::Absent:
            case OutKind::Count:
                break;
            case OutKind::File:
                WriteBytes(path, previous);
                break;
            case OutKind::Link:
                WriteBytes(real, previous);
                // The target is relative to the link's own folder, so path leads to real.bin
                // beside it.
                fs::create_symlink("real.bin", path);
                break;
            case OutKind::Fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
                break;
        }

        // The notifier outlives the round, so the messages of the round before must go first.
        notifier.shown.clear();
        host.controls.IncludeFirmware = firmwareAsked;
        WriteRequest request = Request(path, forCard);
        request.startupDir = folder.File("");
        closeNotRequested = true;
        const auto began = std::chrono::steady_clock::now();
        const bool written = test::RunWrite(request, files, table, notifier, closeNotRequested);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                  10.0);

        // What the write should have said and done.
        std::vector<std::string> expected;
        int firstBad = -1;
        // Stops at the first bad file, because one message is expected even when several are bad.
        // With kinds Short, Missing and Fifo, firstBad is 1 and the message names SecProfile.bin.
        for (int i = 0; i < 3 && firstBad < 0; ++i) {
            if (!Usable(system[i])) {
                firstBad = i;
            }
        }
        const std::string& w3 = settings.Messages.Warning3;
        // Firmware goes in only when it is asked for and v, m and c are all usable. An unusable
        // v.txt leaves it out without a message.
        bool firmware = false;
        if (firstBad >= 0) {
            expected.push_back(w3 + folder.File(systemNames[firstBad]));
        } else {
            // v.txt: a short one ("a=4") still gives the set; a sparse one ends in a NUL line.
            if (firmwareAsked && Usable(v)) {
                // m.bin is judged before c.bin, so when both are bad only m.bin is named.
                if (!Usable(m)) {
                    expected.push_back(w3 + folder.File("m.bin"));
                } else if (!Usable(c)) {
                    expected.push_back(w3 + folder.File("c.bin"));
                } else {
                    firmware = true;
                }
            }
            // This message comes after a firmware one: a missing m.bin and a FIFO as output give
            // two. The FIFO message takes the place of the card message.
            if (out == OutKind::Fifo) {
                expected.push_back(settings.Messages.Warning2 + path);
            } else if (forCard) {
                expected.push_back(settings.Messages.Warning4);
            }
        }
        EXPECT_EQ(notifier.shown, expected);
        // Trouble with firmware files does not stop the write; the image is then expected without
        // firmware.
        const bool shouldWrite = firstBad < 0 && out != OutKind::Fifo;
        ASSERT_EQ(written, shouldWrite);

        const std::string image = out == OutKind::Link ? real : path;
        if (!shouldWrite) {
            if (out == OutKind::Fifo) {
                EXPECT_TRUE(fs::is_fifo(path));
            } else if (out == OutKind::Absent) {
                // symlink_status does not follow links, so even a dangling link left at the path
                // would be noticed.
                EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            } else {
                EXPECT_EQ(ReadBytes(image), previous);
            }
            continue;
        }
        // A link must still be a link afterwards, with the image written to its target, and a
        // plain path must not have become one.
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), out == OutKind::Link);
        const std::vector<std::uint8_t> bytes = ReadBytes(image);
        const ImageReport report = InspectImage(bytes);
        EXPECT_TRUE(report.AllGood());
        EXPECT_EQ(report.isCard, forCard);
        // Stops the test here if the settings are missing, since the lines below dereference them.
        ASSERT_TRUE(report.settings.has_value());
        EXPECT_EQ(report.settings->firmware, firmware);
        // The system sectors are each file's first 512 bytes, zero-padded.
        const std::size_t video =
            11 + (firmware ? report.settings->mSectors + report.settings->cSectors : 0);
        // Pairs a sector with the index of the file it holds. The video sector follows the
        // firmware, which starts at sector 11: with 3 sectors of m and 2 of c it is sector 16.
        const std::pair<std::size_t, int> sectors[] = {{9, 0}, {0, 1}, {video, 2}};
        for (const auto& [sector, i] : sectors) {
            const auto want = Expected(test::SystemFileBytes(seeds[i]), system[i], 700);
            EXPECT_TRUE(std::equal(want.begin(), want.begin() + 512,
                                   bytes.begin() + static_cast<long>(sector * 512)))
                << systemNames[i];
        }
        if (firmware) {
            // The length the image should record for m: 3145728 bytes when sparse, 500 when short,
            // otherwise 1500.
            const std::uint64_t mLength =
                m == Kind::Sparse ? 3U << 20
                                  : (m == Kind::Short ? mBytes.size() / 3 : mBytes.size());
            // Rounds up to whole sectors: 1500 bytes take 3, 500 take 1 and 3 MiB take 6144.
            EXPECT_EQ(report.settings->mSectors, (mLength + 511) / 512);
            // Every usable kind of m.bin starts with 0x4D, so this holds whichever was drawn.
            EXPECT_EQ(bytes[11 * 512], 0x4D);
        }
    }
    std::cout << "[ property ] " << rounds << " random folders, seed " << seed << "\n";
    // Without this, a run that made no round would pass having tested nothing.
    EXPECT_GT(rounds, 0);
}

}  // namespace
}  // namespace ostra
