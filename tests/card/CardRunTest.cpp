#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card/CardLog.h"
#include "card/CardRun.h"
#include "image/Sha256.h"
#include "support/FaultyFileSystem.h"
#include "support/WriterFixture.h"
#include "system/CardEject.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/StartupFolder.h"

namespace ostra::test {

namespace {

Drive Card(const std::string& root, const std::string& id = "", const std::string& serial = "") {
    Drive drive;
    drive.root = root;
    drive.label = "CARD";
    drive.bytes = 1 << 20;
    drive.volumeId = id;
    drive.serial = serial;
    return drive;
}

CardRecord Ended(const Drive& drive, CardResult result) {
    CardRecord record;
    record.drive = drive;
    record.result = result;
    return record;
}

std::vector<std::string> Roots(const std::vector<CardRun::Arrival>& arrivals) {
    std::vector<std::string> roots;
    for (const CardRun::Arrival& arrival : arrivals) {
        roots.push_back(arrival.drive.root + (arrival.alreadyWritten ? " again" : ""));
    }
    return roots;
}

std::string Text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// Only cards put in after the start are taken; one put back after its write is only ejected,
// by its volume id (with the serial, where there is one) wherever it is mounted.
TEST(CardRun, WhichCardsAreTaken) {
    CardRun run({Card("/media/old/", "OLD-0001")}, 0);
    EXPECT_EQ(Roots(run.Update({Card("/media/old/", "OLD-0001")})), std::vector<std::string>{});
    const Drive a = Card("/media/A/", "AAAA-0001");
    const Drive b = Card("/media/B/", "BBBB-0002", "0x51");
    EXPECT_EQ(Roots(run.Update({Card("/media/old/", "OLD-0001"), a, b})),
              (std::vector<std::string>{"/media/A/", "/media/B/"}));
    // Still there while written: not taken twice.
    EXPECT_EQ(Roots(run.Update({a, b})), std::vector<std::string>{});
    run.Record(Ended(a, CardResult::Written));
    run.Record(Ended(b, CardResult::Failed));
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    // A back at another mount point: skipped; B failed, so it is written again; a card with
    // B's volume id but another serial is another card; one with no id is always written.
    EXPECT_EQ(
        Roots(run.Update({Card("/media/A1/", "AAAA-0001"), Card("/media/B/", "BBBB-0002", "0x51"),
                          Card("/media/C/", "BBBB-0002", "0x52"), Card("/media/D/")})),
        (std::vector<std::string>{"/media/A1/ again", "/media/B/", "/media/C/", "/media/D/"}));
    // The card that was there at the start, taken out and put back, is new.
    EXPECT_EQ(Roots(run.Update({Card("/media/old/", "OLD-0001")})),
              std::vector<std::string>{"/media/old/"});
}

// A card being formatted comes back under its new volume id: the same card on its way, not
// one put in; once written and taken out, it is a card of this run when it is put back.
TEST(CardRun, AFormattedCardComingBackIsTheSameCard) {
    CardRun run({}, 0);
    const Drive a = Card("/media/A/", "AAAA-0001");
    EXPECT_EQ(Roots(run.Update({a})), std::vector<std::string>{"/media/A/"});
    run.ExpectReturn("1234-ABCD");
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    const Drive back = Card("/media/NEW/", "1234-ABCD");
    EXPECT_EQ(Roots(run.Update({back})), std::vector<std::string>{});
    run.Record(Ended(back, CardResult::Written));
    EXPECT_EQ(Roots(run.Update({back})), std::vector<std::string>{});
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    EXPECT_EQ(Roots(run.Update({Card("/media/N1/", "1234-ABCD")})),
              std::vector<std::string>{"/media/N1/ again"});
}

// A card being checked comes back under its own volume id: not a card put in. Checked, then
// formatted, it ends under its new id; the old one is any card's again.
TEST(CardRun, ACheckedCardComingBackIsTheSameCard) {
    CardRun run({}, 0);
    const Drive a = Card("/media/A/", "AAAA-0001");
    EXPECT_EQ(Roots(run.Update({a})), std::vector<std::string>{"/media/A/"});
    run.ExpectReturn(a.volumeId);
    run.ExpectReturn("1234-ABCD");
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    EXPECT_EQ(Roots(run.Update({Card("/media/A1/", "AAAA-0001")})), std::vector<std::string>{});
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    const Drive back = Card("/media/NEW/", "1234-ABCD");
    EXPECT_EQ(Roots(run.Update({back})), std::vector<std::string>{});
    run.Record(Ended(back, CardResult::Written));
    run.ReturnEnded(a.volumeId);
    EXPECT_EQ(Roots(run.Update({})), std::vector<std::string>{});
    EXPECT_EQ(Roots(run.Update({Card("/media/A/", "AAAA-0001")})),
              std::vector<std::string>{"/media/A/"});
}

TEST(CardRun, TargetAndCount) {
    CardRun run({}, 2);
    EXPECT_EQ(run.CountText().English(), "0 written of 2, 0 failed");
    // Three cards at once for a target of two: the third is left alone.
    const auto arrivals = run.Update({Card("/a/", "1"), Card("/b/", "2"), Card("/c/", "3")});
    ASSERT_EQ(arrivals.size(), 3U);
    EXPECT_FALSE(arrivals[1].notNeeded);
    EXPECT_TRUE(arrivals[2].notNeeded);
    run.Record(Ended(arrivals[0].drive, CardResult::Written));
    run.Record(Ended(arrivals[1].drive, CardResult::Failed));
    // One failed: a card put in now is needed, and one already written is only ejected.
    const auto again = run.Update({Card("/a2/", "1"), Card("/d/", "4")});
    ASSERT_EQ(again.size(), 2U);
    EXPECT_TRUE(again[0].alreadyWritten);
    EXPECT_FALSE(again[1].notNeeded);
    run.Record(Ended(again[0].drive, CardResult::Skipped));
    EXPECT_FALSE(run.TargetReached());
    // A skipped card was never on its way to be written: one written and one writing still
    // make the target, and a card put in meanwhile is left alone.
    const auto meanwhile = run.Update({Card("/a2/", "1"), Card("/d/", "4"), Card("/e/", "5")});
    ASSERT_EQ(meanwhile.size(), 1U);
    EXPECT_TRUE(meanwhile[0].notNeeded);
    run.Record(Ended(again[1].drive, CardResult::Written));
    EXPECT_TRUE(run.TargetReached());
    EXPECT_EQ(run.CountText().English(), "2 written of 2, 1 failed, 1 skipped");
    // Once the target is met no card is taken.
    EXPECT_TRUE(run.Update({Card("/f/", "6")}).empty());
}

TEST(CardLog, RowsAreCsvAndTextFromCardsCannotBecomeFormulas) {
    CardRecord record = Ended(Card("/media/a,b \"x\"/", "1A2B-3C4D"), CardResult::Written);
    record.started = {2026, 12, 17, 9, 5, 7};
    record.clock = {2026, 12, 17, 9, 5, 7};
    record.profileDigest = std::string(64, 'f');
    record.firmwareVersion = "1.3.3";
    record.ejected = true;
    // A label as the card gives it, and the field that the row holds for it.
    const std::pair<std::string, std::string> labels[] = {
        {"CARD", "CARD"},
        {"", ""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"a=b", "a=b"},
    };
    for (const auto& [label, field] : labels) {
        record.drive.label = label;
        EXPECT_EQ(CardLogRow(record),
                  "2026-12-17 09:05:07," + field + ",1A2B-3C4D,1048576,\"/media/a,b \"\"x\"\"/\"," +
                      std::string(64, 'f') + ",1.3.3,2026-12-17 09:05:07,written,,ejected\r\n")
            << label;
    }
    // An eject's failure always holds a line break: the row stays one row.
    // A card whose size the system does not tell has none in its row.
    CardRecord failed = Ended(Card("/m/"), CardResult::Failed);
    failed.drive.bytes = 0;
    failed.started = {2026, 1, 2, 3, 4, 5};
    failed.messages = Phrase::Verbatim("File error: /m/record.bin: Input/output error");
    failed.ejectProblem =
        Phrase::Verbatim("The card was not found.\nEject it before you pull it out.");
    EXPECT_EQ(CardLogRow(failed),
              "2026-01-02 03:04:05,CARD,,,/m/,,,,failed,"
              "File error: /m/record.bin: Input/output error,"
              "\"not ejected: The card was not found.\nEject it before you pull it out.\"\r\n");
    // The columns in the order the manual gives them, one name for each field of a row.
    EXPECT_EQ(CardLogHeader(),
              "time,label,volume_id,size_bytes,mount_point,profile_sha256,firmware_version,"
              "clock_written,result,messages,eject\r\n");
}

// A new log, or an empty one (made by touch, or left by a crash), starts with its header; one
// with rows is added to, its last line ended first; what is no file is refused untouched.
TEST(CardLog, AddsToWhatIsThere) {
    TempDir dir;
    const std::string bom = "\xEF\xBB\xBF";
    const CardRecord row = Ended(Card("/m/"), CardResult::Skipped);
    const std::string header = bom + CardLogHeader();
    const struct {
        std::optional<std::string> before;  // nullopt: no file
        std::string after;
    } cases[] = {
        {std::nullopt, header + CardLogRow(row)},
        {"", header + CardLogRow(row)},
        {"kept,row", "kept,row\r\n" + CardLogRow(row)},
        {"kept,row\r\n", "kept,row\r\n" + CardLogRow(row)},
        {header, header + CardLogRow(row)},
    };
    NativeFileSystem files;
    for (const auto& c : cases) {
        const std::string path = dir.File("cards.csv");
        std::filesystem::remove(path);
        if (c.before) {
            WriteText(path, *c.before);
        }
        {
            CardLog log(files, path);
            log.Add(row);
        }
        EXPECT_EQ(Text(path), c.after) << (c.before ? *c.before : "no file");
    }
    std::filesystem::create_directory(dir.File("folder.csv"));
    EXPECT_THROW(CardLog(files, dir.File("folder.csv")), IoError);
    EXPECT_THROW(CardLog(files, dir.File("missing/x.csv")), IoError);
    EXPECT_EQ(DefaultCardLogPath("/home/ann/", {2026, 3, 4, 0, 0, 0}),
              "/home/ann/cards-2026-03-04.csv");
}

// A row that cannot be added whole (the disk fills up in the middle of it, or it does not reach
// the device) is refused with the log's name and leaves the rows before it exactly; the next
// row starts a line of its own.
TEST(CardLog, ARowThatFailsLeavesNoPartOfItself) {
    const CardRecord first = Ended(Card("/m/", "AAAA-0001"), CardResult::Written);
    const CardRecord second = Ended(Card("/n/", "BBBB-0002"), CardResult::Skipped);
    const struct {
        const char* fault;
        bool diskFull;
        const char* reason;
    } cases[] = {
        {"disk full", true, "No space left on device"},
        {"flush failed", false, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        FaultyFileSystem files;
        const std::string path = dir.File("cards.csv");
        CardLog log(files, path);
        log.Add(first);
        const std::string before = Text(path);
        if (c.diskFull) {
            files.failWriteNumber = files.writes + 1;
        } else {
            files.failSync = true;
        }
        try {
            log.Add(second);
            ADD_FAILURE() << "the row was taken";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(std::string(error.what()), path + ": " + c.reason);
        }
        EXPECT_EQ(Text(path), before);
        files.failSync = false;
        log.Add(second);
        EXPECT_EQ(Text(path), before + CardLogRow(second));
    }
}

class CardJobTest : public WriterTest {
  protected:
    CardJob Job() {
        CardJob job;
        job.request = Request("", true);
        job.now = [this] { return host.clock; };
        job.eject = [this](const std::string& root) {
            ejected.push_back(root);
            return ejectAnswer;
        };
        return job;
    }
    std::vector<std::string> ejected;
    EjectOutcome ejectAnswer = EjectOutcome::Done();
};

// Each card gets the clock of its own write, the image a card write makes, and is ejected.
TEST_F(CardJobTest, WritesWithTheClockOfItsTurnAndEjects) {
    WriteText(startup.File("v.txt"), "Major=1\r\nMinor=3\r\nBuild=3\r\n");
    WriteBytes(startup.File("m.bin"), std::vector<std::uint8_t>(700, 1));
    WriteBytes(startup.File("c.bin"), std::vector<std::uint8_t>(10, 2));
    host.controls.IncludeFirmware = true;
    const CardJob job = Job();
    EXPECT_TRUE(CheckWriteInputs(job.request, files).empty());
    const Drive card = Card(out.File(""), "1A2B-3C4D");
    host.clock = {2026, 12, 17, 10, 0, 1};
    const CardRecord record = WriteOneCard(job, card, files);
    EXPECT_EQ(record.result, CardResult::Written);
    EXPECT_EQ(record.clock, host.clock);
    EXPECT_EQ(record.firmwareVersion, "1.3.3");
    // The digest is that of the image's eight records, as sha256sum would give it.
    const std::vector<std::uint8_t> image = ReadBytes(out.File("record.bin"));
    Sha256 records;
    for (std::size_t slot = 0; slot < kProfileCount; ++slot) {
        records.Add(image.data() + (kFirstProfileSector + slot) * kSectorSize, kRecordBytes);
    }
    EXPECT_EQ(record.profileDigest, records.Hex());
    EXPECT_EQ(ejected, std::vector<std::string>{card.root});
    EXPECT_TRUE(record.ejected);

    // The same bytes as a single write with that clock.
    const std::string single = out.File("single.bin");
    ASSERT_TRUE(Write(single, true));
    EXPECT_EQ(ReadBytes(out.File("record.bin")), ReadBytes(single));
}

// A card that breaks off mid-write is a failed card with the system's reason; it is still
// ejected where it can be, and an eject that fails says why.
TEST_F(CardJobTest, FailedWriteAndFailedEject) {
    files.failWriteNumber = 3;
    ejectAnswer = EjectOutcome::Failed("gone", EjectFailure::Other);
    const CardRecord record = WriteOneCard(Job(), Card(out.File("")), files);
    EXPECT_EQ(record.result, CardResult::Failed);
    EXPECT_NE(record.messages.English().find("record.bin"), std::string::npos)
        << record.messages.English();
    EXPECT_FALSE(record.ejected);
    EXPECT_EQ(record.ejectProblem, EjectFailedMessage(ejectAnswer));
    EXPECT_TRUE(record.profileDigest.empty());
}

// A start-up folder given as a relative path serves every card of a run: a card's write leaves
// the working directory (so that it holds no card), and the folder must not depend on it.
TEST_F(CardJobTest, RelativeStartupFolderServesEveryCard) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(startup.Path().parent_path());
    CardJob job = Job();
    job.request.startupDir = ResolveStartupFolder(startup.Path().filename().string()).folder;
    NativeFileSystem native;
    TempDir second;
    const CardRecord first = WriteOneCard(job, Card(out.File("")), native);
    const CardRecord next = WriteOneCard(job, Card(second.File("")), native);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(job.request.startupDir, startup.File(""));
    EXPECT_EQ(first.result, CardResult::Written) << first.messages.English();
    EXPECT_EQ(next.result, CardResult::Written) << next.messages.English();
}

// The inputs are checked once, before any card: what is missing is said as a write would.
TEST_F(CardJobTest, InputsCheckedBeforeTheRun) {
    host.controls.IncludeFirmware = true;
    EXPECT_EQ(
        CheckWriteInputs(Job().request, files),
        (std::vector<UserMessage>{{settings.Messages.Warning3, startup.File("v.txt"), true}}));
    WriteText(startup.File("v.txt"), "Major=1\r\nMinor=3\r\nBuild=3\r\n");
    EXPECT_EQ(
        CheckWriteInputs(Job().request, files),
        (std::vector<UserMessage>{{settings.Messages.Warning3, startup.File("m.bin"), true}}));
    std::filesystem::remove(startup.File("SecFlow.bin"));
    host.controls.IncludeFirmware = false;
    EXPECT_EQ(CheckWriteInputs(Job().request, files),
              (std::vector<UserMessage>{
                  {settings.Messages.Warning3, startup.File("SecFlow.bin"), true}}));
    EXPECT_FALSE(std::filesystem::exists(out.File("record.bin")));
}

// "Format each card first": the card is formatted with its own label and the file system the
// SD rules give it, then written where the system mounted it again; what stops it is said, and
// a card nothing was done to is ejected.
TEST_F(CardJobTest, FormatEachCardFirst) {
    struct Case {
        const char* name;
        std::function<WholeCardFormatted()> format;  // run in place of the real format
        CardResult result;
        const char* messages;  // how the record's messages begin
        bool ejectedOld;       // the card as it came was ejected
    };
    const std::string mounted = WithoutSeparator(out.File(""));
    const auto formatted = [mounted](bool mountedAgain, std::vector<Phrase> notes) {
        WholeCardFormatted done;
        done.outcome.plan.kind = FileSystemKind::Fat32;
        done.returned = {mountedAgain ? mounted : std::string(), std::move(notes)};
        return done;
    };
    const std::vector<Case> cases = {
        {"formatted and mounted again", [&] { return formatted(true, {}); }, CardResult::Written,
         "formatted FAT32", false},
        {"with notes", [&] { return formatted(true, {Phrase::Verbatim("the label was cut")}); },
         CardResult::Written, "formatted FAT32; the label was cut", false},
        {"not mounted again",
         [&] {
             return formatted(false,
                              {Phrase::Verbatim("the system did not mount the new volume: no")});
         },
         CardResult::Failed,
         "formatted FAT32; the system did not mount the new volume: no; not written: the system "
         "did not mount the card again",
         false},
        {"card refused", []() -> WholeCardFormatted { throw CardRefused("the card is busy"); },
         CardResult::Failed, "not formatted: the card is busy", true},
        {"write fails",
         []() -> WholeCardFormatted { throw IoError("/dev/sdx", "Input/output error"); },
         CardResult::Failed, "not formatted: /dev/sdx: Input/output error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ejected.clear();
        std::filesystem::remove(out.File("record.bin"));
        std::vector<std::string> roots;
        std::optional<FormatOptions> given;
        CardJob job = Job();
        job.format = [&](const std::string& root, const FormatOptions& options) {
            roots.push_back(root);
            given = options;
            return c.format();
        };
        host.clock = {2026, 12, 17, 10, 0, 2};
        const Drive card = Card("/media/u/CARD/", "OLD1-0001", "0x51");
        const CardRecord record = WriteOneCard(job, card, files, {}, 0x1A2B3C4D);

        EXPECT_EQ(roots, std::vector<std::string>{card.root});
        ASSERT_TRUE(given.has_value());
        EXPECT_EQ(given->fileSystem, FileSystemChoice::Auto);
        EXPECT_EQ(given->label, "CARD");
        EXPECT_EQ(given->serial, 0x1A2B3C4DU);
        EXPECT_EQ(given->stamp.second, 2);
        EXPECT_FALSE(given->erase);
        EXPECT_EQ(record.result, c.result);
        EXPECT_EQ(record.messages.English().rfind(c.messages, 0), 0U) << record.messages.English();
        EXPECT_EQ(record.started, host.clock);
        const bool written = c.result == CardResult::Written;
        EXPECT_EQ(std::filesystem::exists(out.File("record.bin")), written);
        if (written) {
            // Written, ejected and logged where the card is now, by its new volume.
            EXPECT_EQ(record.drive.root, out.File(""));
            EXPECT_EQ(record.drive.volumeId, "1A2B-3C4D");
            EXPECT_EQ(record.drive.serial, "0x51");
            EXPECT_EQ(ejected, std::vector<std::string>{out.File("")});
            EXPECT_NE(CardLogRow(record).find("formatted FAT32"), std::string::npos);
        } else {
            EXPECT_EQ(ejected, c.ejectedOld ? std::vector<std::string>{card.root}
                                            : std::vector<std::string>{});
        }
    }
}

// "Check each card first (quick)": only a genuine card is written, where the system mounted it
// again after the probe; one that is not is ejected unwritten, its row saying why in the
// verdict's words; a card the probe could not reach says that.
TEST_F(CardJobTest, CheckEachCardFirst) {
    const std::string mounted = WithoutSeparator(out.File(""));
    const auto probed = [](ProbeVerdict verdict, bool mountedAgain, const std::string& at) {
        WholeCardProbed done;
        done.report.verdict = verdict;
        done.report.announcedBytes = std::uint64_t{1} << 30;
        done.report.usableBytes = 96ULL << 20;
        if (verdict != ProbeVerdict::Genuine) {
            done.report.failure =
                verdict == ProbeVerdict::Damaged ? CardFailure::IoError : CardFailure::Wraps;
            done.report.firstBadOffset = 96ULL << 20;
        }
        done.returned.mountPoint = mountedAgain ? at : std::string();
        return done;
    };
    const Drive card = Card("/media/u/CARD/", "OLD1-0001");
    struct Case {
        const char* name;
        std::function<WholeCardProbed()> check;  // run in place of the real probe
        CardResult result;
        const char* messages;              // how the record's messages begin
        std::vector<std::string> ejected;  // where the card was ejected
        const char* ejectProblem;
    };
    const std::vector<Case> cases = {
        {"genuine",
         [&] { return probed(ProbeVerdict::Genuine, true, mounted); },
         CardResult::Written,
         "checked: genuine",
         {out.File("")},
         ""},
        {"genuine, not mounted again",
         [&] { return probed(ProbeVerdict::Genuine, false, ""); },
         CardResult::Failed,
         "checked: genuine; not written: the system did not mount the card again",
         {},
         ""},
        {"counterfeit",
         [&] { return probed(ProbeVerdict::Counterfeit, true, mounted); },
         CardResult::Failed,
         "not written: This card stores only 96.0 MB of the 1.0 GB it claims. Recordings past "
         "that are written over earlier ones. Do not use it.",
         {out.File("")},
         ""},
        {"damaged",
         [&] { return probed(ProbeVerdict::Damaged, true, mounted); },
         CardResult::Failed,
         "not written: This card fails at 96.0 MB",
         {out.File("")},
         ""},
        {"counterfeit, not mounted again",
         [&] { return probed(ProbeVerdict::Counterfeit, false, ""); },
         CardResult::Failed,
         "not written: This card stores only",
         {},
         "the system did not mount it again"},
        {"card refused",
         []() -> WholeCardProbed { throw CardRefused("/dev/sdx is not checked: it is busy"); },
         CardResult::Failed,
         "not checked: /dev/sdx is not checked: it is busy",
         {card.root},
         ""},
        {"probe fails",
         []() -> WholeCardProbed { throw IoError("/dev/sdx", "Input/output error"); },
         CardResult::Failed,
         "not checked: /dev/sdx: Input/output error",
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ejected.clear();
        std::filesystem::remove(out.File("record.bin"));
        std::vector<std::string> roots;
        CardJob job = Job();
        job.check = [&](const std::string& root) {
            roots.push_back(root);
            return c.check();
        };
        host.clock = {2026, 12, 17, 10, 0, 3};
        const CardRecord record = WriteOneCard(job, card, files);

        EXPECT_EQ(roots, std::vector<std::string>{card.root});
        EXPECT_EQ(record.result, c.result);
        EXPECT_EQ(record.messages.English().rfind(c.messages, 0), 0U) << record.messages.English();
        EXPECT_EQ(record.started, host.clock);
        const bool written = c.result == CardResult::Written;
        EXPECT_EQ(std::filesystem::exists(out.File("record.bin")), written);
        EXPECT_EQ(ejected, c.ejected);
        EXPECT_EQ(record.ejected, !c.ejected.empty());
        EXPECT_EQ(record.ejectProblem.English(), c.ejectProblem);
        // The row says it as the record does, where the card is now.
        EXPECT_NE(CardLogRow(record).find(c.messages), std::string::npos) << CardLogRow(record);
        EXPECT_EQ(record.drive.volumeId, card.volumeId);
    }
}

// Both asked for: the check comes first, the format after it on the card where the system
// mounted it again; a card that is not genuine is not formatted either.
TEST_F(CardJobTest, CheckThenFormat) {
    const std::string mounted = WithoutSeparator(out.File(""));
    // Where the system mounts the checked card again, and its root as the program says it.
    const std::string again = WithoutSeparator(out.File("again"));
    const std::string againRoot = again + out.File("").back();
    for (const ProbeVerdict verdict : {ProbeVerdict::Genuine, ProbeVerdict::Counterfeit}) {
        SCOPED_TRACE(VerdictName(verdict));
        std::filesystem::remove(out.File("record.bin"));
        ejected.clear();
        std::vector<std::string> steps;
        CardJob job = Job();
        job.check = [&](const std::string& root) {
            steps.push_back("check " + root);
            WholeCardProbed done;
            done.report.verdict = verdict;
            done.report.announcedBytes = std::uint64_t{1} << 30;
            done.report.firstBadOffset = 96ULL << 20;
            done.returned.mountPoint = again;
            return done;
        };
        job.format = [&](const std::string& root, const FormatOptions&) {
            steps.push_back("format " + root);
            WholeCardFormatted done;
            done.outcome.plan.kind = FileSystemKind::Fat32;
            done.returned.mountPoint = mounted;
            return done;
        };
        const CardRecord record = WriteOneCard(job, Card("/media/u/CARD/"), files, {}, 0x1A2B3C4D);
        if (verdict == ProbeVerdict::Genuine) {
            EXPECT_EQ(steps,
                      (std::vector<std::string>{"check /media/u/CARD/", "format " + againRoot}));
            EXPECT_EQ(record.result, CardResult::Written);
            EXPECT_EQ(record.messages.English().rfind("checked: genuine; formatted FAT32", 0), 0U)
                << record.messages.English();
            EXPECT_EQ(record.drive.volumeId, "1A2B-3C4D");
        } else {
            EXPECT_EQ(steps, std::vector<std::string>{"check /media/u/CARD/"});
            EXPECT_EQ(record.result, CardResult::Failed);
            EXPECT_EQ(ejected, std::vector<std::string>{againRoot});
        }
    }
}

}  // namespace ostra::test
