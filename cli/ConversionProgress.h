// The progress of a conversion on the standard error, as a bar redrawn in
// place, when that is a terminal; nothing when it is a file or a pipe.
#pragma once

#include <chrono>
#include <string>

#include "soundconversion/SoundDecoder.h"

namespace cli {

class ConversionProgress {
public:
    explicit ConversionProgress(std::string name);
    ~ConversionProgress();
    ConversionProgress(const ConversionProgress&) = delete;
    ConversionProgress& operator=(const ConversionProgress&) = delete;

    // The calls the conversion makes; valid while this lives. No cancel:
    // on the command line only a signal ends a conversion.
    soundconversion::ConversionCalls Calls();

private:
    void Show(int percent);
    void End();

    std::string name_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    int shown_ = -1;  // the percent drawn last; -1 while nothing is drawn
};

}  // namespace cli
