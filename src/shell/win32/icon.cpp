#include "shell/win32/icon.hpp"

#include <array>
#include <vector>

namespace velto::shell {

Result<Icon> create_icon(std::span<uint8_t const> pixels)
{
    constexpr int side = 32;
    std::vector<uint8_t> blue_first(pixels.begin(), pixels.end());
    for (size_t offset = 0; offset < blue_first.size(); offset += 4)
        std::swap(blue_first[offset], blue_first[offset + 2]);

    constexpr std::array<uint8_t, side * side / 8> mask {}; // The alpha channel does its job.
    Icon icon(CreateIcon(GetModuleHandleW(nullptr), side, side, 1, 32, mask.data(), blue_first.data()));
    if (!icon)
        return platform::system_failure();
    return icon;
}

}
