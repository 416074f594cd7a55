#include "system/ImageFileDevice.h"

#include <utility>

#include "system/ImageFileDeviceOs.h"
#include "system/IoError.h"

namespace ostra {

namespace {

// The rules every system shares; the file work is the system's own.
class ImageFileDevice : public BlockDevice {
  public:
    ImageFileDevice(std::string path, std::uint32_t sectorSize)
        : path_(std::move(path)), sectorSize_(sectorSize), file_(path_) {
        size_ = file_.Length();
        if (size_ % sectorSize_ != 0) {
            throw IoError(path_,
                          Say("system", "its length of %1 bytes is not whole sectors of %2 bytes")
                              .With(size_, sectorSize_));
        }
    }
    const std::string& Name() const override { return path_; }
    std::uint64_t SizeBytes() const override { return size_; }
    std::uint32_t SectorSize() const override { return sectorSize_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        CheckSectorRange(*this, offset, buffer.size());
        file_.ReadAt(offset, buffer);
    }
    void Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        CheckSectorRange(*this, offset, data.size());
        file_.WriteAt(offset, data);
    }
    void Flush() override { file_.Sync(); }

  private:
    std::string path_;
    std::uint32_t sectorSize_;
    native::ImageFile file_;
    std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenImageFileDevice(const std::string& path,
                                                 std::uint32_t sectorSize) {
    if (sectorSize == 0 || (sectorSize & (sectorSize - 1)) != 0) {
        throw IoError(path,
                      Say("system", "a sector of %1 bytes is not a power of two").With(sectorSize));
    }
    return std::make_unique<ImageFileDevice>(path, sectorSize);
}

}  // namespace ostra
