#include "base/scope_exit.hpp"
#include "platform/environment.hpp"
#include "platform/read_file.hpp"
#include "platform/windows/win32.hpp"

#include <wincrypt.h>

#include <vector>

namespace velto::platform {

namespace {

/// WinHTTP asks only the system's stores, so this lasts: it is for a Wine installation that the test throws away.
Result<> trust_test_authority()
{
    auto const path = environment_variable("VELTO_TEST_AUTHORITY");
    if (!path)
        return {};
    auto const pem = TRY(read_file(*path));
    std::vector<BYTE> der(pem.size());
    auto size = static_cast<DWORD>(der.size());
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return system_failure();

    auto* const roots = CertOpenSystemStoreW(0, L"ROOT");
    ScopeExit const close([&] { CertCloseStore(roots, 0); });
    if (!CertAddEncodedCertificateToStore(
            roots, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING, nullptr))
        return system_failure();
    return {};
}

[[gnu::constructor]] void trust_before_main()
{
    if (auto const trusted = trust_test_authority(); !trusted)
        fmt::print(stderr, "The test authority cannot be trusted: {}\n", trusted.error());
}

}

}
