#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/MessageTexts.h"
#include "config/TextTarget.h"

namespace ostra {

// Resets `settings` to the built-in values, then applies config.ini at `path`: [Total] always,
// every other known section only when AllSections is set. Keys apply in file order, exactly
// and with case. Returns whether the file could be opened; nothing is reported.
bool ApplyTextOverrides(const std::string& path, bool AllSections, TextTarget& target,
                        InterfaceSettings& settings);

// The About rule: the text built from the `a` keys of the first [About] section (each value
// followed by a line feed), or nullopt when the file does not open or has no such section.
std::optional<std::string> ReadAboutText(const std::string& path);

// Every control whose text config.ini can replace, as (dialog, control id), in table order.
struct ControlRef {
    Dialog dialog;
    int id;
};
std::vector<ControlRef> OverriddenControls();

// [InitFile] number rules. ModeType and VccControl: decimal digits modulo 2^32, 0 at the first
// non-digit. IllumCfg and SleepCfg: 3 at the first non-digit and for anything above 3.
std::uint32_t ParseWrappingSetting(const std::string& value);
std::uint32_t ParseSmallSetting(const std::string& value);

}  // namespace ostra
