// SHA-256 (FIPS 180-4), by which a backup's record recognises the bytes it
// holds without the copy being read again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace backups {

using Sha256Digest = std::array<unsigned char, 32>;

Sha256Digest Sha256(std::span<const unsigned char> bytes);

// The digest as 64 lower-case hexadecimal digits.
std::string HexText(const Sha256Digest& digest);

}  // namespace backups
