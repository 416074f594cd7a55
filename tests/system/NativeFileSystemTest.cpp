// The system layer on every platform: the read-back returns exactly the file, however its length
// falls against the device's sectors, and non-ASCII folders work like any other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/TempDir.h"
#include "system/InputFile.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/NativePath.h"
#include "system/StartupFolder.h"

namespace ostra {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761U + seed) >> 13);
    }
    return bytes;
}

std::vector<std::uint8_t> ReadAllInChunks(ReadableFile& file, std::size_t chunk) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buffer(chunk);
    while (true) {
        const std::size_t got = file.Read(buffer.data(), buffer.size());
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
        if (got < chunk) {
            return bytes;
        }
    }
}

TEST(NativeFileSystem, ReadBackReturnsTheFileWhateverItsLength) {
    test::TempDir dir;
    NativeFileSystem files;
    const std::size_t lengths[] = {0,    1,    511,  512,  4095,           4096,
                                   4097, 6144, 7680, 9216, (1U << 20) + 3, 1U << 21};
    for (std::size_t length : lengths) {
        const std::string path = dir.File("back-" + std::to_string(length) + ".bin");
        const auto bytes = Pattern(length, static_cast<unsigned>(length));
        auto file = files.CreateInPlace(path);
        ASSERT_NE(file, nullptr) << path;
        file->Write(bytes.data(), bytes.size());
        file->Commit();
        for (std::size_t chunk : {std::size_t{1000}, std::size_t{4096}, std::size_t{1} << 20}) {
            auto back = files.OpenReadBack(path);
            ASSERT_NE(back, nullptr) << path;
            EXPECT_EQ(back->Length(), length);
            EXPECT_EQ(ReadAllInChunks(*back, chunk), bytes) << length << " in " << chunk;
        }
    }
}

TEST(NativeFileSystem, NonAsciiFoldersWorkLikeAnyOther) {
    test::TempDir dir("Профили-€-");
    NativeFileSystem files;
    const std::string path = dir.File("Набор €.bin");
    const auto first = Pattern(700, 1);
    const auto second = Pattern(6144, 2);
    for (const auto* content : {&first, &second}) {
        auto file = files.CreateReplacement(path);
        ASSERT_NE(file, nullptr);
        file->Write(content->data(), content->size());
        file->Commit();
        EXPECT_EQ(test::ReadBytes(path), *content);
    }
    // The replacement left nothing beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    auto input = InputFile::Open(path);
    ASSERT_TRUE(input.has_value());
    EXPECT_EQ(input->Length(), 6144U);
    input->Seek(6000);
    std::uint8_t tail[200] = {};
    EXPECT_EQ(input->Read(tail, sizeof tail), 144U);
    EXPECT_EQ(tail[0], second[6000]);
    EXPECT_TRUE(std::filesystem::is_regular_file(FsPath(path)));
    EXPECT_EQ(Utf8Path(FsPath(path)), path);

    auto card = files.CreateInPlace(dir.File("record.bin"));
    ASSERT_NE(card, nullptr);
    card->Write(first.data(), first.size());
    card->Commit();
    EXPECT_EQ(test::ReadBytes(dir.File("record.bin")), first);
    EXPECT_FALSE(InputFile::Open(dir.File("нет.bin")).has_value());
}

