// The real sync, failing: this test program puts its own fsync() in front of the C library's, so
// the native file system's call to it can be made to fail as a dying card's would (EIO). A write
// whose data may not have reached the card must not be reported as done, and a profile file
// that was being replaced must stay as it was. It also notes what each sync was of: a replaced
// file's new name lasts only once its folder is synced too.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/WriterFixture.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"

namespace {
int syncCalls = 0;
bool failSync = false;
// What was synced, in order: "file", or "folder " and the folder's inode number.
std::vector<std::string> synced;
}  // namespace

extern "C" int fsync(int fd) {
    ++syncCalls;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        synced.push_back(S_ISDIR(info.st_mode) ? "folder " + std::to_string(info.st_ino) : "file");
    }
    if (failSync) {
        errno = EIO;
        return -1;
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace ostra::test {
namespace {

class SyncFaultTest : public WriterTest {
  protected:
    bool WriteNatively(const std::string& path, bool forCard) {
        return Write(path, forCard, notifier, &native);
    }
    NativeFileSystem native;
};

TEST_F(SyncFaultTest, FailedSyncEndsTheWriteWithTheSystemsReason) {
    const std::vector<std::uint8_t> previous(6144, 0x5A);
    for (const bool forCard : {false, true}) {
        SCOPED_TRACE(forCard ? "card" : "profile file");
        const std::string path = out.File(forCard ? "record.bin" : "set.bin");
        WriteBytes(path, previous);
        // Written with a working sync, the file is synced before it is read back; a profile
        // file's folder after it, once the new file has the name.
        syncCalls = 0;
        synced.clear();
        ASSERT_TRUE(WriteNatively(path, forCard));
        EXPECT_GE(syncCalls, 1);
        ASSERT_FALSE(synced.empty());
        EXPECT_EQ(synced.front(), "file");
        struct stat folder {};
        ASSERT_EQ(::stat(out.Text().c_str(), &folder), 0);
        EXPECT_EQ(synced.back(), forCard ? "file" : "folder " + std::to_string(folder.st_ino));

        WriteBytes(path, previous);
        failSync = true;
        try {
            WriteNatively(path, forCard);
            ADD_FAILURE() << "a failed sync was reported as a finished write";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Reason(), std::strerror(EIO));
        }
        failSync = false;
        if (!forCard) {
            // The old profile file stays, and nothing is left beside it.
            EXPECT_EQ(ReadBytes(path), previous);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace ostra::test
