/*
 * Writes a table of profiles as JSON text and reads it back, driven in both directions by
 * kProfileFields. Writing runs from ProfileSetToJson through ProfileWordsJson to FieldJson;
 * reading runs from ProfileSetFromJson through ReadProfiles to ReadField. Records are in editing
 * form, and a word that names none of its choices is written raw as {"word": N}, so odd values
 * survive the round trip. Reading is strict: the first fault throws Refused, which
 * ProfileSetFromJson turns into reading.error with an empty table.
 */
#include "profile/ProfileSetJson.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "profile/PageScales.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileWordsJson.h"

namespace ostra {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSchemaName = "profile-set.schema.json";
constexpr const char* kRawWord = "word";
constexpr const char* kRawGroup = "group";

// The name of choice i of a field, as the text form says it.
Json ChoiceJson(const ProfileField& f, std::size_t i) {
    // These choices are JSON numbers, not strings: position 1 of fps is said as 12.
    if (f.form == FieldForm::Value) {
        return f.choices[i].device;
    }
    // Frame sizes carry their standard in front, "PAL 704x288", where the label alone is
    // "704x288".
    return f.word == word::FrameSize ? FrameSizeName(i) : std::string(f.choices[i].label);
}

Json Raw(std::int32_t value) {
    // The inner braces make a name and value pair, so the library builds an object, not an array.
    return Json{{kRawWord, value}};
}

Json FieldJson(const ProfileField& f, const ProfileRecord& r) {
    const std::int32_t value = r[f.word];
    // Read as unsigned, a negative word lies past the end of the choices and goes out raw instead
    // of indexing before the table.
    const std::uint32_t position = r.Unsigned(f.word);
    switch (f.form) {
        case FieldForm::Number:
            return value;
        case FieldForm::Flag:
            // Only 0 and 1 become booleans; 2 is written as {"word": 2}, since true would read
            // back as 1.
            return value == 0 || value == 1 ? Json(value == 1) : Raw(value);
        case FieldForm::Label:
        case FieldForm::Value:
            return position < f.choices.size() ? ChoiceJson(f, position) : Raw(value);
        case FieldForm::Compression: {
            // A button's label only when that button gives back both words as they are.
            const std::int32_t choice = CompressionChoice(r);
            if (choice >= 0 && static_cast<std::size_t>(choice) < kCompressionLabels.size()) {
                // Words 3 and 1 give choice 2, which sets 3 and 1 again, so "Low" is written.
                // Words 0 and 0 also give a choice, 0, but that button sets 1 and 1, so the pair
                // is written raw.
                ProfileRecord check = r;
                SetCompressionChoice(check, choice);
                if (check == r) {
                    return kCompressionLabels[static_cast<std::size_t>(choice)];
                }
            }
            return Json{{kRawWord, value}, {kRawGroup, r[word::CompressionGroup]}};
        }
    }
    return value;
}

// A member name as a JSON pointer writes it: "~" as "~0", "/" as "~1".
std::string PointerToken(const std::string& name) {
    std::string token;
    for (char c : name) {
        // One pass over the characters, so a "~" put in by an escape is not escaped again: "a/b~"
        // gives "a~1b~0".
        token += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return token;
}

Phrase NotAMemberHere() {
    return Say("profile", "is not a member here");
}

Phrase MustBeAString() {
    return Say("profile", "must be a string");
}

// A refusal: where (a JSON pointer, said as it is) and why.
struct Refused {
    Phrase error;
};

// Being noreturn, it lets Int32 end in a refusal without returning a value.
[[noreturn]] void Refuse(const std::string& where, const Phrase& why) {
    throw Refused{Phrase::Untranslated("%1: %2").With(where, why)};
}

std::int32_t Int32(const Json& j, const std::string& where) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // The parser keeps numbers without a minus sign as unsigned and negative ones as signed, so
    // each kind has its own range test.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)) {
        return static_cast<std::int32_t>(j.get<std::uint64_t>());
    }
    // is_number_integer is true of unsigned numbers too. They are shut out here because a huge
    // one, read as signed 64-bit, would wrap: 18446744073709551615 would pass as -1. A number with
    // a fraction part, even 1.0, matches neither test and is refused.
    if (j.is_number_integer() && !j.is_number_unsigned() && j.get<std::int64_t>() >= kMin &&
        j.get<std::int64_t>() <= kMax) {
        return static_cast<std::int32_t>(j.get<std::int64_t>());
    }
    Refuse(where, j.is_number()
                      ? Say("profile", "%1 is not a whole number from -2147483648 to 2147483647")
                            .With(j.dump())
                      : Say("profile", "must be a whole number from -2147483648 to 2147483647"));
}

