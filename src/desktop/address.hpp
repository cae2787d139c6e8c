#pragma once

#include <string>
#include <string_view>

// The addresses are those that a web view reports, so they are already in their normal form.
namespace velto {

/// Whether the address has exactly this scheme, host and port.
bool has_origin(std::string_view address, std::string_view origin);

/// Whether it is an http or https address. Any other scheme could start an arbitrary program.
bool is_web_address(std::string_view address);

/// The path, with its escapes decoded and without query and fragment.
std::string path_of(std::string_view address);

}
