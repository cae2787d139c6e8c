#pragma once

#include "base/result.hpp"

#include <optional>
#include <string_view>

namespace velto {

/// The text as compact JSON with sorted keys, if it is one object with an access or a refresh token.
std::optional<std::string> parse_oauth_token_json(std::string_view);

/// Finds the token in what `rclone authorize` printed. Despite its name, it serves all three OAuth kinds.
Result<std::string> extract_google_drive_token(std::string_view standard_output, std::string_view standard_error);

}
