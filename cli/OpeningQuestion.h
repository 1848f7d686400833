// The window's question about an opening file that is not as expected, as
// extract and insert answer it: Yes with --yes, else No and a refusal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "startsound/StartupSound.h"

namespace cli {

class OpeningQuestion {
public:
    explicit OpeningQuestion(bool yes) : yes_(yes) {}
    // The answer the core asks for; valid while this lives.
    startsound::Confirm Confirm() {
        return [this](const startsound::OpeningCheck& check) {
            asked_ = check;
            return yes_;
        };
    }
    // The refusal in the question's words, once the answer was No.
    std::string Question(const std::filesystem::path& opening, const std::string& goOn) const {
        return fileio::Quoted(opening) + " is not an opening_plugin.rco as expected: " +
               (asked_ ? startsound::Describe(*asked_) : std::string("?")) + ".\n" + goOn + " (--yes answers Yes)";
    }

private:
    bool yes_;
    std::optional<startsound::OpeningCheck> asked_;
};


}  // namespace cli
