// Writes the benchmark's topmenu_plugin.rco: 25000 bytes of a fixed pattern
// with, at each of the English edition's twenty places, a caption of plain
// letters that fills its room exactly, as the tests' synthetic menu files
// have. quirnel-cli prints such captions as they are, without escapes, so
// its output and the floor's are the same bytes.
//   cli-bench-fixture FILE
#include <cstdint>
#include <cstdio>
#include <vector>

#include "menutext/LanguageProfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cli-bench-fixture FILE\n", stderr);
        return 2;
    }
    std::vector<unsigned char> bytes(25000);
    std::uint32_t state = 2463534242u;
    for (unsigned char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<unsigned char>(state >> 24);
    }
    const menutext::LanguageProfile& profile = menutext::ProfileFor(menutext::Language::English);
    for (int n = 0; n < menutext::SlotCount; ++n) {
        const menutext::SlotPlace place = profile.places[static_cast<std::size_t>(n)];
        std::size_t at = place.offset;
        for (int i = 0; i < place.limit; ++i, at += 2) {
            bytes.at(at) = static_cast<unsigned char>('A' + (n + i) % 26);
            bytes.at(at + 1) = 0;
        }
        bytes.at(at) = bytes.at(at + 1) = 0;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
