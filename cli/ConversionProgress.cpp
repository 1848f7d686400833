#include "cli/ConversionProgress.h"

#include <algorithm>
#include <utility>

#include "cli/Output.h"

namespace cli {

namespace {

// A conversion shorter than this shows no bar, as in the window.
constexpr std::chrono::milliseconds ShownAfter{500};

// "Converting tone.flac  [##########          ] 52 %", the bar width wide.
std::string ProgressLine(const std::string& name, int percent, int width = 20) {
    const int filled = width * percent / 100;
    return "Converting " + name + "  [" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), ' ') + "] " + std::to_string(percent) + " %";
}

}  // namespace

ConversionProgress::ConversionProgress(std::string name)
    : name_(std::move(name)), terminal_(StandardErrorIsTerminal()), start_(std::chrono::steady_clock::now()) {}

ConversionProgress::~ConversionProgress() { End(); }

soundconversion::ConversionCalls ConversionProgress::Calls() {
    soundconversion::ConversionCalls calls;
    if (!terminal_) return calls;
    calls.started = [this] { start_ = std::chrono::steady_clock::now(); };
    calls.progress = [this](std::uint64_t done, std::uint64_t whole) {
        if (std::chrono::steady_clock::now() - start_ < ShownAfter) return;
        Show(static_cast<int>(std::min<std::uint64_t>(done * 100 / std::max<std::uint64_t>(whole, 1), 99)));
    };
    calls.ended = [this] { End(); };
    return calls;
}

void ConversionProgress::Show(int percent) {
    if (percent == shown_) return;
    shown_ = percent;
    const std::string line = "\r" + ProgressLine(name_, percent);
    Err(line);
}

// The line ends when the run does, so that what follows starts on its own.
void ConversionProgress::End() {
    if (shown_ < 0) return;
    shown_ = -1;
    Err("\n");
}

}  // namespace cli
