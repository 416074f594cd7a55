#pragma once

// The profile record's words as the page edits them and the recorder reads them, described
// once: the choices of the words set by buttons (their position in the editing form, their
// value in the device form, their label) and the ranges of the words set by sliders. The
// conversions, the validator, the page and the command line's description read them here.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "profile/ProfileRecord.h"

namespace ostra {

// One button of a word chosen by buttons: in the editing form the word holds the button's
// position among the choices; in the device form, device.
struct FieldChoice {
    std::int32_t device;
    const char* label;
};

inline constexpr std::array<FieldChoice, 6> kFrameSizeChoices = {{{3, "704x288"},
                                                                  {2, "352x288"},
                                                                  {1, "176x144"},
                                                                  {7, "704x240"},
                                                                  {6, "352x240"},
                                                                  {5, "176x120"}}};
inline constexpr std::size_t kPalFrameSizes = 3;  // the first three are PAL, the rest NTSC
inline constexpr std::array<FieldChoice, 2> kColorChoices = {{{0, "off"}, {2, "on"}}};
// The device form holds the frame rate itself.
inline constexpr std::array<FieldChoice, 5> kFpsChoices = {
    {{25, "25"}, {12, "12"}, {6, "6"}, {3, "3"}, {1, "1"}}};
// The device form holds the rate in Hz.
inline constexpr std::array<FieldChoice, 2> kSampleRateChoices = {
    {{8000, "8 kHz"}, {16000, "16 kHz"}}};
// Both forms hold the position.
inline constexpr std::array<FieldChoice, 2> kRecordTypeChoices = {{{0, "Circular"}, {1, "Linear"}}};
// The compression buttons stand for two words together (see CompressionChoice).
inline constexpr std::array<const char*, 3> kCompressionLabels = {"Quality", "High", "Low"};

// A word that the conversions map between its editing and device forms through its choices.
struct ConvertedField {
    word::Index word;
    std::span<const FieldChoice> choices;
    // The message for a value outside the choices begins so; " in function ConvertToSave" (or
    // ConvertFromLoad) ends it.
    const char* error;
};

inline constexpr std::array<ConvertedField, 4> kConvertedFields = {{
    {word::FrameSize, kFrameSizeChoices, "Error in screen size"},
    {word::Color, kColorChoices, "Type of color error"},
    {word::Fps, kFpsChoices, "Type of fps error"},
    {word::SampleRate, kSampleRateChoices, "Type of sound error"},
}};

// The two words every written profile holds, whatever it held before.
inline constexpr std::int32_t kFixedAValue = 16;
inline constexpr std::int32_t kFixedBValue = 2;

// The positions of a slider, in the units the page shows beside it.
struct SliderRange {
    int min = 0;
    int max = 0;
};
// The VAS start and stop times.
inline constexpr SliderRange kVasTimeRange{10, 1000};
// The VAS levels, in percent (see LevelPercent).
inline constexpr SliderRange kLevelPercentRange{0, 100};
// The motion sensitivity, as its word.
inline constexpr SliderRange kSensitivityRange{2, 128};

// How the text form of a profile set gives a word.
enum class FieldForm : std::uint8_t {
    Number,       // the word as it is
    Flag,         // 0 and 1 as false and true
    Label,        // a choice by its label
    Value,        // a choice by its device value (frames per second, Hz)
    Compression,  // with CompressionGroup: a compression button by its label
};

// A member of a profile in the text form of a profile set.
struct ProfileField {
    const char* name;
    word::Index word;
    FieldForm form;
    std::span<const FieldChoice> choices = {};
    // A word set by a slider: the slider's positions (an empty range for other words).
    SliderRange range = {};
};

// Every word of the record, CompressionGroup within compression, in the order the text form
// writes them.
inline constexpr std::array<ProfileField, word::Count - 1> kProfileFields = {{
    {"profileNumber", word::ProfileNumber, FieldForm::Number},
    {"frameSize", word::FrameSize, FieldForm::Label, kFrameSizeChoices},
    {"compression", word::Compression, FieldForm::Compression},
    {"fps", word::Fps, FieldForm::Value, kFpsChoices},
    {"colour", word::Color, FieldForm::Flag},
    {"fixedA", word::FixedA, FieldForm::Number},
    {"fixedB", word::FixedB, FieldForm::Number},
    {"sound", word::Sound, FieldForm::Flag},
    {"vas", word::Vas, FieldForm::Flag},
    {"sampleRateHz", word::SampleRate, FieldForm::Value, kSampleRateChoices},
    {"vasOnLevel", word::VasOnLevel, FieldForm::Number, {}, kLevelPercentRange},
    {"vasOnTime", word::VasOnTime, FieldForm::Number, {}, kVasTimeRange},
    {"vasOffLevel", word::VasOffLevel, FieldForm::Number, {}, kLevelPercentRange},
    {"vasOffTime", word::VasOffTime, FieldForm::Number, {}, kVasTimeRange},
    {"recordType", word::RecordType, FieldForm::Label, kRecordTypeChoices},
    {"motion", word::Motion, FieldForm::Flag},
    {"sensitivity", word::Sensitivity, FieldForm::Number, {}, kSensitivityRange},
    {"writeTime", word::WriteTime, FieldForm::Number},
    {"modeType", word::ModeType, FieldForm::Number},
    {"vccControl", word::VccControl, FieldForm::Number},
    {"illumCfg", word::IllumCfg, FieldForm::Number},
    {"sleepCfg", word::SleepCfg, FieldForm::Number},
    {"endMark", word::EndMark, FieldForm::Number},
}};

// A frame size as its standard and size say it: "PAL 704x288".
inline std::string FrameSizeName(std::size_t position) {
    return std::string(position < kPalFrameSizes ? "PAL " : "NTSC ") +
           kFrameSizeChoices[position].label;
}

// The row of the table for a word (CompressionGroup: compression's).
constexpr const ProfileField& FieldOf(word::Index w) {
    for (const ProfileField& f : kProfileFields) {
        if (f.word == (w == word::CompressionGroup ? word::Compression : w)) {
            return f;
        }
    }
    return kProfileFields[0];
}

// The last slot of the table; slots run from 0.
inline constexpr unsigned kLastProfileSlot = kProfileCount - 1;

}  // namespace ostra
