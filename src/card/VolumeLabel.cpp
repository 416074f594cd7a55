#include "card/VolumeLabel.h"

#include <optional>
#include <string_view>
#include <vector>

#include "card/FormatPlan.h"

namespace ostra {

namespace {

// Besides letters and digits, what a FAT short name (a label is one) may hold.
constexpr std::string_view kFatMarks = " !#$%&'()-@^_`{}~";
// What no exFAT name may hold besides control characters.
constexpr std::u16string_view kExfatForbidden = u"\"*/:<>?\\|";

std::string Quoted(const std::string& label) {
    return "\"" + label + "\"";
}

bool FatNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kFatMarks.find(c) != kFatMarks.npos;
}

// The code points of strict UTF-8 (no overlong forms, no surrogates); nothing when it is not.
std::optional<std::vector<char32_t>> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80   ? 1
                           : lead < 0xC2 ? 0
                           : lead < 0xE0 ? 2
                           : lead < 0xF0 ? 3
                           : lead < 0xF5 ? 4
                                         : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = point << 6 | (next & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

}  // namespace

std::string FatVolumeLabel(const std::string& utf8) {
    std::string label = utf8;
    while (!label.empty() && label.back() == ' ') {
        label.pop_back();  // the padding a label is stored with anyway
    }
    if (label.empty()) {
        return {};
    }
    for (char& c : label) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (!FatNameCharacter(c)) {
            throw FormatRefused(Say("card",
                                    "The label %1 cannot be used on FAT: a FAT label holds only "
                                    "the letters A to Z, digits, spaces and %2.")
                                    .With(Quoted(utf8), std::string(kFatMarks.substr(1))));
        }
    }
    if (label.front() == ' ') {
        throw FormatRefused(
            Say("card",
                "The label %1 cannot be used on FAT: a FAT label may not begin with a "
                "space.")
                .With(Quoted(utf8)));
    }
    if (label.size() > kVolumeLabelLength) {
        throw FormatRefused(
            Say("card",
                "The label %1 is too long for FAT: a FAT label holds %2 characters at most.")
                .With(Quoted(utf8), kVolumeLabelLength));
    }
    label.resize(kVolumeLabelLength, ' ');
    return label;
}

std::u16string ExfatVolumeLabel(const std::string& utf8) {
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(utf8);
    if (!points) {
        throw FormatRefused(Say("card", "The label %1 is not UTF-8 text.").With(Quoted(utf8)));
    }
    std::u16string label;
    for (const char32_t point : *points) {
        if (point < 0x20 || (point < 0x80 && kExfatForbidden.find(static_cast<char16_t>(point)) !=
                                                 kExfatForbidden.npos)) {
            throw FormatRefused(Say("card",
                                    "The label %1 cannot be used on exFAT: an exFAT label may not "
                                    "hold control characters or any of \" * / : < > ? \\ |.")
                                    .With(Quoted(utf8)));
        }
        if (point < 0x10000) {
            label += static_cast<char16_t>(point);
        } else {
            label += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            label += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    if (label.size() > kVolumeLabelLength) {
        throw FormatRefused(Say("card",
                                "The label %1 is too long for exFAT: an exFAT label holds %2 "
                                "characters at most (a character beyond U+FFFF counts as two).")
                                .With(Quoted(utf8), kVolumeLabelLength));
    }
    return label;
}

}  // namespace ostra
