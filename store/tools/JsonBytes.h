// JSON documents for qxstore whose texts are the store's bytes. A store text need not be UTF-8:
// it is written with its bytes as they are, read back to the same bytes, and a backspace or form
// feed is written as \u0008 or \u000c, as the export has always written them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace qx::store::json {

// Members keep the order in which they were set, which is the export's order.
using Json = nlohmann::ordered_json;

// The JSON string of the store text `bytes`.
Json Text(std::string_view bytes);

// The store text of a JSON string made by Text or read by Parse.
std::string Bytes(const Json& text);

// The member `key` of an object, or null when `value` is no object or lacks it.
const Json* Member(const Json& value, const char* key);

// The document with two-space indentation and a closing newline.
std::string Write(const Json& doc);

// Parses `text`: true and the document, or false and a message naming the byte offset and the
// line where the document stops being JSON.
bool Parse(std::string_view text, Json& doc, std::string& error);

} // namespace qx::store::json
