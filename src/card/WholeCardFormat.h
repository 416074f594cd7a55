#pragma once

#include <cstdint>
#include <string>

#include "card/CardFormat.h"
#include "system/WholeCard.h"

namespace ostra {

// A physical card formatted from what the user named to the card back in the system: the
// window, `ostra-card format` and a run of many cards go through here. FindWholeCard says which
// card it is; the user is asked FormatQuestion; then FormatWholeCard does the rest.

// The layout the card would get, checked before it is unmounted or opened: FormatRefused says
// why it cannot take it.
FormatPlan CheckCardFormat(const WholeCard& card, const FormatOptions& options);

// "Format CARD (31.9 GB, /dev/sdb)? Everything on it is lost."
Phrase FormatQuestion(const WholeCard& card);
// What the card is called in the question and in messages: its label, else its device.
std::string CardName(const WholeCard& card);
// The card as the question and the dialogs name it: "CARD (31.9 GB, /dev/sdb)".
Phrase CardTitle(const WholeCard& card);

struct WholeCardFormatted {
    FormatOutcome outcome;
    CardReturned returned;  // where the system mounted the new volume, and what went amiss
};

// Unmounts the card, opens it whole, formats it and gives it back to the system, which mounts
// the new volume. CardRefused when it cannot be opened, FormatRefused when it cannot take the
// layout (nothing written then), IoError naming the device when a write fails.
WholeCardFormatted FormatWholeCard(const WholeCard& card, const FormatOptions& options,
                                   const FormatProgress& progress = {});

// A file system's id as the systems show it: "1A2B-3C4D".
std::string VolumeIdText(std::uint32_t serial);

}  // namespace ostra
