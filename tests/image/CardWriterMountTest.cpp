// The writer against real devices that fail: a card that fills up and a write-protected card.
// Both need root to mount a small tmpfs; elsewhere they are skipped with the reason.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/WriterFixture.h"

namespace ostra {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// A tmpfs of the given size mounted on a fresh folder, unmounted at the end.
class SmallCard {
  public:
    // A failed mount does not throw: it leaves mounted_ false and the cause in reason_, and the
    // test must ask Ready() before it uses the card.
    explicit SmallCard(const std::string& options) {
        if (geteuid() != 0) {
            reason_ = "mounting a test card needs root";
            return;
        }
        if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // Members outlive this body, so dir_ still names the folder while it is unmounted. MNT_DETACH
    // lets the unmount succeed even when something still holds the folder open.
    ~SmallCard() {
        for (const auto& path : extraMounts_) {
            ::umount2(path.c_str(), MNT_DETACH);
        }
        if (mounted_) {
            ::umount2(dir_.Path().c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folders a second time.
    SmallCard(const SmallCard&) = delete;
    SmallCard& operator=(const SmallCard&) = delete;
    bool Ready() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    // A read-only view of the card on another folder; empty when the system refuses it.
    std::string ReadOnlyView(const test::TempDir& at) {
        const char* target = at.Path().c_str();
        if (::mount(dir_.Path().c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
            return {};
        }
        // Noted before the remount, so the destructor also undoes a bind whose read-only step
        // fails.
        extraMounts_.push_back(at.Text());
        // Linux ignores MS_RDONLY on the call that makes a bind mount, so write protection needs
        // this second call.
        if (::mount(nullptr, target, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            return {};
        }
        return at.Text();
    }

  private:
    test::TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
    std::vector<std::string> extraMounts_;
};

class CardMountTest : public test::WriterTest {};

// A card is written in place, so running out of space may leave a partial file of up to 4096
// bytes. The error must reach the caller as an IoError, with no message shown and no success
// reported.
TEST_F(CardMountTest, FullCardEndsTheWriteWithTheSystemReason) {
    SmallCard card("size=4k");
    if (!card.Ready()) {
        GTEST_SKIP() << card.Reason();
    }
    const std::string path = card.File("record.bin");
    try {
        Write(path, true);
        FAIL() << "a write onto a full card reported no error";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Reason(), std::strerror(ENOSPC));
    }
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_EQ(host.succeeded, 0);
    EXPECT_EQ(files.leftToRoot, 0);
    EXPECT_LE(ReadBytes(path).size(), 4096U);
}

// The old file takes 4096 of the 8192 bytes, which leaves too little for the new one. The save
// goes through a temporary file, so the old content must survive the failure.
TEST_F(CardMountTest, FullFolderKeepsThePreviousProfileFile) {
    SmallCard card("size=8k");
    if (!card.Ready()) {
        GTEST_SKIP() << card.Reason();
    }
    const std::string path = card.File("mine.bin");
    const std::vector<std::uint8_t> previous(4096, 0x5A);
    WriteBytes(path, previous);
    try {
        Write(path, false);
        FAIL() << "a save into a full folder reported no error";
    } catch (const IoError& error) {
        // The user's path, never the temporary file's.
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Reason(), std::strerror(ENOSPC));
    }
    EXPECT_EQ(ReadBytes(path), previous);
    // One entry means that only mine.bin is left and the temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card.File("")), {}), 1);
}

// Root passes ordinary permission bits, so only a read-only mount makes creation fail here. Unlike
// a full card, this is no exception: Write returns false and one message is shown.
TEST_F(CardMountTest, WriteProtectedCardCannotBeCreated) {
    SmallCard card("size=64k");
    if (!card.Ready()) {
        GTEST_SKIP() << card.Reason();
    }
    const std::vector<std::uint8_t> previous(512, 0x11);
    // Written through the card's own folder, since the view takes no writes.
    WriteBytes(card.File("record.bin"), previous);
    test::TempDir viewDir;
    const std::string view = card.ReadOnlyView(viewDir);
    if (view.empty()) {
        GTEST_SKIP() << "cannot make a read-only bind mount here";
    }
    const std::string path = view + "/record.bin";
    for (bool forCard : {true, false}) {
        // Each pass must show exactly one message, so the one from the pass before has to go.
        notifier.shown.clear();
        EXPECT_FALSE(Write(path, forCard));
        EXPECT_EQ(notifier.shown, std::vector<std::string>{"Can not create file" + path});
        EXPECT_EQ(ReadBytes(path), previous);
    }
}

}  // namespace
}  // namespace ostra
