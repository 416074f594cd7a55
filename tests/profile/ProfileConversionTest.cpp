/*
 * Checks the eight built-in records, the byte order of a stored record, and the conversion of a
 * record between its editing form and its device form. Conversion works in place: a test fills a
 * record, runs ConvertToSave with some DeviceSettings, looks at the words, and may hand the same
 * record to ConvertFromLoad. Problems are reported to the notifier while the conversion goes on,
 * so the tests read its list of messages to tell whether a value was accepted. IsValidDeviceRecord
 * judges the device form, so records pass through ConvertToSave before they reach it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "profile/BuiltInProfiles.h"
#include "profile/ProfileConversion.h"
#include "profile/RecordBytes.h"
#include "support/Records.h"
#include "support/TempDir.h"

namespace ostra {
namespace {

using test::PageRecord;
using test::RecordingNotifier;

TEST(BuiltInProfiles, RowsAndSharedWords) {
    // One row for each slot: frame size, frame rate, colour and sound. The numbers are editing
    // choices and not device codes.
    const int rows[8][4] = {{0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1},
                            {0, 4, 1, 0}, {0, 4, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 1}};
    for (int slot = 0; slot < 8; ++slot) {
        const ProfileRecord r = MakeBuiltInProfile(static_cast<std::size_t>(slot));
        SCOPED_TRACE(slot);
        EXPECT_EQ(r[word::ProfileNumber], slot);
        EXPECT_EQ(r[word::FrameSize], rows[slot][0]);
        EXPECT_EQ(r[word::Fps], rows[slot][1]);
        EXPECT_EQ(r[word::Color], rows[slot][2]);
        EXPECT_EQ(r[word::Sound], rows[slot][3]);
        // The words that are the same in all eight slots, gathered so that one comparison covers
        // them. The expected list below follows this order.
        const std::vector<std::int32_t> shared = {r[word::Compression], r[word::CompressionGroup],
                                                  r[word::FixedA],      r[word::FixedB],
                                                  r[word::Vas],         r[word::SampleRate],
                                                  r[word::VasOnLevel],  r[word::VasOnTime],
                                                  r[word::VasOffLevel], r[word::VasOffTime],
                                                  r[word::RecordType],  r[word::Motion],
                                                  r[word::Sensitivity], r[word::WriteTime],
                                                  r[word::ModeType],    r[word::VccControl],
                                                  r[word::IllumCfg],    r[word::SleepCfg],
                                                  r[word::EndMark]};
        EXPECT_EQ(shared, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 0, 10, 0, 10, 1, 0, 1, 10,
                                                     62, 0, 3, 3, 65535}));
    }
}

TEST(RecordBytes, LittleEndianWordsInOrder) {
    ProfileRecord r;
    // Each byte has its own value, so a swapped byte order would show: the low byte, 0x01, must
    // come first.
    r[word::ProfileNumber] = 0x04030201;
    // A negative word shows that the sign survives: -2 is stored as FE FF FF FF. EndMark is word
    // 23, so it starts at byte 23 * 4 = 92.
    r[word::EndMark] = -2;
    std::uint8_t bytes[kRecordBytes] = {};
    StoreRecordBytes(r, bytes);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[3], 0x04);
    EXPECT_EQ(bytes[92], 0xFE);
    EXPECT_EQ(bytes[95], 0xFF);
    EXPECT_EQ(LoadRecordBytes(bytes), r);
}

TEST(ConvertToSave, PageRecordsRoundTripExceptDeviceSettings) {
    // The fields are mode, VCC, illumination and sleep, in that order. A mode of 0 and an
    // illumination of 7 are chosen because saving changes both.
    const DeviceSettings settings{0, 77, 7, 2};
    for (int slot = 0; slot < 8; ++slot) {
        RecordingNotifier notifier;
        // A copy is kept because both conversions overwrite the record they are given.
        const ProfileRecord original = PageRecord(slot);
        ProfileRecord r = original;
        ConvertToSave(r, settings, notifier);
        EXPECT_TRUE(IsValidDeviceRecord(r)) << slot;
        ConvertFromLoad(r, notifier);
        EXPECT_TRUE(notifier.shown.empty());
        ProfileRecord expected = original;
        // These four words come from the device settings and replace what the page held. Mode 0
        // becomes 62 and illumination 7 becomes 3, while 77 and 2 pass unchanged; loading does not
        // bring the page's own values back.
        expected[word::ModeType] = 62;
        expected[word::VccControl] = 77;
        expected[word::IllumCfg] = 3;
        expected[word::SleepCfg] = 2;
        EXPECT_EQ(r, expected) << slot;
    }
}

TEST(ConvertToSave, DeviceFormOfAPageRecord) {
    ProfileRecord r = PageRecord(0);  // 704x288, 25 fps, colour off, 16 kHz, motion on
    r[word::Color] = 1;
    // Sensitivity is turned round on saving: 130 - 64 = 66. With motion on, the motion word
    // receives the same 66.
    r[word::Sensitivity] = 64;
    RecordingNotifier notifier;
    ConvertToSave(r, DeviceSettings{12, 5, 1, 3}, notifier);
    EXPECT_EQ(r[word::FrameSize], 3);
    EXPECT_EQ(r[word::Color], 2);
    EXPECT_EQ(r[word::Fps], 25);
    EXPECT_EQ(r[word::SampleRate], 16000);
    EXPECT_EQ(r[word::VasOnLevel], 129);
    EXPECT_EQ(r[word::VasOffLevel], 257);
    EXPECT_EQ(r[word::Sensitivity], 66);
    EXPECT_EQ(r[word::Motion], 66);
    // All four settings given here are within range, so they arrive as they are.
    EXPECT_EQ(r[word::ModeType], 12);
    EXPECT_EQ(r[word::VccControl], 5);
    EXPECT_EQ(r[word::IllumCfg], 1);
    EXPECT_EQ(r[word::SleepCfg], 3);
}

TEST(ConvertToSave, OutOfTableValuesAreReportedInStepOrderAndKept) {
    ProfileRecord r = PageRecord(1);
    // Each of these four words lies outside the choices of its table. All four must be reported in
    // one call, so one bad word must not end the conversion.
    r[word::FrameSize] = 6;
    r[word::Color] = 2;
    r[word::Fps] = -1;
    r[word::SampleRate] = 2;
    RecordingNotifier notifier;
    ConvertToSave(r, DeviceSettings{}, notifier);
    EXPECT_EQ(notifier.shown,
              (std::vector<std::string>{"Error in screen size in function ConvertToSave",
                                        "Type of color error in function ConvertToSave",
                                        "Type of fps error in function ConvertToSave",
                                        "Type of sound error in function ConvertToSave"}));
    EXPECT_EQ(r[word::FrameSize], 6);
    EXPECT_EQ(r[word::Color], 2);
    EXPECT_EQ(r[word::Fps], -1);
    EXPECT_EQ(r[word::SampleRate], 2);
    // A frame size of 6 is the device code of 352x240, so it loads as choice 4.
    RecordingNotifier loadNotifier;
    // The kept values are now read as device codes. Colour 2 is the device code for choice 1, so
    // it loads as 1.
    ConvertFromLoad(r, loadNotifier);
    EXPECT_EQ(r[word::FrameSize], 4);
    EXPECT_EQ(r[word::Color], 1);
}

TEST(ConvertToSave, SensitivityEdges) {
    // What the page holds, what saving makes of it, and what loading that result gives back.
    struct Case {
        std::int32_t sensitivity, motion, deviceSensitivity, deviceMotion, loadedSensitivity,
            loadedMotion;
    };
    // The device value is 130 minus the sensitivity, so 129 gives 1 and 2 gives 128. Values
    // outside the range, such as 200 and -5, give 0 and load as 130. A device value of 0 also
    // makes motion 0, so motion that was on comes back off; with motion off, sensitivity is still
    // converted, 128 to 2.
    const Case cases[] = {
        {130, 1, 0, 0, 130, 0}, {200, 1, 0, 0, 130, 0}, {-5, 1, 0, 0, 130, 0},
        {129, 1, 1, 1, 129, 1}, {2, 1, 128, 128, 2, 1}, {128, 0, 2, 0, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        ProfileRecord r = PageRecord(0);
        r[word::Sensitivity] = c.sensitivity;
        r[word::Motion] = c.motion;
        RecordingNotifier notifier;
        ConvertToSave(r, DeviceSettings{}, notifier);
        EXPECT_EQ(r[word::Sensitivity], c.deviceSensitivity);
        EXPECT_EQ(r[word::Motion], c.deviceMotion);
        ConvertFromLoad(r, notifier);
        EXPECT_EQ(r[word::Sensitivity], c.loadedSensitivity);
        EXPECT_EQ(r[word::Motion], c.loadedMotion);
    }
}

TEST(ConvertToSave, DeviceSettingsClamps) {
    // The settings passed in, then the four words they should give.
    struct Case {
        DeviceSettings in;
        std::int32_t mode, vcc, illum, sleep;
    };
    // Mode 0 stands for 62 and any other mode here is kept. Illumination and sleep are limited to
    // 3, so 0xFFFFFFFF, a large unsigned number, gives a sleep of 3. VCC is not limited: the same
    // bits are stored and read as -1.
    const Case cases[] = {
        {{0, 0, 3, 3}, 62, 0, 3, 3},
        {{9, 0xFFFFFFFF, 7, 2}, 9, -1, 3, 2},
        {{1, 4, 0, 0xFFFFFFFF}, 1, 4, 0, 3},
    };
    for (const Case& c : cases) {
        ProfileRecord r = MakeBuiltInProfile(0);
        RecordingNotifier notifier;
        ConvertToSave(r, c.in, notifier);
        EXPECT_EQ(r[word::ModeType], c.mode);
        EXPECT_EQ(r[word::VccControl], c.vcc);
        EXPECT_EQ(r[word::IllumCfg], c.illum);
        EXPECT_EQ(r[word::SleepCfg], c.sleep);
    }
}

TEST(ConvertFromLoad, LevelsAndMotion) {
    // A built-in level of 0 becomes 128 in device form and is not reduced on the way back.
    ProfileRecord r = MakeBuiltInProfile(0);
    RecordingNotifier notifier;
    ConvertToSave(r, DeviceSettings{}, notifier);
    EXPECT_EQ(r[word::VasOnLevel], 128);
    ConvertFromLoad(r, notifier);
    // A record with a level of 0 would therefore not come back equal from a save and a load.
    EXPECT_EQ(r[word::VasOnLevel], 128);
    EXPECT_EQ(r[word::VasOffLevel], 128);

    ProfileRecord device = MakeBuiltInProfile(0);
    // Starts from a proper device record, so that the two words changed next are the only odd
    // ones.
    ConvertToSave(device, DeviceSettings{}, notifier);
    // 4 is no device code for a frame size, so it must be reported and left as it is.
    device[word::FrameSize] = 4;
    // Loading turns any motion value other than 0 into 1, not only values that saving could have
    // produced.
    device[word::Motion] = 77;
    RecordingNotifier loadNotifier;
    ConvertFromLoad(device, loadNotifier);
    EXPECT_EQ(device[word::FrameSize], 4);
    EXPECT_EQ(device[word::Motion], 1);
    EXPECT_EQ(loadNotifier.shown,
              std::vector<std::string>{"Error in screen size in function ConvertFromLoad"});
}

TEST(IsValidDeviceRecord, Boundaries) {
    RecordingNotifier notifier;
    ProfileRecord valid = MakeBuiltInProfile(3);
    ConvertToSave(valid, DeviceSettings{}, notifier);
    // If the starting record were refused, every case below that expects a refusal would pass for
    // the wrong reason.
    ASSERT_TRUE(IsValidDeviceRecord(valid));
    struct Case {
        word::Index w;
        std::int32_t value;
        bool ok;
    };
    // Each case changes one word of the valid record, so the result depends on that word alone.
    // Some words have a range, such as 0 to 31 for FixedA. Others have a list with gaps: frame
    // size 7 passes but 4 does not, and frame rate 6 passes but 2 does not.
    const Case cases[] = {
        {word::ProfileNumber, 8, true},
        {word::ProfileNumber, 9, false},
        {word::ProfileNumber, -1, false},
        {word::FrameSize, 0, false},
        {word::FrameSize, 4, false},
        {word::FrameSize, 7, true},
        {word::FrameSize, 8, false},
        {word::Fps, 2, false},
        {word::Fps, 6, true},
        {word::Color, 1, false},
        {word::Color, 2, true},
        {word::SampleRate, 11025, false},
        {word::SampleRate, 8000, true},
        {word::FixedA, 31, true},
        {word::FixedA, 32, false},
        {word::FixedB, 7, true},
        {word::FixedB, 8, false},
        {word::Sound, 2, false},
        {word::Vas, -1, false},
        {word::EndMark, 0, false},
    };
    for (const Case& c : cases) {
        ProfileRecord r = valid;
        r[c.w] = c.value;
        EXPECT_EQ(IsValidDeviceRecord(r), c.ok) << c.w << "=" << c.value;
    }
    // Words 2, 3 and 11 to 22 never make it fail.
    ProfileRecord wild = valid;
    // All of these are spoiled together in one record, so a check on even one of them would make
    // the test fail.
    for (word::Index w :
         {word::Compression, word::CompressionGroup, word::VasOnLevel, word::VasOnTime,
          word::VasOffLevel, word::VasOffTime, word::RecordType, word::Motion, word::Sensitivity,
          word::WriteTime, word::ModeType, word::VccControl, word::IllumCfg, word::SleepCfg}) {
        wild[w] = -123456;
    }
    EXPECT_TRUE(IsValidDeviceRecord(wild));
}

}  // namespace
}  // namespace ostra
