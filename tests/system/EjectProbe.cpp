// Ejects the block device named on the command line through the disk service and says how it
// went, for the test that runs it against a fake service.
#include <cstdio>

#include "system/CardEject.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const ostra::EjectOutcome outcome = ostra::EjectBlockDevice(argv[1]);
    std::printf(outcome.ejected ? "ejected\n" : "failed: %s\n", outcome.reason.c_str());
    return 0;
}
