// JSON texts the program writes (the camera list, the rollout report): valid
// JSON whose strings hold nothing that acts on a terminal, wherever they are
// read.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

// `json`, a text a JSON library wrote as valid UTF-8, with every DEL, C1
// control (U+0080..U+009F), bidirectional control (as IsBidiControl says) and
// Unicode line break (U+2028, U+2029) written as a \uNNNN escape. Outside
// strings a JSON text holds only ASCII structure and white space, and the
// library already escapes the C0 controls inside strings (\n, \t, \r, \b, \f,
// \u001b and so on), so the result is the same JSON value with no control,
// bidi or line-breaking character left raw.
std::string EscapeJsonControls(std::string_view json);

// `value` (an nlohmann::json or nlohmann::ordered_json) as EscapeJsonControls
// leaves its text, indented by `indent`. A string that is not valid UTF-8 (a
// file name can be anything) has U+FFFD for each bad byte instead of making
// the write fail.
template <class Json>
std::string DumpJson(const Json& value, int indent) {
  return EscapeJsonControls(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

}  // namespace norvane
