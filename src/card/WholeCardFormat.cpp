#include "card/WholeCardFormat.h"

#include <cstdio>
#include <memory>

#include "system/IoError.h"
#include "system/RemovableDrives.h"

namespace ostra {

namespace {

// The card as the system describes it before it is opened: enough to plan its layout, so that
// a card that cannot take it is refused before anything is unmounted.
class DescribedCard : public BlockDevice {
  public:
    explicit DescribedCard(const WholeCard& card) : card_(card) {}
    const std::string& Name() const override { return card_.device; }
    std::uint64_t SizeBytes() const override { return card_.bytes; }
    std::uint32_t SectorSize() const override { return card_.sectorSize; }
    void Read(std::uint64_t, std::span<std::uint8_t>) override { NotOpen(); }
    void Write(std::uint64_t, std::span<const std::uint8_t>) override { NotOpen(); }
    void Flush() override { NotOpen(); }

  private:
    [[noreturn]] void NotOpen() const {
        throw IoError(card_.device, Say("card", "the card is not open"));
    }
    const WholeCard& card_;
};

}  // namespace

FormatPlan CheckCardFormat(const WholeCard& card, const FormatOptions& options) {
    return PlanCardFormat(DescribedCard(card), options);
}

std::string CardName(const WholeCard& card) {
    return card.label.empty() ? card.device : card.label;
}

Phrase CardTitle(const WholeCard& card) {
    return Phrase::Untranslated("%1 (%2, %3)")
        .With(CardName(card), SizeText(card.bytes), card.device);
}

Phrase FormatQuestion(const WholeCard& card) {
    return Say("card", "Format %1? Everything on it is lost.").With(CardTitle(card));
}

WholeCardFormatted FormatWholeCard(const WholeCard& card, const FormatOptions& options,
                                   const FormatProgress& progress) {
    CheckCardFormat(card, options);
    const std::unique_ptr<OpenedCard> opened = OpenWholeCard(card);
    WholeCardFormatted done;
    done.outcome = FormatCard(opened->Device(), options, progress);
    done.returned = opened->Return(VolumeIdText(options.serial));
    return done;
}

std::string VolumeIdText(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

}  // namespace ostra
