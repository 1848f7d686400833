// Captions between the file's 8-bit characters (ISO 8859-1) and the command
// line's UTF-8 text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "menutext/LanguageProfile.h"

namespace cli {

// The control characters (C0, DEL and C1), as the window counts them: a
// caption is one line that the console draws.
inline bool IsControlCharacter(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// A caption in the plain form: UTF-8, a control character as \n, \r, \t or
// \xNN (two upper-case hex digits), a backslash as \\. One line, whatever
// the caption holds.
std::string PlainCaption(const std::string& latin1);

// The twenty captions as a JSON array of strings, exactly.
std::string JsonCaptions(const std::array<std::string, menutext::SlotCount>& latin1);

// A caption given on the command line or in a --from file, as the file's
// characters, or why it cannot be one. Raw control characters are taken as
// the window takes typed or pasted text: a line break (a CR LF pair once) or
// tab becomes a space, the others are left out; escapes (unescape) bring any
// character 1 to 255 back exactly.
struct CaptionInput {
    std::string latin1;
    int spaced = 0;           // line breaks and tabs made spaces
    int controlsLeftOut = 0;  // other control characters left out
    std::string error;        // not empty: refused, and why
    // The first character outside ISO 8859-1 that refused it: its place
    // among the text's characters (from 1) and its code point; 0 when none.
    std::size_t outsideAt = 0;
    char32_t outside = 0;
};
CaptionInput ReadCaption(const std::string& utf8, bool unescape);

// What ReadCaption changed, in the window's words, "; "-joined; empty when
// nothing.
std::string CaptionNotes(const CaptionInput& input);

// ISO 8859-1 text as UTF-8.
std::string Latin1ToUtf8(const std::string& latin1);

// A character as UTF-8.
std::string Utf8Of(char32_t character);

// UTF-8 text as a JSON string, quotes included.
std::string JsonString(const std::string& utf8);

}  // namespace cli