// Every member of object is one of allowed, and every one of allowed is there.
void ExactMembers(const Json& object, const std::string& where,
                  const std::vector<std::string>& allowed) {
    // Callers index a const object after this check, and the library requires the key to be there.
    // An unknown member is refused at its own pointer, a missing one at the object's.
    if (!object.is_object()) {
        Refuse(where, Say("profile", "must be an object"));
    }
    for (const auto& [key, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            Refuse(where + "/" + PointerToken(key), NotAMemberHere());
        }
    }
    for (const std::string& name : allowed) {
        if (!object.contains(name)) {
            Refuse(where, Say("profile", "the member %1 is missing").With(name));
        }
    }
}

// {"word": N}, the raw form of a word that names none of its choices.
std::optional<std::int32_t> RawWord(const Json& j, const std::string& where) {
    // Anything but an object is left for the caller to match against the named forms. An object is
    // taken as the raw form, and refused here if it has other members.
    if (!j.is_object()) {
        return std::nullopt;
    }
    ExactMembers(j, where, {kRawWord});
    return Int32(j[kRawWord], where + "/" + kRawWord);
}

std::string ChoicesText(const ProfileField& f) {
    std::string text;
    for (std::size_t i = 0; i < f.choices.size(); ++i) {
        // Dumped as JSON, so the message shows the choices just as they must be typed: labels in
        // quotes, numbers bare.
        text += (i == 0 ? "" : ", ") + ChoiceJson(f, i).dump();
    }
    return text;
}

void ReadCompression(const Json& j, const std::string& where, ProfileRecord& r) {
    if (j.is_object()) {
        ExactMembers(j, where, {kRawWord, kRawGroup});
        // Both words are stored as given, with no test that they match a button.
        r[word::Compression] = Int32(j[kRawWord], where + "/" + kRawWord);
        r[word::CompressionGroup] = Int32(j[kRawGroup], where + "/" + kRawGroup);
        return;
    }
    for (std::size_t i = 0; i < kCompressionLabels.size(); ++i) {
        if (j == kCompressionLabels[i]) {
            // Sets both words: "High" is choice 1, giving Compression 2 and CompressionGroup 1.
            SetCompressionChoice(r, static_cast<int>(i));
            return;
        }
    }
    Refuse(where, Say("profile",
                      "%1 is not one of \"Quality\", \"High\", \"Low\" or {\"word\": N, "
                      "\"group\": N}")
                      .With(j.dump()));
}

void ReadField(const ProfileField& f, const Json& j, const std::string& where, ProfileRecord& r) {
    if (f.form == FieldForm::Compression) {
        ReadCompression(j, where, r);
        return;
    }
    // Plain numbers hold any 32-bit value already, so they have no raw form and an object is
    // refused by Int32.
    if (f.form == FieldForm::Number) {
        r[f.word] = Int32(j, where);
        return;
    }
    if (const std::optional<std::int32_t> raw = RawWord(j, where)) {
        r[f.word] = *raw;
        return;
    }
    if (f.form == FieldForm::Flag) {
        if (!j.is_boolean()) {
            Refuse(where,
                   Say("profile", "%1 is not one of true, false or {\"word\": N}").With(j.dump()));
        }
        r[f.word] = j.get<bool>() ? 1 : 0;
        return;
    }
    for (std::size_t i = 0; i < f.choices.size(); ++i) {
        // Compared with what ChoiceJson writes, so reader and writer share one spelling. The word
        // gets the position, not the device value: fps 12 stores 1.
        if (j == ChoiceJson(f, i)) {
            r[f.word] = static_cast<std::int32_t>(i);
            return;
        }
    }
    Refuse(where,
           Say("profile", "%1 is not one of %2 or {\"word\": N}").With(j.dump(), ChoicesText(f)));
}

std::vector<std::string> ProfileMembers() {
    // The name is not a word of the record, so it is added to the table's members by hand.
    std::vector<std::string> names{"name"};
    for (const ProfileField& f : kProfileFields) {
        names.emplace_back(f.name);
    }
    return names;
}

