#pragma once

#include <string>
#include <string_view>

namespace velto {

enum class AdaptiveMode { Conserve, Balanced, Performance };

/// Any text that names no mode counts as balanced.
AdaptiveMode parse_adaptive_mode(std::string_view);

std::string default_adaptive_control_mode();
std::string normalize_adaptive_control_mode(std::string_view);

}
