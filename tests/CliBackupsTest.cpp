// quirnel-cli's backups and restore.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "support/JsonValue.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"

namespace {

using namespace clitest;

// A copy kept by the core as the window keeps it, listed and restored by
// the command line; a copy from another folder, though kept later, listed
// after the file's own, as the window lists it, and restored only with --yes.
TEST_F(CliTest, BackupsAndRestoreAcrossFrontEnds) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    // The copy is kept with the English bytes while the file holds the German ones, so a restore
    // can be told apart from no change; the test's size checks take both menu files to be 25000
    // bytes long.
    const Bytes before = FullMenuFile(English()).bytes, now = FullMenuFile(German()).bytes;
    WriteAll(file, now);
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(1);
    // Kept an hour in the past, so the copy from the other folder, kept 30 minutes later, is the
    // newer of the two by time.
    const backups::KeptCopy kept = backups::Keep(backupsFolder, file, before, when);
    std::filesystem::create_directories(dir / "elsewhere");
    const Bytes elsewhere = Pattern(25000, 11);
    // The other folder's copy holds a 25000-byte pattern, which is neither menu file, so restoring
    // it shows up plainly in the file's bytes.
    const backups::KeptCopy other =
        backups::Keep(backupsFolder, dir / "elsewhere" / "topmenu_plugin.rco", elsewhere, when + std::chrono::minutes(30));

    const ProgramRun list = Cli({"backups", P(file)});
    EXPECT_EQ(list.status, 0) << list.err;
    // The row's first field, its time, is left out of the match; after it come the size, where the
    // copy came from, what it holds and the copy's file name, separated by tabs.
    const std::string keptLine = "\t25000 bytes\tthis file\ta menu file of the English edition\t" +
                                 P(kept.path.filename()) + "\n";
    EXPECT_NE(list.out.find(keptLine), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\t25000 bytes\tother folder: " + P(dir / "elsewhere") + "\t"), std::string::npos) << list.out;
    // The other folder's copy is the later one, yet it must come after this file's own copy, so
    // the listing is not ordered by time alone.
    EXPECT_LT(list.out.find(keptLine), list.out.find(P(dir / "elsewhere"))) << "the file's own copy first";

    // With no --copy, restore takes the file's own copy and passes over the later one from the
    // other folder.
    const ProgramRun restored = Cli({"restore", P(file)});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_NE(restored.out.find(Q(file) + " is restored to its copy " + Q(kept.path.filename()) + " of "), std::string::npos) << restored.out;
    // The German bytes the file held before the restore are kept as a new backup.
    EXPECT_NE(restored.out.find("The bytes it held are kept as "), std::string::npos);

    // A copy that came from another folder needs a Yes: without --yes the status is 1 and the file
    // keeps the English bytes it got from the restore.
    const ProgramRun no = Cli({"restore", P(file), "--copy", P(other.path.filename())});
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find("This copy came from " + Q(dir / "elsewhere" / "topmenu_plugin.rco") + ", not from " + Q(file)),
              std::string::npos)
        << no.err;
    EXPECT_NE(no.err.find("Its current bytes are kept as a backup first. (--yes answers Yes)\n"), std::string::npos);
    EXPECT_EQ(ReadAll(file), before);
    const ProgramRun yes = Cli({"restore", P(file), "--copy", P(other.path.filename()), "--yes"});
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(ReadAll(file), elsewhere);

    // An unknown copy name is refused with status 1 and leaves the file as the --yes restore left
    // it.
    const ProgramRun unknown = Cli({"restore", P(file), "--copy", "no such copy.rco"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("there is no backup \"no such copy.rco\" of \"topmenu_plugin.rco\""), std::string::npos)
        << unknown.err;
    EXPECT_EQ(ReadAll(file), elsewhere);
    // The only copy kept from the other folder was of topmenu_plugin.rco, so opening_plugin.rco
    // there has no backups of its own.
    const ProgramRun noneOfItsOwn = Cli({"restore", P(dir / "elsewhere" / "opening_plugin.rco")});
    EXPECT_EQ(noneOfItsOwn.status, 1);
    EXPECT_NE(noneOfItsOwn.err.find("there is no backup of"), std::string::npos) << noneOfItsOwn.err;
}


// The list as JSON, and the times of a copy whose bytes the file held again
// later: when first kept (the time in its name) and when again; the rows
// ordered by the last time, newest first.
TEST_F(CliTest, BackupsListsTimesAndMarks) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    WriteAll(file, FullMenuFile(German()).bytes);
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(2);
    const Bytes first = FullMenuFile(English()).bytes, second = Pattern(25000, 3);
    const backups::KeptCopy again = backups::Keep(backupsFolder, file, first, when);
    const backups::KeptCopy between = backups::Keep(backupsFolder, file, second, when + std::chrono::seconds(20));
    // These are the first copy's bytes again, 45 s later: the test expects no new row, only an
    // "again" time on the row of the first copy.
    backups::Keep(backupsFolder, file, first, when + std::chrono::seconds(45));  // the same bytes again
    std::filesystem::create_directories(dir / "elsewhere");
    // Kept 5 minutes later than any copy of this file, yet it is expected in the third row, after
    // both of the file's own copies.
    const backups::KeptCopy other =
        backups::Keep(backupsFolder, dir / "elsewhere" / "topmenu_plugin.rco", second, when + std::chrono::minutes(5));
    // A copy kept before records were: of unknown origin, listed last.
    const backups::KeptCopy unknown = backups::Keep(backupsFolder, file, Pattern(25000, 4), when - std::chrono::hours(1));
    // With its record removed, the copy is listed with an unknown origin, even though it was kept
    // from this very file.
    std::filesystem::remove(backups::RecordPath(unknown.path));
    copiesWithoutRecord.push_back(unknown.path);
    // Formats a time as local "YYYY-MM-DD HH:MM:SS"; with date false, the first 11 characters are
    // cut, leaving "HH:MM:SS".
    const auto shown = [](std::chrono::system_clock::time_point time, bool date) {
        const backups::BackupTime t = backups::LocalTime(time);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
        return std::string(date ? text : text + 11);
    };
    // The time again alone, with its date where it is another day.
    const bool sameDay = shown(when, true).substr(0, 10) == shown(when + std::chrono::seconds(45), true).substr(0, 10);
    // For example, a first copy kept at 23:59:30 is held again at 00:00:15 the next day, so the
    // again time must show its date too.
    const std::string firstKept = shown(when, true), keptAgain = shown(when + std::chrono::seconds(45), !sameDay);

