// Loads any bytes as a profile image and checks the table against the loader's end states.
#include <cstdint>

#include "FuzzSupport.h"
#include "common/Notifier.h"
#include "image/ProfileImageLoader.h"
#include "profile/BuiltInProfiles.h"

namespace {

class CountingNotifier : public ostra::Notifier {
  public:
    void Show(const std::string&) override { ++shown; }
    bool AskYesNo(const std::string&) override { return false; }
    int shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostra;
    const std::string path = fuzz::WriteScratchFile(data, size);
    ProfileTable table;
    CountingNotifier notifier;
    const bool ok = LoadProfileImage(path, 0, 7, table, notifier);
    if (notifier.shown != 0) {
        fuzz::OracleFailed("a record that passed the test made the conversion complain");
    }
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        const ProfileRecord& r = table[slot];
        if (!(r == MakeBuiltInProfile(slot))) {
            if (r[word::EndMark] != kEndMarkValue || r.Unsigned(word::FrameSize) > 5 ||
                r.Unsigned(word::Fps) > 4 || r.Unsigned(word::Color) > 1 ||
                r.Unsigned(word::SampleRate) > 1 || r.Unsigned(word::Motion) > 1 ||
                r.Unsigned(word::Sensitivity) > 130) {
                fuzz::OracleFailed("a loaded slot is not in editing form");
            }
        }
    }
    if (size < 4608 && (ok || !(table[0] == MakeBuiltInProfile(0)))) {
        fuzz::OracleFailed("a file shorter than nine sectors loaded something");
    }
    return 0;
}
