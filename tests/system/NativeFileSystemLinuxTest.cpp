#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BytePattern.h"
#include "support/TempDir.h"
#include "system/Appending.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"

namespace ostra {
namespace {

using test::Add;
using test::ExpectAddingRefused;
using test::Pattern;
using test::Text;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A replacement's content has no name until it is complete where the file system allows, so
// that a process that dies leaves nothing; elsewhere it has a temporary name of ours. Either
// way, what earlier saves of the same file left behind goes with the next save, unless another
// writer still holds it.
TEST(NativeFileSystem, ReplacementLeavesNothingBehind) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed content" : "named temporary");
        test::TempDir dir;
        NativeFileSystem files(unnamed);
        const std::string target = dir.File("set.bin");
        test::WriteBytes(target, Pattern(100, 1));
        for (const char* name : {"set.bin.123.tmp", "set.bin.abc.tmp", "other.bin.1.tmp",
                                 "set.bin.456.tmp", "set.bin.tmp"}) {
            test::WriteText(dir.File(name), "left");
        }
        // Another writer's temporary, held.
        const int held = ::open(dir.File("set.bin.456.tmp").c_str(), O_WRONLY);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);

        auto writer = files.CreateReplacement(target);
        ASSERT_NE(writer, nullptr);
        const std::vector<std::string> others = {"other.bin.1.tmp", "set.bin", "set.bin.456.tmp",
                                                 "set.bin.abc.tmp", "set.bin.tmp"};
        auto during = Names(dir.Text());
        if (unnamed) {
            EXPECT_EQ(during, others);
        } else {
            ASSERT_EQ(during.size(), others.size() + 1);
        }
        const auto bytes = Pattern(5000, 2);
        writer->Write(bytes.data(), bytes.size());
        writer->Commit();
        writer.reset();
        EXPECT_EQ(Names(dir.Text()), others);
        EXPECT_EQ(test::ReadBytes(target), bytes);
        ::close(held);
    }
}

// A write the system stops halfway leaves the file as it was.
TEST(NativeFileSystem, AddingStoppedHalfwayLeavesTheFileAsItWas) {
    test::TempDir dir("Журнал-€-");
    NativeFileSystem files;
    const std::string path = dir.File("карты €.csv");
    {
        auto file = files.OpenAppend(path);
        Add(*file, "one\r\ntwo\r\n");
        file->Commit();
    }
    // The file size limit stops a write as a full disk does: part of it is stored first.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = 100;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto file = files.OpenAppend(path);
    bool refused = false;
    try {
        Add(*file, std::string(1000, 'y'));
    } catch (const IoError& error) {
        refused = error.Path() == path;
    }
    file.reset();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Text(path), "one\r\ntwo\r\n");
}

// FIFOs, with a reader or without, and devices are no files to add to either, and a FIFO's
// reader gets nothing.
TEST(NativeFileSystem, AddingRefusesFifosAndDevices) {
    test::TempDir dir;
    NativeFileSystem files;
    ASSERT_EQ(::mkfifo(dir.File("fifo.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.File("read-fifo.csv").c_str(), 0600), 0);
    // A FIFO with a reader opens for writing; one without refuses a non-blocking open.
    const int reader = ::open(dir.File("read-fifo.csv").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const std::string& path :
         {dir.File("fifo.csv"), dir.File("read-fifo.csv"), std::string("/dev/null")}) {
        ExpectAddingRefused(files, path, "it is not a file");
    }
    char nothing = 0;
    EXPECT_EQ(::read(reader, &nothing, 1), 0);
    ::close(reader);
}

}  // namespace
}  // namespace ostra
