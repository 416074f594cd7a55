#include "tools/ProgressLine.h"

#include <ostream>
#include <utility>

#include "system/CommandLine.h"

namespace ostra::cli {

ProgressLine::ProgressLine(std::ostream& err, std::string doing)
    : err_(err), doing_(std::move(doing)), terminal_(ErrorIsTerminal()) {}

ProgressLine::~ProgressLine() {
    if (terminal_ && shown_ >= 0) {
        err_ << "\n" << std::flush;
    }
}

void ProgressLine::Show(std::uint64_t done, std::uint64_t total, const std::string& detail) {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    const int step = terminal_ ? 1 : 10;
    if (percent / step == shown_ / step && shown_ >= 0) {
        return;
    }
    shown_ = percent;
    err_ << (terminal_ ? "\r" : "") << doing_ << ": " << percent << "%"
         << (detail.empty() ? "" : " " + detail) << (terminal_ ? "" : "\n") << std::flush;
}

}  // namespace ostra::cli
