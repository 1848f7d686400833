/*
 * Routes every write to standard output and standard error through two `Stream` records. A failed
 * write is only marked on its stream, so an action runs to its end. `FinishOutput` then checks
 * both streams and, if either failed, writes a note to standard error and returns `FileFailed`.
 * `Say` keeps the last log line and notes whether "Nothing was written." was said, so
 * `FinishOutput` can repeat it and `WithoutNothingWritten` can drop it from later messages.
 * `PrepareOutput` must run before any write: on Windows it finds which stream is a console, and
 * only such a stream gets UTF-16 through `WriteConsoleW`.
 */
#include "cli/Output.h"

#include <algorithm>
#include <cstdio>

#include "cli/Commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace cli {

namespace {

struct Stream {
    std::FILE* file;
    // Once set, `failed` stays set until `FinishOutput` reads it.
    bool failed = false;
#ifdef _WIN32
    HANDLE console = nullptr;  // set when the stream is a console
#endif
};

Stream& Standard(bool output) {
    // Function-local statics: both records exist from the first call on, whichever stream is used
    // first.
    static Stream out{stdout}, err{stderr};
    return output ? out : err;
}

std::string lastLine;
bool nothingWrittenSaid = false;
bool sayOnError = false;
constexpr const char* NothingWritten = "Nothing was written.";

#ifdef _WIN32
HANDLE ConsoleOf(std::FILE* file) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    DWORD mode = 0;
    // `GetConsoleMode` succeeds only for a console handle, so a file, pipe or `NUL` yields
    // `nullptr` and is written as bytes.
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// UTF-8 as the console's UTF-16: the console shows every character whatever
// its code page.
bool WriteToConsole(HANDLE console, const std::string& text) {
    if (text.empty()) return true;
    // The first call only measures the UTF-16 length; zero or less means the text could not be
    // converted.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        // The text goes out in chunks of at most 16384 UTF-16 units. `done` advances by what the
        // console reports written, so a short write is continued rather than repeated.
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(console, wide.data() + done, part, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}
#endif

void Write(Stream& stream, const std::string& text, bool flush) {
#ifdef _WIN32
    if (stream.console) {
        if (!WriteToConsole(stream.console, text)) stream.failed = true;
        return;
    }
#endif
    if (std::fwrite(text.data(), 1, text.size(), stream.file) != text.size()) stream.failed = true;
    // `flush` is asked for by `Say` and `Err`, so log lines and errors appear at once; `Out`'s
    // data is left buffered.
    if (flush && std::fflush(stream.file) != 0) stream.failed = true;
}

}  // namespace

void PrepareOutput() {
#ifdef _WIN32
    for (bool output : {true, false}) {
        Stream& stream = Standard(output);
        stream.console = ConsoleOf(stream.file);
        // Binary mode keeps Windows from adding CR before each line feed in files and pipes.
        if (!stream.console) _setmode(_fileno(stream.file), _O_BINARY);
    }
#else
    // With `SIGPIPE` ignored, writing to a closed pipe returns an error that `Write` records
    // instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void Out(const std::string& text) { Write(Standard(true), text, false); }

void Say(const std::string& line) {
    lastLine = line;
    // Only the exact line counts: a message that merely contains the sentence does not set the
    // flag.
    if (line == NothingWritten) nothingWrittenSaid = true;
    Write(Standard(!sayOnError), line + "\n", true);
}

void Err(const std::string& text) { Write(Standard(false), text, true); }

void SayOnStandardError() { sayOnError = true; }

bool SaidNothingWritten() { return nothingWrittenSaid; }

// Once the line was said, the sentence is dropped from a later message. For example, "Nothing was
// written: the file is short." becomes "The file is short.", and " Nothing was written." or a
// "\nNothing was written." line inside the text is removed.
std::string WithoutNothingWritten(const std::string& text) {
    if (!nothingWrittenSaid) return text;
    std::string rest = text;
    const std::string prefix = "Nothing was written: ";
    if (rest.rfind(prefix, 0) == 0) {
        rest.erase(0, prefix.size());
        if (!rest.empty() && rest[0] >= 'a' && rest[0] <= 'z') rest[0] = static_cast<char>(rest[0] - 'a' + 'A');
    }
    for (const std::string sentence : {" Nothing was written.", "\nNothing was written."})
        for (std::size_t at; (at = rest.find(sentence)) != std::string::npos;) rest.erase(at, sentence.size());
    return rest;
}

int FinishOutput(int status) {
    Stream &out = Standard(true), &err = Standard(false);
    // `ferror` also catches an error from an earlier buffered `fwrite` that returned a full count.
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) out.failed = true;
    if (std::fflush(err.file) != 0 || std::ferror(err.file)) err.failed = true;
    if (!out.failed && !err.failed) return status;
    std::string note = std::string("quirnel-cli: the standard ") +
                       (out.failed && err.failed ? "output and error" : out.failed ? "output" : "error") +
                       " could not be written.\n";
    // The note repeats the last log line so it is not lost with the failed output. With no line
    // said, it states that nothing was written, unless the status is already `FileFailed`.
    if (!lastLine.empty()) note += lastLine + "\n";
    else if (status != FileFailed) note += std::string(NothingWritten) + "\n";
    err.failed = false;
    Write(err, note, true);
    return FileFailed;
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    // A console: _isatty says yes for any character device, NUL as well.
    return ConsoleOf(stderr) != nullptr;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace cli
