#include "platform/random.hpp"

#include "platform/windows/win32.hpp"

#include <bcrypt.h>

namespace velto::platform {

Result<> fill_with_random(std::span<uint8_t> bytes)
{
    auto const size = static_cast<ULONG>(bytes.size());
    if (auto const status = BCryptGenRandom(nullptr, bytes.data(), size, BCRYPT_USE_SYSTEM_PREFERRED_RNG); status != 0)
        return failure("the random source failed with status 0x{:08X}", static_cast<uint32_t>(status));
    return {};
}

}
