/*
 * Builds the restore list from every backup in the folder. It keeps only copies tied to a chosen
 * file by their record's origin, by their name, or as a VAG file with a record, and gives each a
 * source, a file to write over, and a heading. Each row carries sort keys (heading kind, heading
 * place, file place), and a stable sort keeps the listing's newest-first order within each file.
 * After sorting, the earliest-kept copy of each known origin is marked. Then the preselection, or
 * the unreadable record that blocks it, is chosen. The two public overloads differ only in the
 * alone flag.
 */
#include "backups/RestoreList.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>

namespace backups {

namespace {

// Folds ASCII A–Z only, so "COLDBOOT.VAG" and "x.Vag" match. A name without an extension gives an
// empty string, which never matches.
bool IsVagName(const std::filesystem::path& fileName) {
    const std::u8string extension = fileName.extension().u8string();
    std::string lower(extension.begin(), extension.end());
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower == ".vag";
}

// The place of path among paths, compared as origins are.
std::optional<std::size_t> Find(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path) {
    // Linear search in which the first match wins, so a duplicate origin always resolves to its
    // earliest place.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (SameOrigin(paths[i], path)) return i;
    return std::nullopt;
}

// The place of path among paths; appended when new.
std::size_t PlaceOf(std::vector<std::filesystem::path>& paths, const std::filesystem::path& path) {
    // Places are indices of first appearance. Entries arrive newest first, so a place orders files
    // and folders by their most recently kept copy. For example, origins seen as a, b, a get
    // places 0, 1, 0.
    if (const std::optional<std::size_t> place = Find(paths, path)) return *place;
    paths.push_back(path);
    return paths.size() - 1;
}

// A candidate and where it sorts: its kind of group, then the chosen file or
// folder, then its file, then the listing's own order (the newest first).
struct Placed {
    // group means the chosen index for ChosenFile, the chosenFolders index for VagBeside, the
    // otherFolders index for OtherFolder, and stays 0 for UnknownOrigin. file stays 0 when the
    // entry has no record.
    RestoreCandidate copy;
    std::size_t group = 0, file = 0;
};

// Without a record, the time in the copy's name stands in, converted from local time.
std::chrono::system_clock::time_point FirstKept(const BackupEntry& entry) {
    return entry.record ? entry.record->firstKept : FromLocalTime(entry.time);
}

// Marks the copy first kept of each known origin (each file, by its place).
void MarkFirstKept(std::vector<Placed>& placed, std::size_t files) {
    // Ties on the first-kept time fall to the name's time, then the number, so exactly one copy
    // wins.
    const auto earlier = [](const BackupEntry& a, const BackupEntry& b) {
        return std::tuple(FirstKept(a), a.time, a.number) < std::tuple(FirstKept(b), b.time, b.number);
    };
    std::vector<Placed*> first(files, nullptr);
    for (Placed& row : placed) {
        // Rows without a record keep file 0, so counting them would wrongly compete with whichever
        // origin holds place 0.
        if (row.copy.group.kind == GroupKind::UnknownOrigin) continue;
        Placed*& earliest = first[row.file];
        if (!earliest || earlier(row.copy.entry, earliest->copy.entry)) earliest = &row;
    }
    for (Placed* row : first)
        if (row) row->copy.firstKept = true;
}

// The preselection, and the copy whose record cannot be read that stands in
// its way: any copy of the same name might be the newer one.
void Preselect(RestoreList& list, const std::vector<std::filesystem::path>& chosen) {
    // ChosenFile is the first heading kind, so after the sort the front is a chosen file's own
    // copy whenever any copy's origin matches a chosen file.
    const bool own = !list.copies.empty() && list.copies.front().source == CopySource::ChosenFile;
    // Stops at the first copy with a record problem that shares a name: the front copy's target
    // name when own, else any chosen file's name.
    for (std::size_t i = 0; i < list.copies.size() && !list.unreadable; ++i) {
        const BackupEntry& entry = list.copies[i].entry;
        if (entry.recordProblem.empty()) continue;
        if (own ? entry.fileName == list.copies.front().target.filename()
                : std::ranges::any_of(chosen, [&](const auto& file) { return entry.fileName == file.filename(); }))
            list.unreadable = i;
    }
    if (own && !list.unreadable) list.preselected = 0;
}

// alone serves the single-file command line: it drops VAG copies whose name differs from the file,
// and sends a VAG copy of the file's name to the file instead of to its origin.
RestoreList List(const std::vector<std::filesystem::path>& chosen, const std::filesystem::path& folder, bool alone) {
    std::vector<std::filesystem::path> origins, chosenFolders, otherFolders, files;
    for (const std::filesystem::path& file : chosen) {
        // Empty chosen entries stay empty here so that origins[i] matches chosen[i]. Each distinct
        // folder of a chosen file gets one place.
        origins.push_back(file.empty() ? file : OriginPath(file));
        if (!file.empty()) PlaceOf(chosenFolders, origins.back().parent_path());
    }
    std::vector<Placed> placed;
    for (BackupEntry& entry : ListAllBackups(folder)) {  // the most recently kept first
        std::optional<std::size_t> from, named;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (chosen[i].empty()) continue;
            // from is the first chosen file whose origin is the record's, and named is the first
            // chosen file with the copy's name. Both skip empty entries.
            if (!from && entry.record && SameOrigin(entry.record->origin, origins[i])) from = i;
            if (!named && chosen[i].filename() == entry.fileName) named = i;
        }
        // When alone, a VAG copy also needs the chosen name, so the VAG files of other names drop
        // out.
        const bool ownVag = IsVagName(entry.fileName) && entry.record && !(alone && !named);
        if (!from && !ownVag && !named) continue;  // a copy of another name
        Placed row;
        RestoreCandidate& copy = row.copy;
        if (entry.record) {
            copy.group.file = entry.record->origin;
            copy.group.folder = entry.record->origin.parent_path();
            row.file = PlaceOf(files, copy.group.file);
        }
        // A match by origin outranks a match by name.
        if (from) {
            copy.source = CopySource::ChosenFile, copy.target = chosen[*from], copy.chosen = from;
            copy.group.kind = GroupKind::ChosenFile, row.group = *from;
        } else {
            // Cases reaching the else branch always have named set: either the copy is not an own
            // VAG copy, which passes the check above only by name, or it is one while alone, which
            // requires the name.
            if (ownVag && !alone)
                copy.source = CopySource::OwnFile, copy.target = entry.record->origin;
            else
                copy.source = CopySource::ElsewhereOrUnknown, copy.target = chosen[*named], copy.chosen = named;
            // Copies without a record sort last, under UnknownOrigin.
            if (!entry.record) {
                copy.group.kind = GroupKind::UnknownOrigin;
            } else if (const auto beside = Find(chosenFolders, copy.group.folder);
                       beside && IsVagName(entry.fileName) && !alone) {
                copy.group.kind = GroupKind::VagBeside, row.group = *beside;
            } else {
                copy.group.kind = GroupKind::OtherFolder, row.group = PlaceOf(otherFolders, copy.group.folder);
            }
        }
        // Moves the entry out of the listing's temporary, which the range-for keeps alive.
        copy.entry = std::move(entry);
        placed.push_back(std::move(row));
    }
    // The heading kinds' declared order gives the heading order. The stability keeps each file's
    // copies newest first.
    std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) {
        return std::tuple(a.copy.group.kind, a.group, a.file) < std::tuple(b.copy.group.kind, b.group, b.file);
    });
    // Runs after the sort and before the moves below, because it stores pointers into placed that
    // must stay valid.
    MarkFirstKept(placed, files.size());
    RestoreList list;
    for (Placed& row : placed) list.copies.push_back(std::move(row.copy));
    Preselect(list, chosen);
    return list;
}

