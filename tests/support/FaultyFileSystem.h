#pragma once

#include <set>
#include <string>

#include "common/IoError.h"
#include "platform/NativeFileSystem.h"

namespace ostra::test {

// The real file system with one step made to fail on request, and the move to the system root
// recorded instead of done (tests keep their working directory).
class FaultyFileSystem : public NativeFileSystem {
  public:
    int failWriteNumber = 0;  // 1-based count of Write calls; 0: none fails
    bool failSync = false;
    bool failReadBackOpen = false;
    bool flipBitOnReadBack = false;
    std::set<std::string> vanishAfterLength;  // such files open for FileLength, then never again
    int leftToRoot = 0;
    int writes = 0;

    std::unique_ptr<WritableFile> Create(const std::string& path) override {
        auto inner = NativeFileSystem::Create(path);
        if (!inner) {
            return nullptr;
        }
        return std::make_unique<File>(*this, path, std::move(inner));
    }
    std::optional<std::uint64_t> FileLength(const std::string& path) override {
        auto length = NativeFileSystem::FileLength(path);
        if (length && vanishAfterLength.count(path) != 0) {
            vanished_.insert(path);
        }
        return length;
    }
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
        if (vanished_.count(path) != 0) {
            return nullptr;
        }
        return NativeFileSystem::OpenRead(path);
    }
    std::unique_ptr<ReadableFile> OpenReadBack(const std::string& path) override {
        if (failReadBackOpen) {
            return nullptr;
        }
        auto inner = NativeFileSystem::OpenReadBack(path);
        if (inner && flipBitOnReadBack) {
            return std::make_unique<FlippingReader>(std::move(inner));
        }
        return inner;
    }
    void LeaveToSystemRoot() override { ++leftToRoot; }

  private:
    // Flips one bit of the 4000th byte, as a card that lost it would.
    class FlippingReader : public ReadableFile {
      public:
        explicit FlippingReader(std::unique_ptr<ReadableFile> inner) : inner_(std::move(inner)) {}
        std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
            const std::size_t got = inner_->Read(buffer, size);
            if (offset_ <= 4000 && 4000 < offset_ + got) {
                buffer[4000 - offset_] ^= 0x10;
            }
            offset_ += got;
            return got;
        }

      private:
        std::unique_ptr<ReadableFile> inner_;
        std::size_t offset_ = 0;
    };
    class File : public WritableFile {
      public:
        File(FaultyFileSystem& owner, std::string path, std::unique_ptr<WritableFile> inner)
            : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
        void Write(const std::uint8_t* data, std::size_t size) override {
            if (++owner_.writes == owner_.failWriteNumber) {
                throw IoError(path_, "No space left on device");
            }
            inner_->Write(data, size);
        }
        void SyncAndClose() override {
            if (owner_.failSync) {
                throw IoError(path_, "Input/output error");
            }
            inner_->SyncAndClose();
        }

      private:
        FaultyFileSystem& owner_;
        std::string path_;
        std::unique_ptr<WritableFile> inner_;
    };
    std::set<std::string> vanished_;
};

}  // namespace ostra::test
