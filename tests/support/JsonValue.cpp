/*
 * Parses JSON by recursive descent: a Reader holds a reference to the text and a cursor, and Value
 * picks the kind of value from its first character, calling String and itself for nested strings,
 * arrays and objects. Any failure returns none at once, and ParseJson then gives up. ParseJson
 * also rejects a text with anything left after the value.
 */
#include "support/JsonValue.h"

#include <cstdlib>

namespace testsupport {

namespace {

struct Reader {
    const std::string& text;
    std::size_t at = 0;

    void Space() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) ++at;
    }
    bool Take(char c) {
        Space();
        // Skips white space first, so callers never need to call Space before a punctuation mark.
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    bool Word(const std::string& word) {
        if (text.compare(at, word.size(), word) != 0) return false;
        at += word.size();
        return true;
    }
    // Encodes a code point below 0x10000 as one to three UTF-8 bytes; for example, 0xE9 gives 0xC3
    // (0xC0 | 3) then 0xA9 (0x80 | 0x29).
    static void Append(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at < text.size() && text[at] != '"') {
            const char c = text[at++];
            // A raw control character inside a string is not JSON, so it fails the whole parse.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) return std::nullopt;
            const char escape = text[at++];
            // The two strings line up by index: 'n' at index 5 of simple maps to the newline at
            // index 5 of meaning.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const std::size_t k = simple.find(escape); k != std::string::npos) {
                out += meaning[k];
            } else if (escape == 'u' && at + 4 <= text.size()) {
                Append(out, static_cast<unsigned>(std::strtoul(text.substr(at, 4).c_str(), nullptr, 16)));
                at += 4;
            } else {
                return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        if (at >= text.size()) return std::nullopt;
        ++at;
        return out;
    }
    std::optional<JsonValue> Value() {
        Space();
        JsonValue value;
        if (at >= text.size()) return std::nullopt;
        const char c = text[at];
        if (c == '"') {
            std::optional<std::string> s = String();
            if (!s) return std::nullopt;
            value.kind = JsonValue::Kind::String, value.text = *s;
        } else if (c == '[') {
            ++at;
            value.kind = JsonValue::Kind::Array;
            // An empty array is taken before the loop; "[1,]" fails because Value finds no item
            // after the comma.
            if (Take(']')) return value;
            do {
                std::optional<JsonValue> item = Value();
                if (!item) return std::nullopt;
                value.items.push_back(*item);
            } while (Take(','));
            if (!Take(']')) return std::nullopt;
        } else if (c == '{') {
            ++at;
            value.kind = JsonValue::Kind::Object;
            if (Take('}')) return value;
            do {
                std::optional<std::string> name = String();
                if (!name || !Take(':')) return std::nullopt;
                std::optional<JsonValue> member = Value();
                if (!member) return std::nullopt;
                // With a repeated name, the later member replaces the earlier one.
                value.members[*name] = *member;
            } while (Take(','));
            if (!Take('}')) return std::nullopt;
        } else if (Word("null")) {
        } else if (Word("true") || Word("false")) {
            // Word has already consumed the word, so for "true" the last two characters are 'u'
            // and 'e'; for "false" the one before 'e' is 's'.
            value.kind = JsonValue::Kind::Boolean, value.boolean = text[at - 1] == 'e' && text[at - 2] == 'u';
        } else {
            char* end = nullptr;
            value.kind = JsonValue::Kind::Number;
            value.number = std::strtod(text.c_str() + at, &end);
            // If strtod consumed nothing, no number starts here.
            if (end == text.c_str() + at) return std::nullopt;
            at = static_cast<std::size_t>(end - text.c_str());
        }
        return value;
    }
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
    // A static value, so the returned reference stays valid after the call.
    static const JsonValue none;
    const auto found = members.find(name);
    return found == members.end() ? none : found->second;
}

std::optional<JsonValue> ParseJson(const std::string& text) {
    Reader reader{text};
    std::optional<JsonValue> value = reader.Value();
    reader.Space();
    // For "1 2", Value reads 1 and the cursor stops before "2", so the result is none.
    if (reader.at != text.size()) return std::nullopt;
    return value;
}

}  // namespace testsupport