// One writer at a time: while a file is written and until its writer is gone (the read-back
// included), a second writer of it is refused and changes nothing; then it may write.
TEST(NativeFileSystem, SecondWriterOfAFileIsRefusedUntilTheFirstIsDone) {
    test::TempDir dir;
    NativeFileSystem files;
    using Create = std::unique_ptr<WritableFile> (NativeFileSystem::*)(const std::string&);
    const struct {
        const char* name;
        Create create;
    } kinds[] = {
        {"in place", &NativeFileSystem::CreateInPlace},
#ifndef _WIN32
        // Windows cannot rename a file that is held open, so a replacement there is not held.
        {"replacement", &NativeFileSystem::CreateReplacement},
#endif
    };
    const auto old = Pattern(3000, 7);
    const auto mine = Pattern(6144, 8);
    for (const auto& first : kinds) {
        for (const auto& second : kinds) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            const std::string path = dir.File("record.bin");
            test::WriteBytes(path, old);
            auto writer = (files.*first.create)(path);
            ASSERT_NE(writer, nullptr);
            EXPECT_THROW((files.*second.create)(path), FileBusy);
            writer->Write(mine.data(), mine.size());
            writer->Commit();
            // Committed, but the read-back is still to come.
            EXPECT_THROW((files.*second.create)(path), FileBusy);
            auto back = files.OpenReadBack(path);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(ReadAllInChunks(*back, 4096), mine);
            back.reset();
            writer.reset();
            auto next = (files.*second.create)(path);
            ASSERT_NE(next, nullptr);
            next->Commit();
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

void Add(WritableFile& file, const std::string& text) {
    file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A file added to is created when missing and added to at its end; what is added stays only
// once committed, and a write the system stops halfway leaves the file as it was.
TEST(NativeFileSystem, AddingToAFileKeepsWhatWasThereAndAllOrNothingOfTheNew) {
    test::TempDir dir("Журнал-€-");
    NativeFileSystem files;
    const std::string path = dir.File("карты €.csv");
    for (const char* row : {"one\r\n", "two\r\n"}) {
        auto file = files.OpenAppend(path);
        ASSERT_NE(file, nullptr);
        Add(*file, row);
        file->Commit();
    }
    EXPECT_EQ(Text(path), "one\r\ntwo\r\n");
    {
        auto file = files.OpenAppend(path);
        Add(*file, std::string(10000, 'x'));
        Add(*file, "half a row");
    }
    EXPECT_EQ(Text(path), "one\r\ntwo\r\n");
#ifndef _WIN32
    {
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
#endif
    auto file = files.OpenAppend(path);
    Add(*file, "three\r\n");
    file->Commit();
    EXPECT_EQ(Text(path), "one\r\ntwo\r\nthree\r\n");
}

// Only a regular file is added to: anything else at the path is refused, without waiting and
// untouched, with the path and why.
TEST(NativeFileSystem, AddingRefusesWhatIsNoFile) {
    test::TempDir dir;
    NativeFileSystem files;
    std::filesystem::create_directory(FsPath(dir.File("folder.csv")));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.File("fifo.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.File("read-fifo.csv").c_str(), 0600), 0);
    // A FIFO with a reader opens for writing; one without refuses a non-blocking open.
    const int reader = ::open(dir.File("read-fifo.csv").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
#endif
    const struct {
        std::string path;
        std::string reason;  // empty: the system's own
    } cases[] = {
        {dir.File("folder.csv"), "it is not a file"},
        {dir.File("missing") + dir.File("").back() + "cards.csv", ""},
#ifndef _WIN32
        {dir.File("fifo.csv"), "it is not a file"},
        {dir.File("read-fifo.csv"), "it is not a file"},
        {"/dev/null", "it is not a file"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            files.OpenAppend(c.path);
            ADD_FAILURE() << "opened";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), c.path);
            if (c.reason.empty()) {
                EXPECT_FALSE(error.Reason().empty());
            } else {
                EXPECT_EQ(error.Reason(), c.reason);
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(FsPath(dir.File("folder.csv"))));
    EXPECT_FALSE(std::filesystem::exists(FsPath(dir.File("missing"))));
#ifndef _WIN32
    char nothing = 0;
    EXPECT_EQ(::read(reader, &nothing, 1), 0);
    ::close(reader);
#endif
}

// An adder holds its file against other writers, and waits the moment another adder takes to
// add its row; a writer that keeps the file is not waited for long.
TEST(NativeFileSystem, AnAdderWaitsForAnotherAdderOnly) {
    test::TempDir dir;
    NativeFileSystem files;
    const std::string path = dir.File("cards.csv");
    auto first = files.OpenAppend(path);
    Add(*first, "first\r\n");
    EXPECT_THROW(files.CreateInPlace(path), FileBusy);
    std::thread done([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        first->Commit();
        first.reset();
    });
    auto second = files.OpenAppend(path);
    done.join();
    ASSERT_NE(second, nullptr);
    Add(*second, "second\r\n");
    second->Commit();
    second.reset();
    EXPECT_EQ(Text(path), "first\r\nsecond\r\n");

    auto card = files.CreateInPlace(path);
    ASSERT_NE(card, nullptr);
    EXPECT_THROW(files.OpenAppend(path), FileBusy);
}

// Where the start-up files come from: the argument; else the working directory when it holds
// any of them; else the per-user folder, created on first use.
TEST(StartupFolder, ArgumentThenWorkingDirectoryThenPerUserFolder) {
    test::TempDir empty;
    test::TempDir recorder;
    test::TempDir home("Пользователь-");
    const std::string perUser = home.File("share/OstraManager");
    const std::string sep = Utf8Path(FsPath("x") / "").substr(1);
    for (const char* name : {"config.ini", "SecFlow.bin", "def.bin"}) {
        SCOPED_TRACE(name);
        test::WriteText(recorder.File(name), "x");
        EXPECT_EQ(ChooseStartupFolder(std::nullopt, recorder.Text(), perUser), recorder.File(""));
        std::filesystem::remove(FsPath(recorder.File(name)));
    }
    // Only the marker files count, and only as regular files.
    std::filesystem::create_directory(FsPath(recorder.File("def.bin")));
    for (const char* name : {"v.txt", "m.bin", "c.bin"}) {
        test::WriteText(recorder.File(name), "x");
    }
    EXPECT_EQ(ChooseStartupFolder(std::nullopt, recorder.Text(), ""), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(FsPath(perUser)));
    EXPECT_EQ(ChooseStartupFolder(std::nullopt, empty.Text(), perUser), perUser + sep);
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(perUser)));
    EXPECT_EQ(ChooseStartupFolder(std::string(empty.Text()), recorder.Text(), perUser),
              empty.File(""));
}

// A folder argument that cannot serve, or no per-user folder where one is needed, is refused
// with a sentence that names it; nothing is created.
TEST(StartupFolder, RefusedWithAReason) {
    test::TempDir dir;
    test::WriteText(dir.File("file"), "x");
    const struct {
        std::optional<std::string> argument;
        std::string perUser;
        std::string refusal;  // the start of it; empty: accepted
    } cases[] = {
        {dir.File("none"), dir.File("user"),
         "The folder for the recorder's files cannot be used: " + dir.File("none") +
             ": there is no such folder."},
        {dir.File("file"), dir.File("user"),
         "The folder for the recorder's files cannot be used: " + dir.File("file") +
             ": it is not a folder."},
        {std::nullopt, "", "There is no per-user folder for the recorder's files ("},
        {dir.Text(), "", ""},
        {std::nullopt, dir.File("user"), ""},
    };
    for (const auto& c : cases) {
        const StartupFolderChoice choice =
            ResolveStartupFolder(c.argument, dir.File("none"), c.perUser);
        EXPECT_EQ(choice.refusal.substr(0, c.refusal.size()), c.refusal) << choice.refusal;
        EXPECT_EQ(choice.folder.empty(), !c.refusal.empty());
        EXPECT_EQ(std::filesystem::exists(FsPath(dir.File("user"))),
                  c.refusal.empty() && !c.argument);
        std::filesystem::remove(FsPath(dir.File("user")));
    }
}

#ifndef _WIN32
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

// The per-user folder follows XDG_DATA_HOME, else HOME, only when the value is absolute, as the
// XDG rule says: a relative one would make the folder depend on where the program was started,
// and none at all (a service, a cron job) must not make it the root of the file system.
TEST(StartupFolder, PerUserFolderTakesOnlyAbsoluteValues) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back(
            {name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    auto set = [](const char* name, const char* value) {
        if (value == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, value, 1);
        }
    };
    const struct {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* folder;
    } cases[] = {
        {nullptr, "/home/user", "/home/user/.local/share/OstraManager"},
        {"", "/home/user", "/home/user/.local/share/OstraManager"},
        {"data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"./data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"~/data", "/home/user", "/home/user/.local/share/OstraManager"},
        {"/srv/data", "/home/user", "/srv/data/OstraManager"},
        {"/srv/data", nullptr, "/srv/data/OstraManager"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"data", "home/user", ""},
    };
    for (const auto& c : cases) {
        set("XDG_DATA_HOME", c.dataHome);
        set("HOME", c.home);
        EXPECT_EQ(PerUserFolder(), c.folder) << (c.dataHome != nullptr ? c.dataHome : "unset")
                                             << ", " << (c.home != nullptr ? c.home : "unset");
    }
    for (const Saved& s : saved) {
        set(s.name, s.value ? s.value->c_str() : nullptr);
    }
}
#endif

}  // namespace
}  // namespace ostra
