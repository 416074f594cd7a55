// Ejects the block device named on the command line through the disk service and says how it
// went, for the test that runs it against a fake service.
#include <cstdio>

#include "system/CardEjectLinux.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const ostra::EjectOutcome outcome = ostra::EjectBlockDevice(argv[1]);
    if (outcome.ejected) {
        std::printf("ejected\n");
        return 0;
    }
    static const char* const kCauses[] = {"not allowed", "busy", "no disk service", "no system bus",
                                          "other"};
    std::printf("failed: %s: %s\n", kCauses[static_cast<int>(outcome.cause)],
                outcome.reason.c_str());
    return 0;
}
