#pragma once

// The card image layout, the one place it is written down: the writer, the loader and the
// inspection all read it from here.
//
//   sector 0            SecProfile.bin's first 512 bytes (a system sector, copied as it stands)
//   sectors 1 to 8      the eight profile sectors, slot i in sector i + 1
//   sector 9            SecFlow.bin's first 512 bytes
//   sector 10           the settings sector: firmware table, clock, correction, synchronize flag
//   11 .. 10 + Nm       the m.bin area (with firmware only)
//   11 + Nm .. 10+Nm+Nc the c.bin area (with firmware only)
//   11 + Nm + Nc        SecVideo.bin's first 512 bytes
//   then, on a card     three zero sectors
//
// Every multi-byte number is a 32-bit little-endian word; word k of a sector is bytes 4k..4k+3.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/LittleEndian.h"

namespace ostra {

// The card image's name at the root of the card, where the recorder looks for it.
inline constexpr const char* kCardImageFile = "record.bin";

constexpr std::size_t kSectorSize = 512;
using Sector = std::array<std::uint8_t, kSectorSize>;

// Sector indices.
constexpr std::size_t kProfileSystemSector = 0;  // from SecProfile.bin
constexpr std::size_t kFirstProfileSector = 1;   // slot i lies in sector kFirstProfileSector + i
constexpr std::size_t kFlowSystemSector = 9;     // from SecFlow.bin
constexpr std::size_t kSettingsSectorIndex = 10;
constexpr std::size_t kFirstFirmwareSector = 11;  // where the m.bin area starts
// A card ends in three zero sectors after the last system sector; a profile file does not.
constexpr std::size_t kCardTrailingZeroSectors = 3;

// A profile sector: the record's 24 words (kRecordBytes), zeros, and the CRC.
// Byte 511 of every profile and settings sector holds the CRC-8 of bytes 0 to 510, so that the
// CRC of a whole sealed sector is 0.
constexpr std::size_t kCrcByte = kSectorSize - 1;

// The settings sector. Words 0 to 6 are the firmware table; without firmware word 0 is 1 and
// words 1 to 6 keep the 0xFF fill.
namespace settings {
constexpr std::size_t kVersionWord0 = 0;      // v.txt's first value, or kNoFirmwareMark
constexpr std::size_t kVersionWord1 = 1;      // v.txt's second value
constexpr std::size_t kMAreaOffsetWord = 2;   // sectors from the settings sector to the m.bin area
constexpr std::size_t kMAreaLengthWord = 3;   // Nm, m.bin's length in whole sectors
constexpr std::size_t kVersionWord2 = 4;      // v.txt's third value
constexpr std::size_t kCAreaOffsetWord = 5;   // sectors to the c.bin area: Nm + 1
constexpr std::size_t kCAreaLengthWord = 6;   // Nc
constexpr std::size_t kSynchronizeWord = 10;  // 1: the recorder sets its clock from the card
// Words that mean something; the rest of the sector is fill.
constexpr std::size_t kWordCount = 11;

constexpr std::uint8_t kFill = 0xFF;
constexpr std::uint32_t kNoFirmwareMark = 1;
// The m.bin area begins right after the settings sector.
constexpr std::uint32_t kMAreaOffset = kFirstFirmwareSector - kSettingsSectorIndex;

// The clock: 0, hour, minute, second; the date: 0, year modulo 100, month, day; the correction
// byte (two's complement seconds) and three zero bytes.
constexpr std::size_t kClockByte = 28;
constexpr std::size_t kHourByte = kClockByte + 1;
constexpr std::size_t kMinuteByte = kClockByte + 2;
constexpr std::size_t kSecondByte = kClockByte + 3;
constexpr std::size_t kDateByte = 32;
constexpr std::size_t kYearByte = kDateByte + 1;
constexpr std::size_t kMonthByte = kDateByte + 2;
constexpr std::size_t kDayByte = kDateByte + 3;
constexpr std::size_t kCorrectionByte = 36;
// The largest correction a writer writes, either way: a larger one is cut to it.
constexpr int kMaxCorrection = 59;
}  // namespace settings

// Word k of a sector.
inline std::uint32_t GetWord(const std::uint8_t* sector, std::size_t k) {
    return ReadLe32(sector + 4 * k);
}
inline void SetWord(Sector& sector, std::size_t k, std::uint32_t value) {
    WriteLe32(sector.data() + 4 * k, value);
}

// A file's length in whole sectors, the last one partly filled.
constexpr std::uint64_t SectorsFor(std::uint64_t bytes) {
    return bytes / kSectorSize + (bytes % kSectorSize != 0 ? 1 : 0);
}

}  // namespace ostra
