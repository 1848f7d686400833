// The driver of tools/bench-backups.sh. In a folder that holds some hundred
// copies already, times backups::Keep of new bytes and of bytes kept before,
// against a floor that keeps the same copies, each with its record, by the
// same steps (written under a temporary name, flushed, renamed, the folder
// flushed) but finds them by a name made of their SHA-256: what a backup costs
// when finding the copy costs nothing. Each run of one is followed by one of
// the other; prints the medians and the ratios.
// Usage: backups-bench FOLDER [PRIOR COPIES] [RUNS] [SIZE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "backups/Backups.h"
#include "backups/Sha256.h"
#include "fileio/File.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

Bytes Content(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    unsigned state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

void WriteNamed(const fs::path& file, const unsigned char* data, std::size_t size) {
    fs::path partial = file;
    partial += ".partial";
    fileio::File out = fileio::File::Create(partial);
    out.Write(data, size);
    out.Flush();
    out.Close();
    fileio::RenameNew(partial, file);
}

// The floor: the copy and its record under names made of the SHA-256.
void KeepByHash(const fs::path& folder, const fs::path& original, const Bytes& bytes) {
    const std::string sha = backups::HexText(backups::Sha256(bytes));
    const fs::path copy = folder / sha, record = folder / (sha + ".record");
    const std::string line = "kept 00000000000000000000\n";
    if (fileio::FileExists(copy)) {
        fileio::File file = fileio::File::Open(record, fileio::OpenMode::ReadWrite);
        file.Seek(file.Size());
        file.Write(line.data(), line.size());
        file.Flush();
        file.Close();
        return;
    }
    WriteNamed(copy, bytes.data(), bytes.size());
    const std::string text = "origin " + original.string() + "\nsize " + std::to_string(bytes.size()) +
                             "\nsha256 " + sha + "\n" + line;
    WriteNamed(record, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    fileio::FlushFolder(folder);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [PRIOR COPIES] [RUNS] [SIZE]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const int prior = argc > 2 ? std::stoi(argv[2]) : 300;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 40;
    const std::size_t size = argc > 4 ? std::stoul(argv[4]) : 254344;
    const fs::path ours = root / "Backups", floor = root / "Floor", original = root / "opening_plugin.rco";
    fs::create_directories(floor);
    unsigned seed = 0;
    for (int n = 0; n < prior; ++n) {
        const Bytes bytes = Content(size, ++seed);
        backups::Keep(ours, original, bytes);
        KeepByHash(floor, original, bytes);
    }
    const Bytes again = Content(size, 1);
    seed = std::random_device()() | 1u << 31;  // new bytes, even in a folder used before
    std::vector<double> newOurs, newFloor, againOurs, againFloor;
    const auto time = [](auto&& action) {
        const auto start = Clock::now();
        action();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int run = 0; run < runs; ++run) {
        const Bytes bytes = Content(size, ++seed);
        newOurs.push_back(time([&] { backups::Keep(ours, original, bytes); }));
        newFloor.push_back(time([&] { KeepByHash(floor, original, bytes); }));
        againOurs.push_back(time([&] { backups::Keep(ours, original, again); }));
        againFloor.push_back(time([&] { KeepByHash(floor, original, again); }));
    }
    const double ratioNew = Median(newOurs) / Median(newFloor), ratioAgain = Median(againOurs) / Median(againFloor);
    std::printf("Keep, %d copies in the folder before, %d runs, %zu bytes each, medians:\n", prior, runs, size);
    std::printf("  new bytes:           %7.3f ms, floor %7.3f ms: ratio %.2f\n", Median(newOurs), Median(newFloor),
                ratioNew);
    std::printf("  bytes kept before:   %7.3f ms, floor %7.3f ms: ratio %.2f\n", Median(againOurs), Median(againFloor),
                ratioAgain);
    std::printf("Goal: at most 1.20 each.\n");
    return ratioNew <= 1.2 && ratioAgain <= 1.2 ? 0 : 1;
}
