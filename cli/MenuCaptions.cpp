/*
 * Reads a menu file's twenty captions for one edition and builds what the captions and patch
 * commands say about them. `EditionOption` turns `--edition` into an English or German profile.
 * `LoadCaptions` first tries the regular load. Only when that fails with a read error does it read
 * the raw bytes itself and decode each slot at the edition's places. It returns those texts only
 * when some slot fails to fit, which marks the file as not of this edition and lets the caller
 * warn or ask. `NotOfTheEditionHint` and `GroupOf` word the results.
 */
#include "cli/MenuCaptions.h"

#include <algorithm>
#include <vector>

#include "fileio/File.h"
#include "menutext/EditionWording.h"
#include "menutext/MenuString.h"

namespace cli {

namespace {

// Only spaces are stripped; tabs and other characters stay.
std::string WithoutTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The bytes up to the end of the last string either edition's places can
// hold: what decides both editions' fit and the strings a patch compares.
std::vector<unsigned char> ReadPlaces(const std::filesystem::path& path) {
    // `end` is the furthest byte any slot of either edition could need, at two bytes per unit. For
    // example, a place at offset 100 with `MaxStringUnits` 10 needs bytes up to 120.
    std::uint64_t end = 0;
    for (menutext::Language language : {menutext::Language::English, menutext::Language::German})
        for (const menutext::SlotPlace& place : menutext::ProfileFor(language).places)
            end = std::max<std::uint64_t>(end, place.offset + 2 * menutext::MaxStringUnits);
    fileio::File file = fileio::File::Open(path, fileio::OpenMode::Read);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(end));
    // A shorter file leaves fewer bytes. A place starting beyond them then decodes as empty below
    // rather than reading past the vector.
    bytes.resize(file.ReadUpTo(bytes.data(), bytes.size()));
    file.Close();
    return bytes;
}

}  // namespace

const menutext::LanguageProfile& EditionOption(const Arguments& arguments) {
    const std::optional<std::filesystem::path> edition = arguments.One("--edition");
    if (!edition) throw UsageFault{"--edition en|de is missing"};
    if (Text(*edition) == "en") return menutext::ProfileFor(menutext::Language::English);
    if (Text(*edition) == "de") return menutext::ProfileFor(menutext::Language::German);
    throw UsageFault{"--edition takes en or de, not " + Text(*edition)};
}

LoadedCaptions LoadCaptions(const std::filesystem::path& file, const menutext::LanguageProfile& profile) {
    LoadedCaptions loaded;
    try {
        menutext::MenuLoad load = menutext::LoadMenuFile(file, profile, [&](int slot, const std::string& text) {
            // Slots are numbered from 1, the array from 0.
            loaded.texts[static_cast<std::size_t>(slot - 1)] = WithoutTrailingSpaces(text);
        });
        loaded.fit = std::move(load.fit);
        loaded.strings = std::move(load.strings);
        return loaded;
    } catch (const fileio::FileError& error) {
        // Only a read error is taken as a possible sign of another edition; open and other errors
        // pass on unchanged.
        if (error.kind() != fileio::ErrorKind::Read) throw;
        std::vector<unsigned char> bytes;
        try {
            bytes = ReadPlaces(file);
        } catch (const fileio::FileError&) {
            // If the raw read fails too, the load's first error is the one reported.
            throw error;
        }
        for (int n = 0; n < menutext::SlotCount; ++n) {
            const menutext::SlotPlace& place = profile.places[static_cast<std::size_t>(n)];
            menutext::StoredString stored;
            if (place.offset < bytes.size())
                menutext::DecodeUnits(std::span(bytes).subspan(place.offset), stored);
            // Slots are recorded 1-based, as the hint and the user name them.
            if (!menutext::FillsItsRoom(stored, place.limit)) loaded.fit.slotsNotFitting.push_back(n + 1);
            // The text is cut at the slot's limit, so a string that overruns its room is shown as
            // the window's edit would keep it.
            stored.text.resize(std::min<std::size_t>(stored.text.size(), static_cast<std::size_t>(place.limit)));
            loaded.texts[static_cast<std::size_t>(n)] = WithoutTrailingSpaces(stored.text);
        }
        // When every slot fits, the read error had nothing to do with the edition, and the load's
        // own error is rethrown.
        if (loaded.fit.Fits()) throw;
        // The fit also records whether the other edition's places all fit, which the hint's second
        // sentence reports.
        loaded.fit.otherEditionFits = menutext::EditionFits(bytes, menutext::OtherProfile(profile));
        loaded.strings = menutext::SnapshotOf(bytes, profile);
        return loaded;
    }
}

std::string NotOfTheEditionHint(const std::filesystem::path& file, const menutext::LanguageProfile& profile,
                                const menutext::MenuFit& fit) {
    const menutext::LanguageProfile& other = menutext::OtherProfile(profile);
    return menutext::NotOfTheEdition(fileio::Quoted(file), profile, fit.slotsNotFitting) + "\n" +
           (fit.otherEditionFits ? "It is one of the " + menutext::EditionName(other) + " edition."
                                 : "It is not one of the " + menutext::EditionName(other) + " edition either.");
}

std::string GroupOf(int slot) {
    // `slot` is 1-based and not range-checked here. Trailing spaces and colons go, so "Main Menu:
    // " becomes "Main Menu".
    std::string name = menutext::MenuSlots()[static_cast<std::size_t>(slot - 1)].group;
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    return name;
}

}  // namespace cli
