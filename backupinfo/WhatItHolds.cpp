/*
 * Describes a kept copy of a menu, opening or VAG file in words, set against the file it would be
 * written over as that file is now. WhatItHolds picks the kind from the name, reads the copy (its
 * read errors propagate) and the current file (whose errors become text through ReadNow), then
 * passes both to DescribeMenu or DescribeSound. DescribeMenu settles on one edition, checks both
 * files against it and lists the captions that differ, slot by slot. DescribeSound checks the
 * copy's format, then decodes the sound of the copy and of the current file and compares their
 * samples and rates.
 */
#include "backupinfo/WhatItHolds.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "backupinfo/BackupInfo.h"
#include "backups/Backups.h"
#include "fileio/File.h"
#include "menutext/EditionWording.h"
#include "menutext/MenuFile.h"
#include "menutext/MenuString.h"
#include "startsound/StartupSound.h"
#include "vagcodec/VagCodec.h"
#include "vagcodec/VagHeader.h"

namespace backupinfo {
namespace {

using Bytes = std::vector<unsigned char>;

// A file read whole, or why it was not: bounded as a backup's read is.
struct WholeFile {
    // When bytes is empty, why holds the reason in words; otherwise why is empty.
    std::optional<Bytes> bytes;
    std::string why;
};

// The size is checked before anything is read, so an oversized file is never loaded and the reason
// gives its size; an open failure throws fileio::FileError out of here.
WholeFile ReadWhole(const std::filesystem::path& path) {
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    if (const std::uint64_t size = file.Size(); size > backups::LargestFile)
        return {std::nullopt, "it has " + std::to_string(size) + " bytes, more than any backup"};
    WholeFile whole{backups::ReadForBackup(file), ""};
    file.Close();
    return whole;
}

// The file as it is now: what cannot be read is said, not thrown.
WholeFile ReadNow(const std::filesystem::path& path) {
    // Unlike the copy's read, a failure here does not abort the description: the reason is carried
    // in why and shown after what the copy holds.
    try {
        return ReadWhole(path);
    } catch (const fileio::FileError& error) {
        return {std::nullopt, error.reason()};
    }
}

// Each byte is taken as one Latin-1 code point. Bytes below 0x80 are kept; others become two UTF-8
// bytes, e.g. 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
    std::string utf8;
    for (const char c : text) {
        const auto unit = static_cast<unsigned char>(c);
        if (unit < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return utf8;
}

// The twenty captions at the edition's places, without the spaces a patch
// pads them with.
std::vector<std::string> Captions(const Bytes& file, const menutext::LanguageProfile& profile) {
    // One caption per stored entry, in the snapshot's order; DescribeMenu indexes the result by
    // slot number up to SlotCount.
    const menutext::MenuSnapshot snapshot = menutext::SnapshotOf(file, profile);
    std::vector<std::string> captions;
    for (const std::vector<unsigned char>& stored : snapshot.stored) {
        menutext::StoredString string;
        menutext::DecodeUnits(stored, string);
        while (!string.text.empty() && string.text.back() == ' ') string.text.pop_back();
        captions.push_back(string.text);
    }
    return captions;
}

// Trailing spaces and colons come off the group so the number follows cleanly: a group "Main Menu:
// " at position 1 gives "Main Menu 1".
std::string SlotName(const menutext::MenuSlot& slot) {
    std::string group = slot.group;
    while (!group.empty() && (group.back() == ' ' || group.back() == ':')) group.pop_back();
    return group + " " + std::to_string(slot.positionInGroup);
}

// An edition is returned only when exactly one of English and German fits; none fitting, both
// fitting, or no bytes all give none.
std::optional<menutext::Language> OnlyEdition(const std::optional<Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    std::vector<menutext::Language> fitting;
    for (const menutext::Language language : {menutext::Language::English, menutext::Language::German})
        if (menutext::EditionFits(*bytes, menutext::ProfileFor(language))) fitting.push_back(language);
    return fitting.size() == 1 ? std::optional(fitting.front()) : std::nullopt;
}

std::string DescribeMenu(const Bytes& copy, const WholeFile& now, std::optional<menutext::Language> edition) {
    // Preference order: the edition asked for, then the single one the current file fits, then the
    // single one the copy fits.
    if (!edition) edition = OnlyEdition(now.bytes);
    if (!edition) edition = OnlyEdition(copy);
    if (!edition) return "a menu file of neither edition, or of both: its captions are not compared with the file's";
    const menutext::LanguageProfile& profile = menutext::ProfileFor(*edition);
    const std::string name = menutext::EditionName(profile);
    // When the copy does not fit, the text says whether it fits the other edition instead, or
    // neither.
    if (!menutext::EditionFits(copy, profile))
        return menutext::EditionFits(copy, menutext::OtherProfile(profile))
                   ? "a menu file of the " + menutext::EditionName(menutext::OtherProfile(profile)) +
                         " edition, not of the " + name + " one"
                   : "not a menu file of the " + name + " edition: its strings do not fill the places of its captions";
    if (!now.bytes) return "a menu file of the " + name + " edition; the file cannot be read now: " + now.why;
    if (!menutext::EditionFits(*now.bytes, profile))
        return "a menu file of the " + name + " edition; the file now is not of that edition";
    // Both files fit the profile by now, so the captions are read at places that hold strings in
    // each.
    const std::vector<std::string> kept = Captions(copy, profile), current = Captions(*now.bytes, profile);
    std::vector<std::string> differing;
    for (int n = 0; n < menutext::SlotCount; ++n)
        if (kept[n] != current[n])
            differing.push_back(SlotName(menutext::MenuSlots()[n]) + ": \"" + Latin1ToUtf8(kept[n]) +
                                "\" \u2192 \"" + Latin1ToUtf8(current[n]) + "\"");
    if (differing.empty()) return "the same captions as now";
    std::string text = differing.size() == 1 ? std::string("1 caption differs from now (kept \u2192 now): ")
                                             : std::to_string(differing.size()) +
                                                   " captions differ from now (kept \u2192 now): ";
    // At most CaptionsNamed differences are named: with 5 differing and CaptionsNamed 3, three are
    // listed, then "; +2 more".
    for (std::size_t i = 0; i < differing.size() && i < CaptionsNamed; ++i)
        text += (i == 0 ? "" : "; ") + differing[i];
    if (differing.size() > CaptionsNamed) text += "; +" + std::to_string(differing.size() - CaptionsNamed) + " more";
    return text;
}

// The sound image of an opening file (its first copy) or of a VAG file.
std::span<const unsigned char> SoundImage(const Bytes& file, bool opening) {
    // A VAG file is its own sound image. For an opening file the image starts at SoundStart and is
    // cut to SoundLength bytes, or shorter when the file ends first; a file no longer than
    // SoundStart gives an empty span.
    if (!opening) return file;
    if (file.size() <= startsound::SoundStart) return {};
    return std::span(file).subspan(startsound::SoundStart,
                                   std::min<std::size_t>(startsound::SoundLength, file.size() - startsound::SoundStart));
}

std::string LengthText(const vagcodec::DecodedSound& sound) {
    // Seconds are samples over rate: 44100 samples at 22050 Hz print as "2.000 s at 22050 Hz".
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s at %u Hz", double(sound.samples.size()) / sound.sampleRate,
                  static_cast<unsigned>(sound.sampleRate));
    return text;
}

std::optional<vagcodec::DecodedSound> Playable(std::span<const unsigned char> image) {
    // A sound that decodes at an implausible sample rate counts as no sound at all.
    std::optional<vagcodec::DecodedSound> sound = vagcodec::DecodeVag(image);
    if (sound && !vagcodec::IsPlausibleRate(sound->sampleRate)) sound.reset();
    return sound;
}

std::string DescribeSound(const Bytes& copy, const WholeFile& now, bool opening) {
    std::string text;
    if (opening) {
        // Only a first copy that is not a VAG ends the description; other findings are put in
        // front of it while the sound is still described.
        const startsound::OpeningCheck check = startsound::CheckOpening(copy);
        const std::string found = startsound::Describe(check);
        if (!check.firstCopyIsVag) return "not an opening_plugin.rco as expected: " + found;
        if (!found.empty()) text = "not an opening_plugin.rco as expected: " + found + "; ";
    } else {
        // The header span is limited to the bytes the copy has, so a copy shorter than a header
        // gives a short span instead of a read past its end.
        const std::size_t start = std::min<std::size_t>(copy.size(), vagcodec::HeaderSize);
        const std::string why = startsound::WhyNotAVag(copy.size(), std::span(copy.data(), start));
        if (!why.empty()) return "not a VAG sound: " + why;
    }
    const std::optional<vagcodec::DecodedSound> sound = Playable(SoundImage(copy, opening));
    if (!sound) return text + "no sound with a sample rate that can be played";
    // Loudness joins the length once a measure of it is at hand.
    text += "a sound of " + LengthText(*sound);
    if (!now.bytes) return text + "; the file cannot be read now: " + now.why;
    const std::optional<vagcodec::DecodedSound> current = Playable(SoundImage(*now.bytes, opening));
    if (!current) return text + "; the file now holds no sound that can be played";
    // The same sound means equal decoded samples at the same rate, not equal file bytes.
    if (current->samples == sound->samples && current->sampleRate == sound->sampleRate)
        return text + ", the same sound as now";
    return text + ", not the sound now (" + LengthText(*current) + ")";
}

}  // namespace

std::string WhatItHolds(const std::filesystem::path& backupFile, const std::filesystem::path& fileName,
                        const std::filesystem::path& file, std::optional<menutext::Language> edition) {
    const FileKind kind = KindOfFile(fileName);
    // A file of another kind returns before either file is opened.
    if (kind == FileKind::Other) return "";
    // The copy is read with ReadWhole, not ReadNow, so its fileio::FileError reaches the caller.
    const WholeFile copy = ReadWhole(backupFile);
    if (!copy.bytes) return copy.why;
    const WholeFile now = ReadNow(file);
    return kind == FileKind::MenuFile ? DescribeMenu(*copy.bytes, now, edition)
                                      : DescribeSound(*copy.bytes, now, kind == FileKind::OpeningFile);
}

}  // namespace backupinfo
