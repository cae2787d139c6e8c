#pragma once

#include <string>
#include <string_view>

namespace velto {

/// Unicode's default lower-case mapping of a whole text, with the final-sigma rule and without a locale.
std::string lower_case(std::string_view);

}
