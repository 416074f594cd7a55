#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/WriterFixture.h"
#include "tools/Command.h"

namespace ostra::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(dir.File("SecProfile.bin"), SystemFileBytes(1));
        WriteBytes(dir.File("SecFlow.bin"), SystemFileBytes(2));
        WriteBytes(dir.File("SecVideo.bin"), SystemFileBytes(3));
    }
    TempDir dir;
};

}  // namespace ostra::test
