#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/IniReader.h"
#include "support/TempDir.h"

namespace ostra {
namespace {

using test::TempDir;

// What a full walk gives: sections as "[name]" and keys as "key=value", in order.
struct Walk {
    std::vector<std::string> items;
};

class IniReaderTest : public ::testing::Test {
  protected:
    IniReader& Open(const std::string& text) {
        test::WriteText(dir.File("c.ini"), text);
        reader = std::make_unique<IniReader>();
        EXPECT_TRUE(reader->Open(dir.File("c.ini")));
        return *reader;
    }
    // Walks the file as the overrides do: every header, then its keys until the section ends.
    std::vector<std::string> WalkAll(const std::string& text, bool trim = true) {
        IniReader& r = Open(text);
        std::vector<std::string> out;
        std::string name;
        while (r.NextSection(name)) {
            out.push_back("[" + name + "]");
            std::string key;
            std::string value;
            while (r.NextKey(key, value, trim, true) == IniReader::KeyRead) {
                out.push_back(key + "=" + value);
            }
        }
        return out;
    }
    TempDir dir;
    std::unique_ptr<IniReader> reader;
};

TEST_F(IniReaderTest, OpenMissingFileFails) {
    IniReader r;
    EXPECT_FALSE(r.Open(dir.File("none.ini")));
    EXPECT_FALSE(r.IsOpen());
    std::string name = "kept";
    EXPECT_FALSE(r.NextSection(name));
    EXPECT_EQ(name, "kept");
}

TEST_F(IniReaderTest, HeaderRules) {
    const std::string text =
        "abc[Total]def\r\n"
        "[ Total ]\r\n"
        "[]\r\n"
        "]x[y\r\n"
        "no header here\r\n"
        "[open only\r\n"
        "Prof1=[A]\r\n";
    IniReader& r = Open(text);
    std::vector<std::string> names;
    std::string name;
    while (r.NextSection(name)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Total", " Total ", "", "y", "A"}));
}

TEST_F(IniReaderTest, KeyLineRules) {
    const std::string text =
        "[S]\r\n"
        "Button Save = Load all  \r\n"
        "\tKey\t=\tva\tl\r\n"
        "a=b=c\r\n"
        "=rest\r\n"
        "empty=\r\n"
        "\r\n"
        "   \r\n"
        "; comment\r\n"
        "[A=B]\r\n"
        "after=1\r\n";
    EXPECT_EQ(WalkAll(text),
              (std::vector<std::string>{"[S]", "ButtonSave=Load all  ", "Key=val", "a=b=c", "=rest",
                                        "empty=", "[A=B]", "after=1"}));
    EXPECT_EQ(WalkAll(text, false)[1], "ButtonSave= Load all  ");
}

TEST_F(IniReaderTest, LineEndsAndLengths) {
    const std::string line99(99, 'x');
    const std::string line100(100, 'y');
    // CR alone ends a line and swallows the next byte; the last line needs no line end.
    EXPECT_EQ(WalkAll("[S]\rka=1\rkb=2"), (std::vector<std::string>{"[S]", "a=1", "b=2"}));
    // A file ending in a lone CR reads like one ending in CR LF.
    EXPECT_EQ(WalkAll("[S]\r\na=1\r"), (std::vector<std::string>{"[S]", "a=1"}));
    // 99 characters are read; 100 stop all reading at that line.
    EXPECT_EQ(WalkAll("[S]\r\nk=" + line99.substr(2) + "\r\nz=1\r\n"),
              (std::vector<std::string>{"[S]", "k=" + line99.substr(2), "z=1"}));
    EXPECT_EQ(WalkAll("[S]\r\na=1\r\n" + line100 + "\r\n[T]\r\nb=2\r\n"),
              (std::vector<std::string>{"[S]", "a=1"}));
    // A NUL cuts its line.
    EXPECT_EQ(WalkAll(std::string("[S]\r\na=1\0junk\r\nb=2\r\n", 20)),
              (std::vector<std::string>{"[S]", "a=1", "b=2"}));
    // Line feeds only: a short file is one line, a long one reads as empty.
    EXPECT_EQ(WalkAll("[S]\na=1\n"), (std::vector<std::string>{"[S]"}));
    EXPECT_EQ(WalkAll("[S]\n" + std::string(120, 'a') + "\n"), (std::vector<std::string>{}));
}

TEST_F(IniReaderTest, ReadLineWindow) {
    IniReader& r = Open("ab\r\ncd");
    std::string line;
    std::uint64_t next = 0;
    ASSERT_TRUE(r.ReadLine(line, 0, next));
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(next, 4U);
    ASSERT_TRUE(r.ReadLine(line, next, next));
    EXPECT_EQ(line, "cd");
    EXPECT_EQ(next, 6U);
    EXPECT_FALSE(r.ReadLine(line, next, next));
    EXPECT_EQ(line, "cd");
}

TEST_F(IniReaderTest, SectionEndRepeatsUntilNextSection) {
    IniReader& r = Open("top=1\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    std::string key;
    std::string value;
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::NoSection);
    EXPECT_EQ(r.NextKey(key, value, true, false), IniReader::KeyRead);
    EXPECT_EQ(key + "=" + value, "top=1");
    EXPECT_EQ(r.NextKey(key, value, true, false), IniReader::SectionEnd);
    EXPECT_EQ(r.NextKey(key, value, true, false), IniReader::SectionEnd);
    EXPECT_EQ(key, "top");
    std::string name;
    ASSERT_TRUE(r.NextSection(name));
    EXPECT_EQ(name, "A");
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::KeyRead);
    EXPECT_EQ(key, "x");
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::SectionEnd);
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::SectionEnd);
    ASSERT_TRUE(r.NextSection(name));
    EXPECT_EQ(name, "B");
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::KeyRead);
    EXPECT_EQ(key + "=" + value, "y=2");
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::EndOfFile);
    EXPECT_EQ(key + "=" + value, "y=2");
}

TEST_F(IniReaderTest, NextSectionSkipsUnreadKeysAndSeesBracketedValues) {
    // Skipping a section's keys, the header scan takes a bracketed value as a header.
    IniReader& r = Open("[Skip]\r\nk=[Total]\r\nAppName=X\r\n");
    std::string name;
    ASSERT_TRUE(r.NextSection(name));
    EXPECT_EQ(name, "Skip");
    ASSERT_TRUE(r.NextSection(name));
    EXPECT_EQ(name, "Total");
    std::string key;
    std::string value;
    EXPECT_EQ(r.NextKey(key, value, true, true), IniReader::KeyRead);
    EXPECT_EQ(key + "=" + value, "AppName=X");
}

}  // namespace
}  // namespace ostra
