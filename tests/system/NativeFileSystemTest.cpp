// The system layer on every platform: the read-back returns exactly the file, however its length
// falls against the device's sectors, and non-ASCII folders work like any other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/BytePattern.h"
#include "support/TempDir.h"
#include "support/ThisSystem.h"
#include "system/Appending.h"
#include "system/InputFile.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/NativePath.h"
#include "system/StartupFolder.h"

namespace ostra {
namespace {

using test::Add;
using test::ExpectAddingRefused;
using test::Pattern;
using test::Text;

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
    struct Kind {
        const char* name;
        Create create;
    };
    std::vector<Kind> kinds = {{"in place", &NativeFileSystem::CreateInPlace}};
    if (test::kReplacementClaimed) {
        kinds.push_back({"replacement", &NativeFileSystem::CreateReplacement});
    }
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

// A file added to is created when missing and added to at its end; what is added stays only
// once committed.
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
    const struct {
        std::string path;
        std::string reason;  // empty: the system's own
    } cases[] = {
        {dir.File("folder.csv"), "it is not a file"},
        {dir.File("missing") + dir.File("").back() + "cards.csv", ""},
    };
    for (const auto& c : cases) {
        ExpectAddingRefused(files, c.path, c.reason);
    }
    EXPECT_TRUE(std::filesystem::is_empty(FsPath(dir.File("folder.csv"))));
    EXPECT_FALSE(std::filesystem::exists(FsPath(dir.File("missing"))));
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
        const std::string refusal = choice.refusal.English();
        EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal) << refusal;
        EXPECT_EQ(choice.refusal.IsTranslated(), !c.refusal.empty()) << "the window translates it";
        EXPECT_EQ(choice.folder.empty(), !c.refusal.empty());
        EXPECT_EQ(std::filesystem::exists(FsPath(dir.File("user"))),
                  c.refusal.empty() && !c.argument);
        std::filesystem::remove(FsPath(dir.File("user")));
    }
}

// The message names the files that make a folder the recorder's, as the help lists them.
TEST(StartupFolder, NoPerUserFolderNamesTheMarkerFiles) {
    const std::string said = NoPerUserFolderMessage().English();
    const std::string end =
        ". Name the folder that holds them, or start from that folder (one "
        "that holds " +
        StartupMarkerList().English() + ").";
    EXPECT_TRUE(said.ends_with(end)) << said;
}

}  // namespace
}  // namespace ostra
