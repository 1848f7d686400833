// Files known by what the system opens: every path that reaches a copy in
// the backups folder is refused as the target of an action, and every path
// that reaches a real file gives its record the file's resolved path. Also
// what a record held by another program, a changed copy and the clean-up's
// own names do.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "backups/BackupCleanUp.h"
#include "backups/Backups.h"
#include "backups/RestoreList.h"
#include "menutext/MenuFile.h"
#include "startsound/StartupSound.h"
#include "support/TestSupport.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace testsupport;
using namespace backups;
namespace fs = std::filesystem;

namespace {

// path with more text after it, as typed: "dir" "/" is "dir/".
fs::path Typed(fs::path path, const char* more) { return path += more; }

// A path that reaches target, made in the scratch folder where with the
// name name (where a row can give the file another name).
struct Row {
    const char* what;
    bool renames;  // the path may end in a name of its own
    std::function<fs::path(const fs::path& target, const fs::path& where, const fs::path& name)> reach;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
#ifndef _WIN32  // symbolic links need a privilege there
        // dd/a/link -> ../b/sub: "dd/a/link/../x" is dd/b/x, not dd/a/x.
        {"'..' after a symbolic link", false,
         [](const fs::path& target, const fs::path& where, const fs::path&) {
             fs::create_directories(target.parent_path() / "sub");
             fs::create_directories(where / "a");
             fs::create_directory_symlink(target.parent_path() / "sub", where / "a" / "link");
             return where / "a" / "link" / ".." / target.filename();
         }},
        {"a symbolic link", true,
         [](const fs::path& target, const fs::path& where, const fs::path& name) {
             fs::create_directories(where);
             fs::create_symlink(target, where / name);
             return where / name;
         }},
#endif
        {"a hard link", true,
         [](const fs::path& target, const fs::path& where, const fs::path& name) {
             fs::create_directories(where);
             fs::create_hard_link(target, where / name);
             return where / name;
         }},
        {"another spelling", false,
         [](const fs::path& target, const fs::path&, const fs::path&) {
             return Typed(target.parent_path(), "//./") += target.filename();
         }},
        {"the path itself", false, [](const fs::path& target, const fs::path&, const fs::path&) { return target; }},
    };
    return rows;
}

const auto& English() { return menutext::ProfileFor(menutext::Language::English); }
void Quiet(const std::string&) {}

std::string RefusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "done";
}

