// Everything quirnel-cli prints goes through here: so that a closed pipe or
// a full disk never ends an action part way, but is noted and reported
// once the action has ended; and, on Windows, so that a console shows the
// text (UTF-16 through WriteConsoleW) while a file or pipe gets UTF-8 bytes.
#pragma once

#include <string>

namespace cli {

// Before the first output: a write to a closed pipe fails instead of ending
// the program (SIGPIPE ignored); on Windows no CR is added before a line feed.
void PrepareOutput();

// An answer to standard output (captions, a list): data, not an account of
// what was written.
void Out(const std::string& text);

// One line of the action's account to standard output (a log line, a
// result such as "... patched!"), flushed: the last one is what is
// repeated when the output failed.
void Say(const std::string& line);

// A message to standard error.
void Err(const std::string& text);

// From now on Say's lines go to standard error: the standard output then
// holds only what Out gives (insert --json's object).
void SayOnStandardError();

// Whether "Nothing was written." has been said as a line already; a message
// given afterwards leaves it out (WithoutNothingWritten), so that it is said once.
bool SaidNothingWritten();
std::string WithoutNothingWritten(const std::string& text);

// After the action: the status as it stands, or, when a write to standard
// output or error failed, 3 after a note on standard error that repeats the
// last line Say gave, or says "Nothing was written." where nothing was.
int FinishOutput(int status);

// Whether standard error is a console or terminal (a progress bar is drawn there).
bool StandardErrorIsTerminal();

}  // namespace cli
