// The profile set as text: what it says of a record, that nothing of a record is lost either
// way, and that a document with anything wrong is refused with where and why.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "image/ProfileImageLoader.h"
#include "image/ProfileSetFile.h"
#include "profile/ProfileSetJson.h"
#include "support/FaultyFileSystem.h"
#include "support/Records.h"
#include "support/TempDir.h"

namespace ostra {
namespace {

// The default name for each slot. The round trip compares against it, so names must survive the
// text form as well as words do.
ProfileNames Names() {
    ProfileNames names;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        names[slot] = DefaultProfileName(slot);
    }
    return names;
}

// Eight page records, one for each slot. The refusal cases depend on their text, for example on
// which profile is the first with a frame rate of 1.
ProfileTable PageTable() {
    ProfileTable table;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        table[slot] = test::PageRecord(static_cast<int>(slot));
    }
    return table;
}

// The text with the first occurrence of from replaced.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence changes, which decides the profile a case damages: "fps": 1, first
    // appears in profile 4, so that case expects /profiles/4/fps.
    const std::size_t where = text.find(from);
    // A pattern that no longer matches fails the test here, instead of letting an undamaged
    // document through as if it had been edited.
    EXPECT_NE(where, std::string::npos) << from;
    // Replacing at npos would throw, so a missing pattern gives the text back unchanged.
    return where == std::string::npos ? text : text.replace(where, from.size(), to);
}

TEST(ProfileSetJsonTest, SaysWhatTheWordsMean) {
    ProfileTable table = PageTable();
    // Three values with no wording of their own. Each must appear as an object holding the raw
    // word, so that it is not lost; for compression the object also carries the group, since the
    // two words are described together.
    table[1][word::Color] = 7;        // no check box shows it
    table[2][word::Compression] = 9;  // no button gives it
    table[3][word::RecordType] = -1;  // no button checked
    const std::string text = ProfileSetToJson(table, Names());
    for (const char* said :
         {"\"$schema\": \"profile-set.schema.json\"", "\"name\": \"Profile1\"",
          "\"frameSize\": \"PAL 704x288\"", "\"frameSize\": \"NTSC 704x240\"",
          "\"compression\": \"Quality\"", "\"fps\": 25", "\"fps\": 1", "\"colour\": false",
          "\"colour\": {\n        \"word\": 7\n      }",
          "\"compression\": {\n        \"word\": 9,\n        \"group\": 1\n      }",
          "\"recordType\": {\n        \"word\": -1\n      }", "\"sampleRateHz\": 16000",
          "\"recordType\": \"Linear\"", "\"endMark\": 65535"}) {
        EXPECT_NE(text.find(said), std::string::npos) << said;
    }
}

// Every set the image loader takes whole comes back from its text form as it was, and the text
// of what came back is the same text; any editing-form words at all (words no page shows
// included) survive the text form.
TEST(ProfileSetJsonTest, NothingIsLostEitherWay) {
    // A fixed seed, so every run goes through the same 200 rounds.
    std::mt19937 random(20261217);
    // Any 32-bit pattern, so about half of the values are negative.
    auto any = [&] { return static_cast<std::int32_t>(random()); };
    auto pick = [&](std::initializer_list<std::int32_t> values) {
        return *(values.begin() + random() % values.size());
    };
    test::TempDir dir;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<ProfileRecord> device(kProfileCount);
        for (ProfileRecord& r : device) {
            // Every word is filled at random first, and the words that a device record must get
            // right are then set to allowed values. The others stay random, which is what puts
            // strange values through the text form.
            for (auto& w : r.words) {
                w = any();
            }
            // 0 to 8, the whole range that a valid device record may hold.
            r[word::ProfileNumber] = static_cast<std::int32_t>(random() % 9);
            r[word::FrameSize] = pick({1, 2, 3, 5, 6, 7});
            r[word::Fps] = pick({1, 3, 6, 12, 25});
            r[word::Color] = pick({0, 2});
            r[word::SampleRate] = pick({8000, 16000});
            r[word::FixedA] = static_cast<std::int32_t>(random() % 32);
            r[word::FixedB] = static_cast<std::int32_t>(random() % 8);
            r[word::Sound] = static_cast<std::int32_t>(random() % 2);
            r[word::Vas] = static_cast<std::int32_t>(random() % 2);
            r[word::EndMark] = kEndMarkValue;
            // A random 32-bit value would hardly ever be one of the small compression values.
            // Every third round therefore draws small ones, so the named wording is tried as well
            // as the raw form.
            if (round % 3 == 0) {
                r[word::Compression] = pick({0, 1, 2, 3});
                r[word::CompressionGroup] = pick({0, 1, 2});
            }
        }
        test::WriteBytes(dir.File("p.bin"), test::ImageWithRecords(device, 12));
        ProfileTable loaded;
        test::RecordingNotifier quiet;
        // The table is filled only by a successful load, so the comparisons below would mean
        // nothing after a failure.
        ASSERT_TRUE(LoadProfileImage(dir.File("p.bin"), 0, 7, loaded, quiet));
        const std::string text = ProfileSetToJson(loaded, Names());
        const ProfileSetReading back = ProfileSetFromJson(text);
        ASSERT_EQ(back.error.English(), "");
        // The reading is compared with the table as loaded, not with the device records, because
        // loading has already changed those to the editing form.
        EXPECT_EQ(back.table, loaded);
        EXPECT_EQ(back.names, Names());
        // Writing the result again must give the same text, so saving an unchanged set does not
        // alter its file.
        EXPECT_EQ(ProfileSetToJson(back.table, back.names), text);

        ProfileTable editing;
        for (ProfileRecord& r : editing) {
            for (auto& w : r.words) {
                // Even rounds use the full 32-bit range. Odd rounds use -1 to 2: the remainder is
                // 0 to 3, less 1. That mixes ordinary choices with a value just below them.
                w = round % 2 == 0 ? any() : static_cast<std::int32_t>(random() % 4) - 1;
            }
        }
        // This table skips the image loader, so the text form has to carry words that no valid
        // device record would hold.
        EXPECT_EQ(ProfileSetFromJson(ProfileSetToJson(editing, Names())).table, editing);
    }
}

