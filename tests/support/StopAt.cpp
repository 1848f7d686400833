// Runs one of the core's file actions (support/FileActions.h) on a folder
// that the test has set up, and ends the process at once, as a power cut or
// a kill would, just before the action's N-th file operation. The test that
// started it then looks at what the disk holds.
//   stop_at ACTION FOLDER N      exits with StoppedExitCode when stopped
#include <cstdlib>
#include <string>

#include "support/FileActions.h"

int main(int argc, char** argv) {
    using namespace testsupport;
    if (argc != 4) return 2;
    const Action& action = ActionNamed(argv[1]);
    const std::filesystem::path dir = argv[2];
    const unsigned long stopAt = std::stoul(argv[3]);
    unsigned long operations = 0;
    fileio::SetFaultHook([&](const fileio::OperationInfo&) {
        if (++operations == stopAt) std::_Exit(StoppedExitCode);
        return fileio::Fault::None;
    });
    Outcome outcome;
    try {
        action.run(dir, outcome);
    } catch (...) {
        return 3;
    }
    return 0;  // never stopped: the test counted more operations than there were
}
