// The schema that ships beside the demo set says what the program reads and writes: its
// members, their order and their choices are the table of profile fields', and the demo's own
// set follows it.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "profile/ProfileFields.h"
#include "profile/ProfileSetJson.h"

namespace ostra {
namespace {

nlohmann::ordered_json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::ordered_json::parse(in, nullptr, true, true);
}

TEST(ProfileSetSchemaTest, AgreesWithTheTableOfFields) {
    const auto schema = ReadJson(OSTRA_SOURCE_DIR "/demo/profile-set.schema.json");
    const auto& profile = schema["$defs"]["profile"];
    std::vector<std::string> members{"name"};
    for (const ProfileField& f : kProfileFields) {
        members.emplace_back(f.name);
    }
    EXPECT_EQ(profile["required"].get<std::vector<std::string>>(), members);
    EXPECT_EQ(profile["properties"].size(), members.size());
    EXPECT_EQ(schema["properties"]["profiles"]["minItems"], kProfileCount);
    EXPECT_EQ(schema["properties"]["profiles"]["maxItems"], kProfileCount);
    for (const ProfileField& f : kProfileFields) {
        SCOPED_TRACE(f.name);
        const auto& member = profile["properties"][f.name];
        switch (f.form) {
            case FieldForm::Number:
                EXPECT_EQ(member["$ref"], "#/$defs/int32");
                break;
            case FieldForm::Flag:
                EXPECT_EQ(member["$ref"], "#/$defs/onOff");
                break;
            case FieldForm::Compression:
                EXPECT_EQ(member["oneOf"][0]["enum"],
                          nlohmann::ordered_json(std::vector<std::string>(
                              kCompressionLabels.begin(), kCompressionLabels.end())));
                EXPECT_EQ(member["oneOf"][1]["$ref"], "#/$defs/rawCompression");
                break;
            case FieldForm::Label:
            case FieldForm::Value: {
                nlohmann::ordered_json choices = nlohmann::ordered_json::array();
                for (std::size_t i = 0; i < f.choices.size(); ++i) {
                    if (f.form == FieldForm::Value) {
                        choices.push_back(f.choices[i].device);
                    } else if (f.word == word::FrameSize) {
                        choices.push_back(FrameSizeName(i));
                    } else {
                        choices.push_back(f.choices[i].label);
                    }
                }
                EXPECT_EQ(member["oneOf"][0]["enum"], choices);
                EXPECT_EQ(member["oneOf"][1]["$ref"], "#/$defs/raw");
                break;
            }
        }
    }
    const auto& int32 = schema["$defs"]["int32"];
    EXPECT_EQ(int32["minimum"], INT32_MIN);
    EXPECT_EQ(int32["maximum"], INT32_MAX);
}

// The demo's set is what export makes of the demo folder, and reads back.
TEST(ProfileSetSchemaTest, DemoSetReadsBack) {
    std::ifstream in(OSTRA_SOURCE_DIR "/demo/profiles.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ProfileSetReading reading = ProfileSetFromJson(text);
    EXPECT_EQ(reading.error.English(), "");
    EXPECT_EQ(ProfileSetToJson(reading.table, reading.names), text);
}

}  // namespace
}  // namespace ostra
