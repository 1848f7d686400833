// quirnel-cli: the window's edits of the console's files, for scripts.
#include <filesystem>
#include <vector>

#include "cli/Commands.h"
#include "cli/Output.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

// The arguments as the system holds them, UTF-16, so that every name and
// caption arrives whatever the console's code page.
int main() {
    cli::PrepareOutput();
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return cli::FileFailed;
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < count; ++i) args.emplace_back(wide[i]);
    LocalFree(wide);
    return cli::FinishOutput(cli::Run(args));
}
#else
int main(int argc, char** argv) {
    cli::PrepareOutput();
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return cli::FinishOutput(cli::Run(args));
}
#endif
