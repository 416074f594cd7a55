// What the writer does with each kind of thing that can lie at a path it is given: the output
// (a link, a device, a FIFO, a folder, a protected file) and every input (a FIFO, a device, a
// link loop). Nothing may block, nothing that is not a regular file may be replaced, and every
// message names the user's path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "config/TextOverrides.h"
#include "image/ProfileImageLoader.h"
#include "support/WriterFixture.h"
#include "system/InputFile.h"
#include "system/StartupFolder.h"

namespace ostra {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;
using test::WriterTest;
using test::WriteText;

void MakeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// How an existing profile file or card image comes out: replaced by the new image, or left.
enum class After { Image, Untouched };

struct OutputCase {
    const char* name;
    bool forCard;
    // Lays out what is at path (and beside it); returns the path the image should end up at.
    std::function<std::string(const test::TempDir&, const std::string& path)> make;
    After after;
};

TEST_F(WriterTest, OutputPathKinds) {
    const std::vector<std::uint8_t> old(700, 0x5A);
    const OutputCase cases[] = {
        {"symbolic link to a file", false,
         [&](const test::TempDir& d, const std::string& path) {
             WriteBytes(d.File("target.bin"), old);
             fs::create_symlink("target.bin", path);
             return d.File("target.bin");
         },
         After::Image},
        {"symbolic link to nothing yet", false,
         [&](const test::TempDir& d, const std::string& path) {
             fs::create_symlink(d.File("new.bin"), path);
             return d.File("new.bin");
         },
         After::Image},
        {"chain of two links", false,
         [&](const test::TempDir& d, const std::string& path) {
             WriteBytes(d.File("target.bin"), old);
             fs::create_symlink("target.bin", d.File("middle.bin"));
             fs::create_symlink("middle.bin", path);
             return d.File("target.bin");
         },
         After::Image},
        {"link loop", false,
         [&](const test::TempDir& d, const std::string& path) {
             fs::create_symlink(d.File("loop2.bin"), path);
             fs::create_symlink(path, d.File("loop2.bin"));
             return path;
         },
         After::Untouched},
        {"FIFO", false,
         [&](const test::TempDir&, const std::string& path) {
             MakeFifo(path);
             return path;
         },
         After::Untouched},
        {"FIFO on a card", true,
         [&](const test::TempDir&, const std::string& path) {
             MakeFifo(path);
             return path;
         },
         After::Untouched},
        {"link to a device", false,
         [&](const test::TempDir&, const std::string& path) {
             fs::create_symlink("/dev/null", path);
             return path;
         },
         After::Untouched},
        {"link to a device on a card", true,
         [&](const test::TempDir&, const std::string& path) {
             fs::create_symlink("/dev/null", path);
             return path;
         },
         After::Untouched},
        {"folder", false,
         [&](const test::TempDir&, const std::string& path) {
             fs::create_directory(path);
             return path;
         },
         After::Untouched},
        {"folder on a card", true,
         [&](const test::TempDir&, const std::string& path) {
             fs::create_directory(path);
             return path;
         },
         After::Untouched},
        {"link to a card image", true,
         [&](const test::TempDir& d, const std::string& path) {
             WriteBytes(d.File("target.bin"), old);
             fs::create_symlink("target.bin", path);
             return d.File("target.bin");
         },
         After::Image},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("out.bin");
        const std::string target = c.make(dir, path);
        const bool wasLink = fs::is_symlink(fs::symlink_status(path));
        const auto before = fs::symlink_status(target).type();
        notifier.shown.clear();
        const bool written = Write(path, c.forCard);
        if (c.after == After::Image) {
            EXPECT_TRUE(written);
            EXPECT_EQ(ReadBytes(target).size(), c.forCard ? 7680U : 6144U);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + path});
            EXPECT_EQ(fs::symlink_status(target).type(), before);
        }
        // A link stays a link, and nothing is left beside the file.
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), wasLink);
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
    // /dev/null itself, named directly, is no file to replace either.
    notifier.shown.clear();
    EXPECT_FALSE(Write("/dev/null", false));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(WriterTest, ReplacementKeepsPermissionBits) {
    for (const mode_t mode : {0600, 0640, 0664, 0444}) {
        SCOPED_TRACE(mode);
        const std::string path = out.File("mode.bin");
        fs::remove(path);
        WriteBytes(path, {1, 2, 3});
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const bool mayWrite = ::access(path.c_str(), W_OK) == 0;
        notifier.shown.clear();
        // A file the user may not open for writing stays (root may, as with any open).
        EXPECT_EQ(Write(path, false), mayWrite);
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(ReadBytes(path).size(), mayWrite ? 6144U : 3U);
        if (!mayWrite) {
            EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + path});
        }
    }
}

