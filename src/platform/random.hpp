#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <span>

namespace velto::platform {

/// Fills the bytes from the system's cryptographically secure source.
Result<> fill_with_random(std::span<uint8_t>);

}
