// Walks any bytes as a settings file, the way the text overrides and the firmware reader do,
// and checks what the reader hands out against its line rules.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "config/IniReader.h"

namespace {

// Keys lose spaces and tabs, values lose tabs; section names keep both.
void CheckText(const std::string& text, bool isKey, bool isValue = false) {
    if (text.size() > 99) {
        ostra::fuzz::OracleFailed("a text longer than a line");
    }
    for (char c : text) {
        if (c == '\r' || c == '\0') {
            ostra::fuzz::OracleFailed("a line end or NUL inside a text");
        }
        if (isKey && (c == ' ' || c == '\t')) {
            ostra::fuzz::OracleFailed("a space or tab inside a key");
        }
        if (isValue && c == '\t') {
            ostra::fuzz::OracleFailed("a tab inside a value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ostra::fuzz::WriteScratchFile(data, size);
    for (bool requireSection : {true, false}) {
        ostra::IniReader reader;
        if (!reader.Open(path)) {
            return 0;
        }
        std::string name;
        std::string key;
        std::string value;
        // Each call moves a position forward by at least one byte or ends the walk, so the
        // number of calls is bounded by the size; a loop past that bound is a finding.
        std::size_t calls = 0;
        const std::size_t bound = 4 * size + 8;
        std::uint64_t lastSection = 0;
        while (reader.NextKey(key, value, true, false) == ostra::IniReader::KeyRead) {
            CheckText(key, true);
            CheckText(value, false, true);
            if (!value.empty() && value.front() == ' ') {
                ostra::fuzz::OracleFailed("a trimmed value starts with a space");
            }
            if (++calls > bound) {
                ostra::fuzz::OracleFailed("the key scan does not end");
            }
        }
        while (reader.NextSection(name)) {
            CheckText(name, false);
            if (reader.SectionPos() <= lastSection) {
                ostra::fuzz::OracleFailed("SectionPos did not move forward");
            }
            lastSection = reader.SectionPos();
            ostra::IniReader::KeyResult result;
            while ((result = reader.NextKey(key, value, requireSection, true)) ==
                   ostra::IniReader::KeyRead) {
                CheckText(key, true);
                CheckText(value, false, true);
                if (++calls > bound) {
                    ostra::fuzz::OracleFailed("the key scan does not end");
                }
            }
            if (result == ostra::IniReader::NoSection) {
                ostra::fuzz::OracleFailed("NoSection after a header was found");
            }
            if (++calls > bound) {
                ostra::fuzz::OracleFailed("the section scan does not end");
            }
        }
    }
    return 0;
}
