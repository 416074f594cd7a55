// Writing a card image with a 64 MiB m.bin, flush and verifying read-back included, against a
// plain copy of the same m.bin with the same flush and the same read-back, side by side in one
// run; and three cards
// of a run written at once against one alone, beside three plain copies at once against one,
// which is what the machine's disk and cores allow. The ratios are the numbers that mean
// something on a shared machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "card/CardRun.h"
#include "image/CardWriter.h"
#include "profile/BuiltInProfiles.h"
#include "system/NativeFileSystem.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kFirmwareBytes = 64u << 20;

// The start-up folder (system files and a 64 MiB firmware set) beside the benchmark binary.
const fs::path& Workspace() {
    static const fs::path dir = [] {
        fs::path d = fs::current_path() / "bench-workspace";
        fs::create_directories(d);
        auto put = [&d](const char* name, std::size_t size, char fill) {
            std::ofstream out(d / name, std::ios::binary | std::ios::trunc);
            std::vector<char> bytes(size, fill);
            for (std::size_t i = 0; i < size; i += 4096) {
                bytes[i] = static_cast<char>(i >> 12);
            }
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        put("SecProfile.bin", 512, 1);
        put("SecFlow.bin", 512, 2);
        put("SecVideo.bin", 512, 3);
        put("m.bin", kFirmwareBytes, 0x4D);
        put("c.bin", 4096, 0x43);
        std::ofstream(d / "v.txt", std::ios::binary) << "a=1\r\nb=2\r\nc=3\r\n";
        return d;
    }();
    return dir;
}

void BM_WriteCardImage(benchmark::State& state) {
    const fs::path& dir = Workspace();
    ostra::ProfileTable table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = ostra::MakeBuiltInProfile(i);
    }
    ostra::WriteRequest request;
    request.table = table;
    request.controls.IncludeFirmware = true;
    request.forCard = true;
    request.path = (dir / "record.bin").string();
    request.startupDir = (dir / "").string();
    ostra::NativeFileSystem files;
    const fs::path cwd = fs::current_path();
    for (auto _ : state) {
        if (!ostra::WriteCardImage(request, files).written) {
            state.SkipWithError("write failed");
        }
        fs::current_path(cwd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFirmwareBytes));
}

// Read m.bin, write it to a new file, fsync, close: the least any writer must do.
void PlainCopy(const std::string& in, const std::string& out, std::vector<char>& buffer) {
    const int src = ::open(in.c_str(), O_RDONLY);
    const ssize_t got = ::read(src, buffer.data(), buffer.size());
    ::close(src);
    const int dst = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t put = ::write(dst, buffer.data(), static_cast<std::size_t>(got));
    ::fsync(dst);
    ::close(dst);
    benchmark::DoNotOptimize(put);
}

// count copies at once, each on its own thread: what the machine itself gives to writers that
// share its disk and its cores.
void PlainCopies(benchmark::State& state, std::size_t count) {
    const fs::path& dir = Workspace();
    const std::string in = (dir / "m.bin").string();
    std::vector<std::vector<char>> buffers(count, std::vector<char>(kFirmwareBytes));
    for (auto _ : state) {
        std::vector<std::thread> copies;
        for (std::size_t i = 0; i < count; ++i) {
            copies.emplace_back([&, i] {
                PlainCopy(in, (dir / ("copy" + std::to_string(i) + ".bin")).string(), buffers[i]);
            });
        }
        for (std::thread& copy : copies) {
            copy.join();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * kFirmwareBytes));
}

void BM_PlainCopyWithFlush(benchmark::State& state) {
    PlainCopies(state, 1);
}

// The least a verified write must do: the copy with its flush, then the same bytes read back
// from the disk, the file's cached pages dropped first. The card image's write is held to this.
void BM_PlainCopyFlushReadBack(benchmark::State& state) {
    const fs::path& dir = Workspace();
    const std::string in = (dir / "m.bin").string();
    const std::string out = (dir / "copy0.bin").string();
    std::vector<char> buffer(kFirmwareBytes);
    for (auto _ : state) {
        PlainCopy(in, out, buffer);
        const int back = ::open(out.c_str(), O_RDONLY);
        ::posix_fadvise(back, 0, 0, POSIX_FADV_DONTNEED);
        const ssize_t got = ::read(back, buffer.data(), buffer.size());
        ::close(back);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFirmwareBytes));
}

void BM_ThreePlainCopiesAtOnce(benchmark::State& state) {
    PlainCopies(state, 3);
}

// A run of many cards: each card is written as WriteOneCard writes it (the eject left out, as a
// folder is no card), one card alone against three at once, each on its own thread.
ostra::CardJob RunJob() {
    const fs::path& dir = Workspace();
    ostra::CardJob job;
    for (std::size_t i = 0; i < job.request.table.size(); ++i) {
        job.request.table[i] = ostra::MakeBuiltInProfile(i);
    }
    job.request.controls.IncludeFirmware = true;
    job.request.startupDir = (dir / "").string();
    job.now = [] { return ostra::ClockFields{2026, 12, 17, 10, 0, 0}; };
    job.eject = [](const std::string&) { return ostra::EjectOutcome::Done(); };
    return job;
}

void WriteCards(benchmark::State& state, std::size_t count) {
    const ostra::CardJob job = RunJob();
    std::vector<ostra::Drive> cards(count);
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path root = Workspace() / ("card" + std::to_string(i));
        fs::create_directories(root);
        cards[i].root = (root / "").string();
    }
    const fs::path cwd = fs::current_path();
    for (auto _ : state) {
        std::vector<std::thread> writers;
        std::vector<ostra::CardResult> results(count);
        for (std::size_t i = 0; i < count; ++i) {
            writers.emplace_back([&, i] {
                ostra::NativeFileSystem files;
                results[i] = ostra::WriteOneCard(job, cards[i], files).result;
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        for (const ostra::CardResult result : results) {
            if (result != ostra::CardResult::Written) {
                state.SkipWithError("a card was not written");
            }
        }
        fs::current_path(cwd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * kFirmwareBytes));
}

void BM_OneCardAlone(benchmark::State& state) {
    WriteCards(state, 1);
}

void BM_ThreeCardsAtOnce(benchmark::State& state) {
    WriteCards(state, 3);
}

BENCHMARK(BM_PlainCopyWithFlush)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlainCopyFlushReadBack)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WriteCardImage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ThreePlainCopiesAtOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OneCardAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ThreeCardsAtOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