// Root is not stopped by a file's mode; an ordinary user is. The test lowers its effective user
// id to show the second case and keeps the owner and group of a file root replaces.
TEST_F(WriterTest, ProtectedFileAndOwnerAsAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing the user id and the owner of a file needs root";
    }
    const uid_t nobody = 65534;
    const std::string path = out.File("theirs.bin");
    WriteBytes(path, {1, 2, 3});
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Write(path, false));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, nobody);
    EXPECT_EQ(info.st_mode & 07777, 0640U);

    // The folder is open to everyone; the file is nobody's to write.
    ASSERT_EQ(::chmod(out.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(startup.Path().c_str(), 0755), 0);
    const std::string mine = out.File("roots.bin");
    WriteBytes(mine, {4, 5, 6});
    ASSERT_EQ(::chmod(mine.c_str(), 0644), 0);
    ASSERT_EQ(::seteuid(nobody), 0);
    notifier.shown.clear();
    const bool written = Write(mine, false);
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + mine});
    EXPECT_EQ(ReadBytes(mine), (std::vector<std::uint8_t>{4, 5, 6}));
}

// An output that is one of the image's own sources, by its name, a symbolic link or a hard
// link, is refused before anything is touched, and the source stays whole.
TEST_F(WriterTest, OutputThatIsASourceIsRefused) {
    WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
    WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(3000, 0x4D));
    WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(700, 0x43));
    host.controls.IncludeFirmware = true;
    enum class Way { Name, SymbolicLink, HardLink };
    for (const char* source : kImageSourceFiles) {
        for (const Way way : {Way::Name, Way::SymbolicLink, Way::HardLink}) {
            for (const bool forCard : {true, false}) {
                SCOPED_TRACE(std::string(source) + " way " + std::to_string(int(way)) +
                             (forCard ? " card" : " profile file"));
                const std::string original = startup.File(source);
                const auto before = ReadBytes(original);
                const std::string path = way == Way::Name ? original : out.File("record.bin");
                if (way == Way::SymbolicLink) {
                    fs::create_symlink(original, path);
                } else if (way == Way::HardLink) {
                    fs::create_hard_link(original, path);
                }
                notifier.shown.clear();
                EXPECT_FALSE(Write(path, forCard));
                EXPECT_EQ(notifier.shown, std::vector<std::string>{
                                              "Can not create file" + path + "\nit is " + source +
                                              ", one of the files the image is made from"});
                EXPECT_EQ(ReadBytes(original), before);
                fs::remove(out.File("record.bin"));
            }
        }
    }
    // def.bin is no source of the write: its profiles are in memory by then, and saving a set as
    // the new default set is what a user may mean.
    EXPECT_TRUE(Write(startup.File("def.bin"), false));
}

// Each input that is not a regular file counts as missing, and the write never waits on it.
TEST_F(WriterTest, InputsThatAreNotRegularFiles) {
    struct Case {
        const char* name;
        const char* file;
        bool fifo;  // a FIFO; otherwise a link to /dev/zero
        bool written;
        const char* message;  // the Warning3 file, or "" for none
    };
    const Case cases[] = {
        {"system file FIFO", "SecProfile.bin", true, false, "SecProfile.bin"},
        {"system file device", "SecVideo.bin", false, false, "SecVideo.bin"},
        {"m.bin FIFO", "m.bin", true, true, "m.bin"},
        {"m.bin device", "m.bin", false, true, "m.bin"},
        {"c.bin FIFO", "c.bin", true, true, "c.bin"},
        {"v.txt FIFO", "v.txt", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteText(startup.File("v.txt"), "a=1\r\nb=2\r\nc=3\r\n");
        WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(600, 1));
        WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(10, 2));
        const std::string input = startup.File(c.file);
        fs::remove(input);
        if (c.fifo) {
            MakeFifo(input);
        } else {
            fs::create_symlink("/dev/zero", input);
        }
        host.controls.IncludeFirmware = true;
        const std::string path = out.File("record.bin");
        WriteBytes(path, {9, 9, 9});
        notifier.shown.clear();
        EXPECT_EQ(Write(path, false), c.written);
        std::vector<std::string> expected;
        if (*c.message != '\0') {
            expected.push_back("Error load system file " + startup.File(c.message));
        }
        EXPECT_EQ(notifier.shown, expected);
        // Written without the firmware set, or not at all.
        EXPECT_EQ(ReadBytes(path).size(), c.written ? 6144U : 3U);
        fs::remove(input);
    }
}

TEST(InputFileTest, ReadersTreatNonRegularFilesAsMissing) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo");
    MakeFifo(fifo);
    fs::create_symlink("loop", dir.File("loop"));
    for (const std::string& path : {fifo, dir.File("loop"), std::string("/dev/zero"), dir.Text()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(InputFile::Open(path).has_value());
        ProfileTable table;
        test::RecordingNotifier quiet;
        ProfileLoadDetail detail;
        EXPECT_FALSE(LoadProfileImage(path, 0, 7, table, quiet, &detail));
        EXPECT_EQ(detail.loaded, 0U);
        // config.ini as a FIFO: the built-in texts and settings stay.
        NoTextTarget nowhere;
        InterfaceSettings settings;
        ApplyTextOverrides(path, true, nowhere, settings);
        EXPECT_EQ(settings.Messages.Warning2, "Can not create file");
    }
}

}  // namespace
}  // namespace ostra