TEST(ProfileSetJsonTest, RefusedDocumentsSayWhereAndWhy) {
    // Each case makes one change to this text, so the message it gets can only come from that
    // change.
    const std::string good = ProfileSetToJson(PageTable(), Names());
    // Cuts out the first profile from its opening brace through the comma after its closing brace;
    // the 6 is the length of that closing piece. With the comma included, the list stays well
    // formed whether the piece is added or taken away. The first profile must hold no raw-word
    // object, since the end of one would match the closing piece too early.
    const std::string firstProfile =
        good.substr(good.find("    {"), good.find("    },") + 6 - good.find("    {"));
    // A label for the failure output, the damaged document, and how the message must begin.
    struct Case {
        const char* what;
        std::string text;
        const char* said;
    };
    // Messages begin with the path to the fault, with profiles counted from 0, or with the line
    // number when the text cannot be parsed. The two number cases lie one step beyond the 32-bit
    // limits: 2147483648 and -2147483649.
    const std::vector<Case> cases = {
        {"a ninth profile",
         Replace(good, "  \"profiles\": [\n", "  \"profiles\": [\n" + firstProfile),
         "/profiles: there must be 8 profiles, not 9"},
        {"a profile missing", Replace(good, firstProfile, ""),
         "/profiles: there must be 8 profiles, not 7"},
        {"no such frame rate", Replace(good, "\"fps\": 1,", "\"fps\": 24,"),
         "/profiles/4/fps: 24 is not one of 25, 12, 6, 3, 1 or {\"word\": N}"},
        {"no such size", Replace(good, "\"PAL 352x288\"", "\"PAL 352\""),
         "/profiles/1/frameSize: \"PAL 352\" is not one of \"PAL 704x288\", \"PAL 352x288\""},
        {"an unknown member", Replace(good, "\"colour\"", "\"colour2\""),
         "/profiles/0/colour2: is not a member here"},
        {"a member missing", Replace(good, "      \"writeTime\": 0,\n", ""),
         "/profiles/0: the member writeTime is missing"},
        {"beyond 32 bits", Replace(good, "\"vasOnTime\": 10,", "\"vasOnTime\": 2147483648,"),
         "/profiles/0/vasOnTime: 2147483648 is not a whole number from -2147483648 to "
         "2147483647"},
        {"below 32 bits", Replace(good, "\"writeTime\": 0,", "\"writeTime\": -2147483649,"),
         "/profiles/0/writeTime: -2147483649 is not a whole number"},
        {"a fraction", Replace(good, "\"writeTime\": 0,", "\"writeTime\": 0.5,"),
         "/profiles/0/writeTime: 0.5 is not a whole number"},
        {"a text for a number", Replace(good, "\"vasOnTime\": 10,", "\"vasOnTime\": \"10\","),
         "/profiles/0/vasOnTime: must be a whole number"},
        {"a number for a flag", Replace(good, "\"sound\": true", "\"sound\": 1"),
         "/profiles/0/sound: 1 is not one of true, false or {\"word\": N}"},
        {"a raw word with more",
         Replace(good, "\"colour\": false", "\"colour\": {\"word\": 3, \"x\": 1}"),
         "/profiles/0/colour/x: is not a member here"},
        {"a name that is no text", Replace(good, "\"Profile1\"", "7"),
         "/profiles/0/name: must be a string"},
        {"an unknown top member", Replace(good, "\"$schema\"", "\"schema\""),
         "/schema: is not a member here"},
        {"no list", "{\"profiles\": {}}", "/profiles: must be a list of 8 profiles"},
        // The parser notices the missing comma on the line after it.
        {"broken JSON", Replace(good, "\"fps\": 25,", "\"fps\": 25"), "line 10: syntax error"},
        {"no JSON at all", "[1, 2", "line 1: syntax error"},
    };
    for (const Case& c : cases) {
        const ProfileSetReading reading = ProfileSetFromJson(c.text);
        const std::string said = reading.error.English();
        // Finding the expected text at position 0 means that the message starts with it. What
        // follows, such as the rest of a list of choices, is left open.
        EXPECT_EQ(said.rfind(c.said, 0), 0U) << c.what << ": said \"" << said << "\"";
    }
    // Comments are no fault.
    const std::string commented =
        "// the office set\n" + Replace(good, "\"fps\": 25,", "\"fps\": 25, /* was 12 */");
    // Both comment styles are tried, one before the document and one inside a profile.
    EXPECT_EQ(ProfileSetFromJson(commented).error.English(), "");
}