void ReadProfiles(const Json& doc, ProfileSetReading& reading) {
    if (!doc.is_object()) {
        Refuse("/", Say("profile", "the document must be an object with the member profiles"));
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "$schema" && key != "profiles") {
            // Built in two steps: "/" + a temporary trips GCC 12's false -Wrestrict (MinGW).
            std::string where = "/";
            where += PointerToken(key);
            Refuse(where, NotAMemberHere());
        }
    }
    // Optional, and only its type is checked; the value is not compared with kSchemaName.
    if (doc.contains("$schema") && !doc["$schema"].is_string()) {
        Refuse("/$schema", MustBeAString());
    }
    if (!doc.contains("profiles") || !doc["profiles"].is_array()) {
        Refuse("/profiles", Say("profile", "must be a list of %1 profiles").With(kProfileCount));
    }
    const Json& profiles = doc["profiles"];
    // Exactly one entry per slot, since the loop below indexes the list by slot. An entry's place
    // decides its slot, whatever its profileNumber says.
    if (profiles.size() != kProfileCount) {
        Refuse("/profiles", Say("profile", "there must be %1 profiles, not %2")
                                .With(kProfileCount, profiles.size()));
    }
    const std::vector<std::string> members = ProfileMembers();
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        const std::string where = "/profiles/" + std::to_string(slot);
        const Json& p = profiles[slot];
        ExactMembers(p, where, members);
        if (!p["name"].is_string()) {
            Refuse(where + "/name", MustBeAString());
        }
        reading.names[slot] = p["name"].get<std::string>();
        // Filled in place, so a refusal in a later slot leaves earlier ones already written;
        // ProfileSetFromJson then clears the table.
        ProfileRecord& r = reading.table[slot];
        for (const ProfileField& f : kProfileFields) {
            ReadField(f, p[f.name], where + "/" + f.name, r);
        }
    }
}

// "line 5, column 3: ..." from the parser's own words, said as they are.
Phrase SyntaxError(const nlohmann::json::parse_error& e, std::string_view text) {
    // The parser counts bytes from 1, so one less is the offset of the byte it stopped at, held
    // within the text. With byte 6 and two line breaks among the first five bytes, the line is 3.
    const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    const std::string what = e.what();
    // Cuts the library's own prefix with its error number and position; a message without these
    // words is kept whole.
    const std::size_t reason = what.find("syntax error");
    return Say("profile", "line %1: %2; the document is not JSON")
        .With(line, reason != std::string::npos ? what.substr(reason) : what);
}

}  // namespace

// The record must be in editing form. A device-form frame size of 3 would be taken as a position
// and named "NTSC 704x240" instead of "PAL 704x288".
Json ProfileWordsJson(const ProfileRecord& editing) {
    Json words = Json::object();
    for (const ProfileField& f : kProfileFields) {
        words[f.name] = FieldJson(f, editing);
    }
    return words;
}

std::string DefaultProfileName(std::size_t slot) {
    // Names count from 1 while slots count from 0: slot 0 is "Profile1".
    return "Profile" + std::to_string(slot + 1);
}

std::string ProfileSetToJson(const ProfileTable& table, const ProfileNames& names) {
    Json profiles = Json::array();
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        Json p = Json::object();
        p["name"] = names[slot];
        // The ordered object keeps members as they were added, so the name stays first and the
        // words follow in table order.
        p.update(ProfileWordsJson(table[slot]));
        profiles.push_back(std::move(p));
    }
    const Json doc{{"$schema", kSchemaName}, {"profiles", std::move(profiles)}};
    // A name that is not UTF-8 (a config.ini in the recorder's code page) cannot break the
    // document: its bad bytes become U+FFFD.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

ProfileSetReading ProfileSetFromJson(std::string_view text) {
    ProfileSetReading reading;
    try {
        // The last two arguments make a syntax error throw, which the first handler relies on, and
        // let the text contain comments.
        const Json doc = Json::parse(text, nullptr, true, true);
        ReadProfiles(doc, reading);
    } catch (const nlohmann::json::parse_error& e) {
        reading.error = SyntaxError(e, text);
    } catch (const Refused& refused) {
        reading.error = refused.error;
    }
    // No half-read table gets out: after an error every record is all zeros.
    if (!reading.error.Empty()) {
        reading.table = ProfileTable{};
    }
    return reading;
}

}  // namespace ostra
