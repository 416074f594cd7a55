#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ostra::cli {

// A long step's progress on err: one line rewritten on a terminal, a line every tenth
// elsewhere (a log keeps them all).
class ProgressLine {
  public:
    // "erasing /dev/sdb", "checking /dev/sdb"
    ProgressLine(std::ostream& err, std::string doing);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // detail follows the percentage: "of 3.7 GB".
    void Show(std::uint64_t done, std::uint64_t total, const std::string& detail = "");

  private:
    std::ostream& err_;
    std::string doing_;
    bool terminal_;
    int shown_ = -1;
};

}  // namespace ostra::cli
