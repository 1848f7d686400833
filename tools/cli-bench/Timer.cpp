// Times whole processes for tools/bench-cli.sh: starts each command given in
// turn, RUNS times, the order rotating from one round to the next, and
// prints each one's median wall-clock time in microseconds, one a line, in
// the order given. The time is from just before the process is spawned to
// its end as waitpid reports it; its output goes to /dev/null. In an
// argument, "@" stands for the round's text ("A" in even rounds, "B" in odd
// ones), so that each patch changes the file. Ends with 1 when a run fails.
//   cli-bench-timer RUNS -- COMMAND ARGS... [-- COMMAND ARGS...]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long RunOnce(const std::vector<std::string>& command, const char* text) {
    std::vector<std::string> args = command;
    for (std::string& arg : args)
        for (std::size_t at; (at = arg.find('@')) != std::string::npos;) arg.replace(at, 1, text);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        std::exit(1);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[2]) != "--") {
        std::fputs("usage: cli-bench-timer RUNS -- COMMAND ARGS... [-- COMMAND ARGS...]...\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--") commands.emplace_back();
        else commands.back().push_back(argv[i]);
    }
    const std::size_t count = commands.size();
    // A first round fills the caches; it is not counted.
    for (std::size_t k = 0; k < count; ++k) RunOnce(commands[k], "B");
    std::vector<std::vector<long long>> times(count);
    for (int run = 0; run < runs; ++run)
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t which = (static_cast<std::size_t>(run) + k) % count;
            times[which].push_back(RunOnce(commands[which], run % 2 ? "B" : "A"));
        }
    for (std::vector<long long>& measured : times) {
        std::sort(measured.begin(), measured.end());
        const std::size_t n = measured.size();
        std::printf("%lld\n", n % 2 ? measured[n / 2] : (measured[n / 2 - 1] + measured[n / 2]) / 2);
    }
    return 0;
}
