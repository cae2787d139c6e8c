#include "profiles/adaptive_mode.hpp"

#include "base/text.hpp"

namespace velto {

AdaptiveMode parse_adaptive_mode(std::string_view text)
{
    if (trim(text) == "conserve")
        return AdaptiveMode::Conserve;
    if (trim(text) == "performance")
        return AdaptiveMode::Performance;
    return AdaptiveMode::Balanced;
}

std::string default_adaptive_control_mode()
{
    return "balanced";
}

std::string normalize_adaptive_control_mode(std::string_view text)
{
    if (parse_adaptive_mode(text) == AdaptiveMode::Balanced)
        return default_adaptive_control_mode();
    return std::string(trim(text));
}

}
