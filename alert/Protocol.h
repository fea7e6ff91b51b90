// What qxalert and qxalertd say over the socket: one JSON object a line each way.
//   {"op":"send","type":"Errors"|3,"subject":"...","details":"...","source":"..."}
//       -> {"ok":true,"id":N,"recipients":N,"note":"..."} | {"ok":false,"error":"..."}
//   {"op":"status"} -> {"ok":true,"status":{...}}
//   {"op":"test","to":"..."} -> {"ok":true|false,"results":[{"to":..,"ok":..,"answer":..}]}
#pragma once

#include "Alert.h"
#include "TypeNames.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace qx::alert {

constexpr size_t kMaxDetails = 64 * 1024; // bytes of details kept; more is cut with a note
constexpr size_t kMaxSubject = 998;       // one header line's worth
constexpr size_t kMaxSource = 64;
constexpr size_t kMaxRequest = 1024 * 1024; // one request line

bool IsUtf8(std::string_view text);
// The details cut to kMaxDetails at a character boundary, with a note of what was cut.
std::string CutDetails(std::string details);

// The alert a send request describes, or nullopt with `error` for a request that must be
// refused: an unknown type, a field that is not text, CR, LF or another control character in
// the subject or source, or a field over its size.
std::optional<Alert> AlertFromRequest(const nlohmann::json& request, const TypeNameLists& names,
                                      std::string& error);

nlohmann::json ErrorReply(const std::string& error);

} // namespace qx::alert