std::string DateText(const BackupTime& t) {
    char text[32];
    // Zero-padded, so year 2026, month 3, day 7 gives "2026-03-07". snprintf truncates rather than
    // overrunning the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string ClockText(const BackupTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace

RestoreList ListRestoreCandidates(const std::vector<std::filesystem::path>& chosen,
                                  const std::filesystem::path& folder) {
    return List(chosen, folder, false);
}

RestoreList ListRestoreCandidates(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // The file becomes chosen index 0.
    return List({file}, folder, true);
}

std::string FirstKeptText(const BackupEntry& entry) { return DateText(entry.time) + " " + ClockText(entry.time); }

std::optional<std::string> KeptAgainText(const BackupEntry& entry) {
    // For example, a first time of 09:00:00 and a last time of 09:05:10 on the same day give
    // "09:05:10". When the last time is on the next day, its date comes first. When the last time
    // is not later than the first, there is no text.
    const BackupTime first = entry.time, last = LocalTime(entry.LastKept());
    if (last <= first) return std::nullopt;
    return DateText(last) != DateText(first) ? DateText(last) + " " + ClockText(last) : ClockText(last);
}

std::string KeptTimesText(const BackupEntry& entry) {
    const std::optional<std::string> again = KeptAgainText(entry);
    // The ", again" part is left out when the bytes were kept once.
    return "kept " + FirstKeptText(entry) + (again ? ", again " + *again : std::string());
}

}  // namespace backups
