#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "system/IoError.h"
#include "system/NativeFileSystem.h"

namespace ostra::test {

// The real file system with one step made to fail on request, and the move to the system root
// recorded instead of done (tests keep their working directory).
class FaultyFileSystem : public NativeFileSystem {
  public:
    // Counted by each card's own thread when a run writes several at once; copied as a value.
    struct Count {
        std::atomic<int> n{0};
        Count() = default;
        Count(const Count& other) : n(other.n.load()) {}
        Count& operator=(const Count& other) {
            n = other.n.load();
            return *this;
        }
        int operator++() { return ++n; }
        operator int() const { return n.load(); }  // NOLINT: a count reads as its number
    };

    int failWriteNumber = 0;  // 1-based count of Write calls; 0: none fails
    bool failSync = false;
    bool failReadBackOpen = false;
    bool flipBitOnReadBack = false;
    int leftToRoot = 0;
    Count writes;
    std::function<void()> onWrite;  // runs before every write, as a slow card would take time
    int failReadNumber = 0;  // 1-based count of Read calls on files opened to read; 0: none fails
    Count reads;

    std::unique_ptr<WritableFile> CreateInPlace(const std::string& path) override {
        return Wrap(path, NativeFileSystem::CreateInPlace(path));
    }
    std::unique_ptr<WritableFile> CreateReplacement(const std::string& path) override {
        return Wrap(path, NativeFileSystem::CreateReplacement(path));
    }
    // A failing write to a file added to stores half its bytes first, as a disk that fills up
    // in the middle of a row does.
    std::unique_ptr<WritableFile> OpenAppend(const std::string& path) override {
        return std::make_unique<File>(*this, path, NativeFileSystem::OpenAppend(path), true);
    }
    std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
        auto inner = NativeFileSystem::OpenRead(path);
        if (!inner) {
            return nullptr;
        }
        return std::make_unique<FailingReader>(*this, path, std::move(inner));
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
    std::unique_ptr<WritableFile> Wrap(const std::string& path,
                                       std::unique_ptr<WritableFile> inner) {
        if (!inner) {
            return nullptr;
        }
        return std::make_unique<File>(*this, path, std::move(inner));
    }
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
        std::uint64_t Length() override { return inner_->Length(); }

      private:
        std::unique_ptr<ReadableFile> inner_;
        std::size_t offset_ = 0;
    };
    // Fails the read that failReadNumber names, as a card pulled out during a load would.
    class FailingReader : public ReadableFile {
      public:
        FailingReader(FaultyFileSystem& owner, std::string path,
                      std::unique_ptr<ReadableFile> inner)
            : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
        std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
            if (++owner_.reads == owner_.failReadNumber) {
                throw IoError(path_, "Input/output error");
            }
            return inner_->Read(buffer, size);
        }
        std::uint64_t Length() override { return inner_->Length(); }

      private:
        FaultyFileSystem& owner_;
        std::string path_;
        std::unique_ptr<ReadableFile> inner_;
    };
    class File : public WritableFile {
      public:
        File(FaultyFileSystem& owner, std::string path, std::unique_ptr<WritableFile> inner,
             bool halfBeforeFailing = false)
            : owner_(owner),
              path_(std::move(path)),
              inner_(std::move(inner)),
              halfBeforeFailing_(halfBeforeFailing) {}
        void Write(const std::uint8_t* data, std::size_t size) override {
            if (owner_.onWrite) {
                owner_.onWrite();
            }
            if (++owner_.writes == owner_.failWriteNumber) {
                if (halfBeforeFailing_) {
                    inner_->Write(data, size / 2);
                }
                throw IoError(path_, "No space left on device");
            }
            inner_->Write(data, size);
        }
        void Commit() override {
            if (owner_.failSync) {
                throw IoError(path_, "Input/output error");
            }
            inner_->Commit();
        }

      private:
        FaultyFileSystem& owner_;
        std::string path_;
        std::unique_ptr<WritableFile> inner_;
        bool halfBeforeFailing_;
    };
};

}  // namespace ostra::test