// Each row as the target of each action that writes, where the file it
// reaches is a copy: refused, and the copy, its record and the user's files
// unchanged. The backups folder is also given with a trailing separator.
TEST(FilesByIdentity, ACopyByAnyPathIsRefusedByEveryAction) {
    using namespace startsound;
    TempDir dir;
    const fs::path backups = dir / "Backups";
    WriteAll(dir / "topmenu_plugin.rco", FullMenuFile(English()).bytes);
    WriteAll(dir / "opening_plugin.rco", OpeningFile(1));
    WriteAll(dir / "new.vag", VagSound(1000, 2));
    const fs::path menuCopy = Keep(backups, dir / "topmenu_plugin.rco", FullMenuFile(English()).bytes).path;
    const fs::path openingCopy = Keep(backups, dir / "opening_plugin.rco", OpeningFile(1)).path;
    const fs::path vagCopy = Keep(backups, dir / "new.vag", VagSound(1000, 2)).path;
    const fs::path coldBootCopy = Keep(backups, dir / "ColdBoot.vag", VagSound(500, 3)).path;

    struct Action {
        const char* name;
        fs::path copy;
        const char* fileName;  // the name an action needs, where a row can give it
        std::function<void(const fs::path& file, const fs::path& folder, const fs::path& where)> run;
    };
    const Action actions[] = {
        {"patch", menuCopy, "topmenu_plugin.rco",
         [](const fs::path& file, const fs::path& folder, const fs::path&) {
             menutext::PatchMenuFile(file, English(), EditedTexts(), LimitsOf(English()), AsLoaded(file, English()),
                                     folder);
         }},
        {"insertion", openingCopy, "opening_plugin.rco",
         [&](const fs::path& file, const fs::path& folder, const fs::path&) {
             InsertStartupSound(file, dir / "new.vag", Quiet, nullptr, folder);
         }},
        {"insertion of a sound image", openingCopy, "opening_plugin.rco",
         [](const fs::path& file, const fs::path& folder, const fs::path&) {
             InsertSoundImage(file, VagSound(SoundLength, 4), Quiet, nullptr, folder);
         }},
        {"padding", vagCopy, "new.vag",
         [&](const fs::path& file, const fs::path& folder, const fs::path&) {
             InsertStartupSound(dir / "opening_plugin.rco", file, Quiet, nullptr, folder);
         }},
        // ColdBoot.vag beside a real opening file is the copy: only a row
        // that names the file "ColdBoot.vag" makes it the extraction's target.
        {"extraction's ColdBoot.vag", coldBootCopy, "ColdBoot.vag",
         [&](const fs::path&, const fs::path& folder, const fs::path& where) {
             fs::copy_file(dir / "opening_plugin.rco", where / "opening_plugin.rco");
             ExtractStartupSound(where / "opening_plugin.rco", Quiet, folder);
         }},
        {"restore", menuCopy, "topmenu_plugin.rco",
         [&](const fs::path& file, const fs::path& folder, const fs::path&) {
             RestoreFromBackup(file, menuCopy, folder);
         }},
    };
    int scratch = 0;
    for (const Row& row : Rows())
        for (const Action& action : actions) {
            const bool extraction = action.copy == coldBootCopy;
            if (extraction && !row.renames) continue;
            for (const fs::path& folder : {backups, Typed(backups, "/")}) {
                SCOPED_TRACE(std::string(row.what) + ", " + action.name + ", folder " + folder.string());
                const fs::path where = dir / ("row" + std::to_string(++scratch));
                const fs::path file = row.reach(action.copy, where, row.renames ? action.fileName : "");
                const Folder userBefore = Snapshot(dir.path()), backupsBefore = Snapshot(backups);
                const std::string text = RefusalOf([&] { action.run(file, folder, where); });
                EXPECT_TRUE(text.starts_with("Nothing was")) << text;
                EXPECT_NE(text.find(" is a copy kept in the backups folder "), std::string::npos) << text;
                // Named from the copy's record.
                EXPECT_NE(text.find("Its original is \""), std::string::npos) << text;
                EXPECT_EQ(Snapshot(backups), backupsBefore);
                EXPECT_EQ(Snapshot(dir.path()), userBefore);
                EXPECT_EQ(fileio::OpenFileCount(), 0);
            }
        }
}

// A copy the system will not open for writing (its read-only mark holds for
// every user but root) is refused all the same, with the same words, where
// the patch's one open fails.
TEST(FilesByIdentity, ACopyThatCannotBeOpenedIsRefusedAllTheSame) {
    TempDir dir;
    const fs::path backups = dir / "Backups";
    const fs::path copy = Keep(backups, dir / "topmenu_plugin.rco", FullMenuFile(English()).bytes).path;
    const menutext::MenuSnapshot loaded = AsLoaded(copy, English());
    const Folder before = Snapshot(backups);
    FaultPlan plan(1);  // the open for writing
    try {
        menutext::PatchMenuFile(copy, English(), EditedTexts(), LimitsOf(English()), loaded, backups);
        ADD_FAILURE() << "patched";
    } catch (const NotToChangeError& error) {
        EXPECT_EQ(std::string(error.what()), "Nothing was written: " + fileio::Quoted(copy) +
                                                 " is a copy kept in the backups folder " + fileio::Quoted(backups) +
                                                 ", which is never changed. Its original is " +
                                                 fileio::Quoted(dir / "topmenu_plugin.rco") + ".");
    }
    ASSERT_FALSE(plan.steps().empty());
    EXPECT_EQ(plan.steps()[0].operation, fileio::Operation::Open);
    EXPECT_EQ(Snapshot(backups), before);
}

