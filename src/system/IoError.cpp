#include "system/IoError.h"

#include <cstring>

namespace ostra {

std::string SystemReason(int errorNumber) {
    if (errorNumber == 0) {
        return "input/output error";
    }
    return std::strerror(errorNumber);
}

}  // namespace ostra