    const ProgramRun plain = Cli({"backups", P(file)});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // Splits the output at each '\n'; a last piece with no '\n' after it is not counted as a row.
    const std::vector<std::string> rows = [&] {
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = plain.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(plain.out.substr(at, end - at));
        return lines;
    }();
    // The four rows, in order: the copy held again, the copy from 20 s, the other folder's copy,
    // and the copy with no record.
    ASSERT_EQ(rows.size(), 4u) << plain.out;
    EXPECT_EQ(rows[0].substr(0, rows[0].find('\t')), firstKept + ", again " + keptAgain) << rows[0];
    EXPECT_NE(rows[0].find("\tthis file\t"), std::string::npos) << rows[0];
    // The row carries the first copy's file name, so holding the same bytes again made no second
    // copy.
    EXPECT_EQ(rows[0].substr(rows[0].rfind('\t') + 1), P(again.path.filename()));
    // The copy from 20 s was never held again, so its time stands alone, always with its date.
    EXPECT_EQ(rows[1].substr(0, rows[1].find('\t')), shown(when + std::chrono::seconds(20), true)) << rows[1];
    EXPECT_NE(rows[2].find("\tother folder: " + P(dir / "elsewhere") + "\t"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("\torigin unknown\t"), std::string::npos) << rows[3];

    const ProgramRun json = Cli({"backups", P(file), "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::optional<JsonValue> list = ParseJson(json.out);
    ASSERT_TRUE(list) << json.out;
    ASSERT_EQ(list->items.size(), 4u);
    // The JSON items come in the same order as the plain rows.
    const JsonValue &newest = list->items[0], &older = list->items[1], &elsewhere = list->items[2];
    EXPECT_EQ(newest["copy"].text, P(again.path.filename()));
    EXPECT_EQ(newest["kept"].text, firstKept);
    EXPECT_EQ(newest["again"].text, keptAgain);
    EXPECT_EQ(newest["size"].number, 25000);
    EXPECT_EQ(newest["from"].text, "this file");
    EXPECT_EQ(newest["origin"].text, P(backups::OriginPath(file)));
    EXPECT_EQ(newest["holds"].text, "a menu file of the English edition");
    EXPECT_EQ(older["copy"].text, P(between.path.filename()));
    // A copy that was never held again has null, not an empty text.
    EXPECT_EQ(older["again"].kind, JsonValue::Kind::Null);
    EXPECT_EQ(elsewhere["copy"].text, P(other.path.filename()));
    EXPECT_EQ(elsewhere["from"].text, "other folder");
    EXPECT_EQ(list->items[3]["from"].text, "origin unknown");
    // With no record, the origin is null and "from" says "origin unknown".
    EXPECT_EQ(list->items[3]["origin"].kind, JsonValue::Kind::Null);
}

// A copy kept later than the one restore would take, whose record cannot
// be read: no restore without a choice; with --copy and --yes, it is restored.
TEST_F(CliTest, RestoreRefusesToPassOverAnUnreadableRecord) {
    const std::filesystem::path file = dir / "topmenu_plugin.rco";
    const Bytes now = FullMenuFile(German()).bytes, older = FullMenuFile(English()).bytes, newer = Pattern(25000, 8);
    WriteAll(file, now);
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(1);
    backups::Keep(backupsFolder, file, older, when);
    // The later copy, one minute after the English one, whose record is damaged on the next line.
    const backups::KeptCopy unreadable = backups::Keep(backupsFolder, file, newer, when + std::chrono::minutes(1));
    // A single '?' cannot be read as a record, so restore cannot tell where this copy came from.
    WriteAll(backups::RecordPath(unreadable.path), Bytes{'?'});
    copiesWithoutRecord.push_back(unreadable.path);

    // Restore would take the older English copy, but it refuses to pass over a later copy it
    // cannot check, names that copy and leaves the file as it was.
    const ProgramRun refused = Cli({"restore", P(file)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(Q(unreadable.path.filename())), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("cannot be checked: its record is damaged"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadAll(file), now);
    // Choosing the unchecked copy by name is still refused without --yes, and the file keeps its
    // German bytes.
    const ProgramRun asked = Cli({"restore", P(file), "--copy", P(unreadable.path.filename())});
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find("unchecked copy " + Q(unreadable.path.filename())), std::string::npos) << asked.err;
    EXPECT_EQ(ReadAll(file), now);
    const ProgramRun chosen = Cli({"restore", P(file), "--copy", P(unreadable.path.filename()), "--yes"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(ReadAll(file), newer);
}

}  // namespace