// Each row as a real file: what the patch keeps names the file as the
// system opened it (links and ".." resolved; a hard link is a name of the
// file's own), and the restore list takes the copy for that file's own,
// asked by the same path or by the resolved one.
TEST(FilesByIdentity, ARecordNamesTheFileTheSystemOpened) {
    TempDir dir;
    const fs::path backups = dir / "Backups";
    int scratch = 0;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.what);
        const fs::path real = dir / ("real" + std::to_string(++scratch)) / "b" / "topmenu_plugin.rco";
        fs::create_directories(real.parent_path());
        WriteAll(real, FullMenuFile(English()).bytes);
        const fs::path file = row.reach(real, dir / ("row" + std::to_string(scratch)), "topmenu_plugin.rco");
        menutext::PatchMenuFile(file, English(), EditedTexts(), LimitsOf(English()), AsLoaded(file, English()),
                                backups);
        const fs::path resolved = fs::canonical(file);
        if (!row.renames) {
            EXPECT_EQ(resolved, fs::canonical(real));
        }
        const std::vector<BackupEntry> listed = ListBackups(backups, "topmenu_plugin.rco");
        ASSERT_FALSE(listed.empty());
        ASSERT_TRUE(listed[0].record);
        EXPECT_EQ(listed[0].record->origin, resolved);
        for (const fs::path& asked : {file, resolved}) {
            const RestoreList list = ListRestoreCandidates(asked, backups);
            ASSERT_FALSE(list.copies.empty());
            EXPECT_EQ(list.copies[0].entry.path, listed[0].path);
            EXPECT_EQ(list.copies[0].source, CopySource::ChosenFile);
        }
        // The restore by the same path writes the copy back over that file,
        // and so does one through a link of another name.
        RestoreFromBackup(file, listed[0].path, backups);
        EXPECT_EQ(ReadAll(real), FullMenuFile(English()).bytes);
#ifndef _WIN32
        WriteAll(real, Pattern(100, 1));
        fs::create_symlink(real, file.parent_path() / "menu.rco");
        RestoreFromBackup(file.parent_path() / "menu.rco", listed[0].path, backups);
        EXPECT_EQ(ReadAll(real), FullMenuFile(English()).bytes);
#endif
    }
}

#ifndef _WIN32
// Another running program holds a file exclusively for a while, as one that
// appends to a record does: flock(1), which takes the same lock.
class HeldElsewhere {
public:
    HeldElsewhere(const fs::path& file, const char* seconds) {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            execlp("flock", "flock", "--exclusive", "--no-fork", file.c_str(), "sh", "-c",
                   (std::string("echo held; exec sleep ") + seconds).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        FILE* out = fdopen(ends[0], "r");
        char line[16] = {};
        held_ = std::fgets(line, sizeof line, out) != nullptr && std::string(line) == "held\n";
        std::fclose(out);
    }
    ~HeldElsewhere() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// A record held for writing by another program for a moment is waited for:
// the list shows the copy with its record, and the restore checks and
// restores that very copy.
TEST(RecordsHeldElsewhere, AreWaitedFor) {
    TempDir dir;
    const fs::path backups = dir / "Backups", menu = dir / "topmenu_plugin.rco";
    const auto older = Keep(backups, menu, Pattern(300, 1), FromLocalTime({2026, 1, 1, 1, 0, 0})).path;
    const auto newest = Keep(backups, menu, Pattern(300, 2), FromLocalTime({2026, 1, 1, 2, 0, 0})).path;
    WriteAll(menu, Pattern(300, 3));
    {
        HeldElsewhere hold(RecordPath(newest), "0.3");
        ASSERT_TRUE(hold.held());
        const std::vector<BackupEntry> listed = ListBackups(backups, "topmenu_plugin.rco");
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].path, newest);
        EXPECT_TRUE(listed[0].record) << listed[0].recordProblem;
    }
    HeldElsewhere hold(RecordPath(newest), "0.3");
    ASSERT_TRUE(hold.held());
    EXPECT_TRUE(RestoreFromBackup(menu, newest, backups).changed);
    EXPECT_EQ(ReadAll(menu), Pattern(300, 2));
    EXPECT_TRUE(fs::exists(older));
}
#endif

