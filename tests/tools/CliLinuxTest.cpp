// ostra-card where only POSIX allows it: file names that are not UTF-8, the environment set and
// unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "tools/CliFixture.h"

namespace ostra {
namespace {

using test::Cli;
using test::CliRun;
using test::CliTest;

// A file name that is not UTF-8 (an old card's, say) is kept whole beside its display form:
// every byte that is no part of a well-formed sequence as \xNN, a backslash doubled. Overlong
// forms, surrogates and what lies past U+10FFFF are not well-formed; the sequences at the edges
// of what is allowed are.
TEST_F(CliTest, InspectJsonKeepsNamesThatAreNotUtf8) {
    ASSERT_EQ(Cli({"write", "--startup-dir", dir.Text(), "--out", dir.File("p.bin")}).status, 0);
    const std::pair<std::string, std::string> names[] = {
        {"\xCF\xF0\xEE\xF4\xE8\xEB\xFC a\\b \xD0\x9F",
         "\\xCF\\xF0\\xEE\\xF4\\xE8\\xEB\\xFC a\\\\b \xD0\x9F"},
        // Overlong forms: "/" in two and in three bytes, DEL and NUL in two, "/" in four.
        {"a\xC0\xAF-\xE0\x80\xAF-\xC1\xBF\xC0\x80",
         "a\\xC0\\xAF-\\xE0\\x80\\xAF-\\xC1\\xBF\\xC0\\x80"},
        {"\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},
        {"\xED\xA0\x80 \xF4\x90\x80\x80 \xF5\x80\x80\x80",
         "\\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\xF5\\x80\\x80\\x80"},
        // Cut short, a lone continuation byte, and a lead byte at the very end.
        {"\xE2\x82 \x80 \xC3", "\\xE2\\x82 \\x80 \\xC3"},
        {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xFF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\\xF"
         "F"},
    };
    for (const auto& [name, escaped] : names) {
        const std::string odd = dir.File(name + ".bin");
        std::filesystem::copy_file(dir.File("p.bin"), odd);
        for (const std::string& path : {odd, odd + ".none"}) {
            const CliRun run = Cli({"inspect", "--json", path});
            EXPECT_EQ(run.status, path == odd ? 0 : 1) << run.err;
            const auto doc = nlohmann::ordered_json::parse(run.out);
            // The bytes beside the display form, both first.
            ASSERT_TRUE(doc.contains("fileEscaped")) << run.out;
            EXPECT_EQ(doc.begin().key(), "file");
            EXPECT_EQ(std::next(doc.begin()).key(), "fileEscaped");
            EXPECT_EQ(doc["fileEscaped"],
                      dir.File("") + escaped + ".bin" + (path == odd ? "" : ".none"));
            EXPECT_NE(doc["file"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
        }
    }
}

// Without --startup-dir, from a folder that holds none of the recorder's files: the per-user
// folder is made, and the message names the file that is missing there.
TEST(CliStartupFolderTest, PerUserFolderByDefault) {
    test::TempDir data;
    test::TempDir elsewhere;
    const std::string saved =
        std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", data.Text().c_str(), 1);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    CliRun run = Cli({"write", "--out", elsewhere.File("p.bin")});
    std::filesystem::current_path(cwd);
    if (saved.empty()) {
        ::unsetenv("XDG_DATA_HOME");
    } else {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "OstraManager"));
    EXPECT_NE(run.err.find("Error load system file " + data.File("OstraManager/SecFlow.bin")),
              std::string::npos)
        << run.err;

    // Without a full XDG_DATA_HOME or HOME there is no per-user folder: the command asks for
    // --startup-dir and creates nothing, neither at the root nor in the working directory.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "relative", 1);
    std::filesystem::current_path(elsewhere.Path());
    CliRun homeless = Cli({"write", "--out", elsewhere.File("p.bin")});
    std::filesystem::current_path(cwd);
    ::setenv("HOME", home.c_str(), 1);
    if (!saved.empty()) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    EXPECT_EQ(homeless.status, 2);
    EXPECT_NE(homeless.err.find("There is no per-user folder"), std::string::npos);
    EXPECT_NE(homeless.err.find("Give --startup-dir DIR."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

}  // namespace
}  // namespace ostra
