#pragma once

#include "platform/windows/win32.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

namespace velto::shell {

struct IconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

/// From 32 by 32 RGBA pixels, rows from the top.
Result<Icon> create_icon(std::span<uint8_t const> pixels);

}