// A record that stays unreadable (here held by this very program, which no
// waiting ends) leaves its copy unchecked: restored only when asked to be.
TEST(RecordsHeldElsewhere, ACopyThatCannotBeCheckedIsRestoredOnlyOnRequest) {
    TempDir dir;
    const fs::path backups = dir / "Backups", menu = dir / "topmenu_plugin.rco";
    const auto copy = Keep(backups, menu, Pattern(300, 1)).path;
    WriteAll(menu, Pattern(300, 2));
    fileio::File held = fileio::File::Open(RecordPath(copy), fileio::OpenMode::ReadWrite);
    try {
        RestoreFromBackup(menu, copy, backups);
        ADD_FAILURE() << "restored";
    } catch (const RestoreRefused& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Nothing was restored: the copy " + fileio::Quoted(copy) +
                      " cannot be checked: its record cannot be read: the file is already open in this program.");
    }
    EXPECT_EQ(ReadAll(menu), Pattern(300, 2));
    EXPECT_TRUE(RestoreFromBackup(menu, copy, backups, RestoreOptions{.allowUnchecked = true}).changed);
    EXPECT_EQ(ReadAll(menu), Pattern(300, 1));
    held.Close();
}

// A copy changed since it was kept (through a link, say) is no longer taken
// for its bytes: set aside with its record, said so, and a new copy made,
// from which the bytes come back whole.
TEST(KeptCopies, AChangedCopyIsSetAsideAndKeptAnew) {
    TempDir dir;
    const fs::path backups = dir / "Backups", menu = dir / "topmenu_plugin.rco";
    const Bytes bytes = Pattern(400, 1);
    const auto first = Keep(backups, menu, bytes, FromLocalTime({2026, 1, 1, 1, 0, 0})).path;
    Bytes changed = bytes;
    changed[7] ^= 1;
    WriteAll(first, changed);
    const KeptCopy again = Keep(backups, menu, bytes, FromLocalTime({2026, 1, 1, 2, 0, 0}));
    EXPECT_TRUE(again.madeNow);
    EXPECT_NE(again.path, first);
    EXPECT_EQ(ReadAll(again.path), bytes);
    fs::path aside = first;
    aside += ".changed";
    ASSERT_EQ(again.notes.size(), 1u);
    EXPECT_EQ(again.notes[0], "The backup " + fileio::Quoted(first) +
                                  " no longer holds the bytes its record says were kept: it is set aside as " +
                                  fileio::Quoted(aside) + ", and a new copy is made.");
    EXPECT_EQ(ReadAll(aside), changed);
    EXPECT_TRUE(fs::exists(RecordPath(aside)));
    const std::vector<BackupEntry> listed = ListBackups(backups, "topmenu_plugin.rco");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, again.path);
    // The copy now found for those bytes holds them: its record gains the time.
    const KeptCopy third = Keep(backups, menu, bytes, FromLocalTime({2026, 1, 1, 3, 0, 0}));
    EXPECT_FALSE(third.madeNow);
    EXPECT_EQ(third.path, again.path);
    EXPECT_TRUE(third.notes.empty());
}

// The clean-up takes only what this program named, a day old: a copy whose
// own name ends like a temporary one, or like a record, is a copy.
TEST(KeptCopies, TheCleanUpTakesOnlyItsOwnLeftovers) {
    TempDir dir;
    const fs::path backups = dir / "Backups";
    const auto chime = Keep(backups, dir / "chime.partial", Pattern(50, 1)).path;
    const auto notes = Keep(backups, dir / "notes.record", Pattern(50, 2)).path;
    const fs::path ownLeftover = backups / "x.rco.quirnel-0000000000000001-0123456789abcdef.partial";
    const fs::path ownRecent = backups / "y.rco.quirnel-7fffffffffff-0123456789abcdef.partial";
    WriteAll(ownLeftover, {1});
    WriteAll(ownRecent, {2});
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    for (const fs::path& file : {chime, RecordPath(chime), notes, RecordPath(notes), ownLeftover, ownRecent}) {
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        fs::last_write_time(file, old);
    }
    RemoveLeftovers(backups);
    EXPECT_FALSE(fs::exists(ownLeftover));
    EXPECT_TRUE(fs::exists(ownRecent));  // its name says it is new
    for (const fs::path& file : {chime, RecordPath(chime), notes, RecordPath(notes)})
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(ListAllBackups(backups).size(), 2u);
}

}  // namespace
