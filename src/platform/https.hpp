#pragma once

#include "base/result.hpp"

#include <chrono>
#include <cstddef>
#include <string>

namespace velto::platform {

struct TransferLimits {
    size_t size;
    std::chrono::milliseconds time; ///< For the whole transfer, however steadily it trickles.
};

/// The whole body of a 200 answer. The certificate is checked against the system's authorities, and no request is ever
/// made in the clear, not even for a redirect.
Result<std::string> https_get(std::string const& url, TransferLimits);

}
