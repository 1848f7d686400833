// quirnel-cli: the window's edits of the console's files, for scripts.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/Commands.h"

// Output that did not reach its file or pipe (a full disk, a closed pipe)
// fails the command, whatever it did to the files, which its messages said.
static int Finish(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("quirnel-cli: the standard output could not be written\n", stderr);
        return status == cli::Done ? cli::FileFailed : status;
    }
    return status;
}

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

// The arguments as the system holds them, UTF-16, so that every name and
// caption arrives whatever the console's code page; output is UTF-8, the
// same bytes as on Linux (no CR added before each line feed).
int main() {
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return cli::FileFailed;
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < count; ++i) args.emplace_back(wide[i]);
    LocalFree(wide);
    return Finish(cli::Run(args));
}
#else
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Finish(cli::Run(args));
}
#endif
