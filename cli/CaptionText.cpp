/*
 * Converts captions between ISO 8859-1 bytes and UTF-8 text. For output, each byte is widened to a
 * code point through AppendUtf8, either escaped onto one plain line (PlainCaption) or quoted as a
 * JSON string (JsonString, JsonCaptions). For input, ReadCaption first decodes the whole text
 * strictly with DecodeUtf8. It then maps each code point back to a byte, turns line breaks and
 * tabs into spaces, drops other control characters, optionally resolves escapes and notes the
 * first character above U+FF. CaptionNotes turns the counts ReadCaption keeps into message text,
 * and the escape forms ReadCaption reads include every form PlainCaption writes.
 */
#include "cli/CaptionText.h"

#include <cstdio>

namespace cli {

namespace {

// Writes a backslash, "x" and two upper-case hex digits, so 0x1B gives "\x1B"; the five-char
// buffer holds those four characters and the terminator.
std::string Hex(unsigned char c) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    return text;
}

// Takes either case and gives -1 for anything else, so callers test for >= 0 before using the
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Picks 1 to 4 bytes by the code point's range and spreads its bits over them. For example, 0xE9
// is at least 0x80 and below 0x800, so it gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) =
// 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of UTF-8 text; none when it is not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included).
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int more;
        char32_t c;
        // The lead byte fixes how many continuation bytes follow and supplies the top bits. Stray
        // continuation bytes 0x80 to 0xBF, the overlong two-byte leads 0xC0 and 0xC1, and 0xF5 to
        // 0xFF all reach the else and are refused.
        if (lead < 0x80) {
            more = 0, c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Stops before reading past the end. With a text of two bytes and a three-byte lead at 0,
        // i + more = 2 >= size, so the cut-off sequence is refused.
        if (i + static_cast<std::size_t>(more) >= text.size() && more > 0) return std::nullopt;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Three- and four-byte forms are checked only once assembled. Below 0x800 or 0x10000 is
        // overlong, D800 to DFFF are surrogates and above 10FFFF is out of range; for example, E0
        // 80 80 assembles to 0 and is refused.
        if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return std::nullopt;
        out += c;
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

}  // namespace

// In ISO 8859-1 each byte is its own code point, so widening byte by byte is the whole conversion;
// unsigned char keeps bytes above 0x7F from going negative.
std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) AppendUtf8(out, c);
    return out;
}

// Backslashes are doubled, so an escape in the output cannot be mistaken for a literal backslash.
// Other control characters (C0, DEL, C1) become \xNN, so byte 0x85 gives "\x85", and every other
// byte goes out as UTF-8.
std::string PlainCaption(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (IsControlCharacter(c)) out += Hex(c);
        else AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8Of(char32_t character) {
    std::string out;
    AppendUtf8(out, character);
    return out;
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20) {
            char text[7];
            std::snprintf(text, sizeof text, "\\u%04X", c);
            out += text;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

// Converts each slot from Latin-1 before quoting it, puts a comma before all but the first and
// ends the array with a newline, ready to print.
std::string JsonCaptions(const std::array<std::string, menutext::SlotCount>& latin1) {
    std::string out = "[";
    for (std::size_t n = 0; n < latin1.size(); ++n) out += (n > 0 ? "," : "") + JsonString(Latin1ToUtf8(latin1[n]));
    return out + "]\n";
}

// Non-UTF-8 text is refused at once. Escape errors also end the walk early, but characters above
// U+FF are only counted, so the walk reaches the end and the error is set after it.
CaptionInput ReadCaption(const std::string& utf8, bool unescape) {
    CaptionInput input;
    const std::optional<std::u32string> characters = DecodeUtf8(utf8);
    if (!characters) {
        input.error = "is not UTF-8 text";
        return input;
    }
    const std::u32string& text = *characters;
    int outside = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // A CR directly followed by LF is skipped, so the pair yields one space at the LF while a
        // lone CR still yields one. For example, "a\r\nb" gives "a b" with spaced at 1.
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        if (c == U'\n' || c == U'\r' || c == U'\t') {
            input.latin1 += ' ';
            ++input.spaced;
        } else if (IsControlCharacter(c)) {
            ++input.controlsLeftOut;
        } else if (c == U'\\' && unescape) {
            // At the end of the text, next is 0, which matches no escape, so a trailing backslash
            // is refused.
            const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
            if (next == U'\\') input.latin1 += '\\';
            else if (next == U'n') input.latin1 += '\n';
            else if (next == U'r') input.latin1 += '\r';
            else if (next == U't') input.latin1 += '\t';
            else if (next == U'x' && i + 3 < text.size() && text[i + 2] < 0x80 && text[i + 3] < 0x80 &&
                     HexDigit(static_cast<char>(text[i + 2])) >= 0 && HexDigit(static_cast<char>(text[i + 3])) >= 0) {
                // Reached only when both characters after the x are ASCII hex digits. The < 0x80
                // tests matter because the cast to char keeps only the low byte, so U+0130 would
                // otherwise read as '0'. For example, \xE9 gives 14*16+9 = 233.
                const int value = HexDigit(static_cast<char>(text[i + 2])) * 16 + HexDigit(static_cast<char>(text[i + 3]));
                if (value == 0) {
                    input.error = "has \\x00, a character no caption can hold";
                    return input;
                }
                input.latin1 += static_cast<char>(value);
                i += 2;
            } else {
                input.error = "has a backslash that starts none of \\\\, \\n, \\r, \\t or \\xNN";
                return input;
            }
            // Steps onto the escape's letter so that the loop's own increment moves past it; for
            // \xNN, the extra 2 above has already stepped over the first digit.
            ++i;
        } else if (c > 0xFF) {
            // Only the first character above U+FF is recorded, placed from 1 among the decoded
            // code points rather than the bytes: in "a€", the € is at index 1, so outsideAt is 2.
            if (outside++ == 0) input.outsideAt = i + 1, input.outside = c;
        } else {
            input.latin1 += static_cast<char>(c);
        }
    }
    if (outside > 0) input.error = "has a character outside ISO 8859-1, which the menu cannot show";
    return input;
}

// Chooses singular or plural wording and adds "; " only when both counts are set. For example,
// spaced 2 and controlsLeftOut 1 give "Made 2 line breaks and tabs spaces; Left out 1 control
// character".
std::string CaptionNotes(const CaptionInput& input) {
    std::string notes;
    if (input.spaced > 0)
        notes += input.spaced == 1 ? "Made 1 line break or tab a space"
                                   : "Made " + std::to_string(input.spaced) + " line breaks and tabs spaces";
    if (input.controlsLeftOut > 0) {
        if (!notes.empty()) notes += "; ";
        notes += input.controlsLeftOut == 1
                     ? "Left out 1 control character"
                     : "Left out " + std::to_string(input.controlsLeftOut) + " control characters";
    }
    return notes;
}

}  // namespace cli
