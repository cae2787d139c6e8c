/*
 * Asks the kernel for random bytes until the buffer is full, because one getrandom call may
 * deliver fewer than asked.
 */
#include "platform/random.hpp"

#include "platform/linux/posix.hpp"

#include <sys/random.h>

namespace velto::platform {

Result<> fill_with_random(std::span<uint8_t> bytes)
{
    while (!bytes.empty()) {
        auto const count = uninterrupted([&] { return getrandom(bytes.data(), bytes.size(), 0); });
        if (count < 0)
            return system_failure();
        bytes = bytes.subspan(count);
    }
    return {};
}

}
