// The cold-boot sound of opening_plugin.rco: two copies of one VAG sound,
// back to back at fixed positions. Extraction copies the first out to
// ColdBoot.vag; insertion writes a new sound over both.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace startsound {

inline constexpr std::uint32_t SoundStart = 35000, SoundLength = 100880, SecondSoundStart = 135880,
                               SoundNameOffset = 32, OpeningFileSize = 254344;
static_assert(SecondSoundStart == SoundStart + SoundLength, "the two copies lie back to back");

inline constexpr const char* ExtractedFileName = "ColdBoot.vag";

using Log = std::function<void(const std::string& line)>;
enum class ExtractOutcome { Extracted, ReadFailed };   // ReadFailed: the input ended or failed before the whole sound was read

// Copies the first copy of the sound to ColdBoot.vag beside opening. After
// ReadFailed, ColdBoot.vag exists and is empty. Every other failure throws.
ExtractOutcome ExtractStartupSound(const std::filesystem::path& opening, const Log& log);

// Fills the VAG file up with zero bytes to SoundLength, in place, then writes
// it over both copies and names each copy "ColdBoot.aif". A VAG file longer
// than SoundLength is logged and changes nothing. Failures throw.
void InsertStartupSound(const std::filesystem::path& opening, const std::filesystem::path& vag, const Log& log);

}  // namespace startsound
