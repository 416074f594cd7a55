// The Win32 side of an image file device: a handle read and written at the offsets its
// OVERLAPPED structure names (a synchronous handle waits for each), in pieces a DWORD counts.
#include <windows.h>

#include <algorithm>

#include "system/ImageFileDeviceOs.h"
#include "system/IoError.h"
#include "system/NativePathWindows.h"

namespace ostra::native {

namespace {

constexpr std::size_t kPiece = 1u << 30;

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

ImageFile::ImageFile(const std::string& path) : path_(path) {
    HANDLE handle =
        CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw IoError(path_, SystemMessage(GetLastError()));
    }
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        (GetFileAttributesW(WidePath(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        throw IoError(path_, Say("system", "not a regular file"));
    }
    native_ = reinterpret_cast<std::intptr_t>(handle);
}

ImageFile::~ImageFile() {
    CloseHandle(reinterpret_cast<HANDLE>(native_));
}

std::uint64_t ImageFile::Length() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(native_), &size)) {
        throw IoError(path_, SystemMessage(GetLastError()));
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

void ImageFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        OVERLAPPED at = At(offset + done);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(buffer.size() - done, kPiece));
        if (!ReadFile(reinterpret_cast<HANDLE>(native_), buffer.data() + done, want, &got, &at)) {
            const DWORD error = GetLastError();
            if (error != ERROR_HANDLE_EOF) {
                throw IoError(path_, SystemMessage(error));
            }
        }
        if (got == 0) {
            throw IoError(path_, Say("system", "the file ends before byte %1").With(offset + done));
        }
        done += got;
    }
}

void ImageFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED at = At(offset + done);
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min(data.size() - done, kPiece));
        if (!WriteFile(reinterpret_cast<HANDLE>(native_), data.data() + done, want, &put, &at)) {
            throw IoError(path_, SystemMessage(GetLastError()));
        }
        if (put == 0) {
            throw IoError(path_, SystemMessage(ERROR_DISK_FULL));
        }
        done += put;
    }
}

void ImageFile::Sync() {
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(native_))) {
        throw IoError(path_, SystemMessage(GetLastError()));
    }
}

}  // namespace ostra::native