// A refused set, or one that breaks off while it is read, leaves the table as it was.
TEST(ProfileSetJsonTest, RefusedFileLeavesTheTable) {
    test::TempDir dir;
    const ProfileTable before = PageTable();
    ProfileTable table = before;
    test::RecordingNotifier notifier;
    ProfileLoadDetail detail;
    // The ending is in capitals on purpose. The message about the number of profiles shows that
    // the file was still read as a JSON set.
    test::WriteText(dir.File("set.JSON"), "{\"profiles\": []}");
    EXPECT_FALSE(LoadProfileSet(SystemFiles(), dir.File("set.JSON"), table, notifier, &detail));
    EXPECT_EQ(detail.problem.English(), "/profiles: there must be 8 profiles, not 0");
    EXPECT_EQ(table, before);
    // Past 16 MiB a file is no profile set, and is not read; up to it, it is read.
    for (const std::uintmax_t size : {(16U << 20) + 1, 16U << 20}) {
        // Made empty and then grown, so a file of the wanted size needs no buffer of that size in
        // the test.
        test::WriteText(dir.File("big.json"), "");
        std::filesystem::resize_file(dir.File("big.json"), size);
        EXPECT_FALSE(LoadProfileSet(SystemFiles(), dir.File("big.json"), table, notifier, &detail));
        // Both sides are truth values: the size message must appear for 16777217 bytes and must
        // not for 16777216. The smaller file holds only zeros and is refused too, but for another
        // reason.
        EXPECT_EQ(detail.problem.English().rfind(
                      "the file is larger than a profile set can be (16 MiB)", 0) == 0,
                  size > (16U << 20))
            << detail.problem.English();
        EXPECT_EQ(table, before);
    }

    ProfileTable other = PageTable();
    // One word differs from the table in memory, so a load that takes effect can be told from one
    // that does not.
    other[2][word::Fps] = 4;
    test::FaultyFileSystem files;
    ASSERT_TRUE(SaveProfileSetText(files, dir.File("set.json"), other, Names()));
    // Counted from the reads made so far, so the next read, which belongs to the load below, is
    // the one that fails.
    files.failReadNumber = files.reads + 1;
    // A failed read throws, while a refused document returns false. The table must be untouched in
    // both cases.
    EXPECT_THROW(LoadProfileSet(files, dir.File("set.json"), table, notifier), IoError);
    EXPECT_EQ(table, before);
    // The same file loads once reading works, so the earlier failure came from the read and not
    // from the document.
    EXPECT_TRUE(LoadProfileSet(files, dir.File("set.json"), table, notifier));
    EXPECT_EQ(table, other);
    // Refused sets are described through the detail argument, so none of the loads above may have
    // shown a message.
    EXPECT_TRUE(notifier.shown.empty());
}

}  // namespace
}  // namespace ostra
