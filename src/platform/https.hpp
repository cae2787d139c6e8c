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

struct HttpAnswer {
    long status;
    std::string body;
};

/// Whether `post_to_loopback` is there. Where it is not, the caller asks through another program.
bool can_post_to_loopback();

/// Posts JSON to a server of our own on 127.0.0.1, with its login, and gives any answer with its status. No proxy is
/// asked, and nothing leaves the machine. Nothing is sent until the program that took the connection is known to be
/// this user's.
Result<HttpAnswer> post_to_loopback(std::string const& url, std::string const& user, std::string const& password,
    std::string const& json, TransferLimits);

}
