// A small reader of JSON text, for the tests of what quirnel-cli prints:
// objects, arrays, strings, numbers, true, false and null.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // UTF-8
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;
    // A member of an object; a Null value when there is none.
    const JsonValue& operator[](const std::string& name) const;
};

// The value of the whole text (white space around it allowed); none when
// it is not JSON.
std::optional<JsonValue> ParseJson(const std::string& text);

}  // namespace testsupport
