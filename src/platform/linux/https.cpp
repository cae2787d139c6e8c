#include "platform/https.hpp"

#include "platform/linux/posix.hpp"

#include <curl/curl.h>

#include <memory>

namespace velto::platform {

namespace {

constexpr long status_ok = 200;
constexpr long redirect_limit = 10;

struct Body {
    size_t size_limit;
    std::string bytes;
};

/// Taking fewer bytes than were given ends the transfer with CURLE_WRITE_ERROR.
size_t append(char* bytes, size_t /*always_one*/, size_t count, void* context)
{
    auto& body = *static_cast<Body*>(context);
    if (count > body.size_limit - body.bytes.size())
        return 0;
    body.bytes.append(bytes, count);
    return count;
}

Result<> check(CURLcode code)
{
    if (code != CURLE_OK)
        return failure("{}", curl_easy_strerror(code));
    return {};
}

}

Result<std::string> https_get(std::string const& url, TransferLimits limits)
{
    if (!url.starts_with("https://"))
        return failure("the address is not an HTTPS one");
    auto const* address = TRY(to_system_text(url));

    static auto const initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    TRY(check(initialised));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> const curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return failure("libcurl could not be initialised");

    Body body { .size_limit = limits.size };
    auto const set = [&](CURLoption option, auto value) { return check(curl_easy_setopt(curl.get(), option, value)); };
    TRY(set(CURLOPT_URL, address));
    TRY(set(CURLOPT_USERAGENT, "Velto"));
    TRY(set(CURLOPT_PROTOCOLS_STR, "https")); // This binds redirects too.
    TRY(set(CURLOPT_SSLVERSION, long { CURL_SSLVERSION_TLSv1_2 }));
    TRY(set(CURLOPT_FOLLOWLOCATION, 1L));
    TRY(set(CURLOPT_MAXREDIRS, redirect_limit));
    TRY(set(CURLOPT_TIMEOUT_MS, long { limits.time.count() }));
    TRY(set(CURLOPT_NOSIGNAL, 1L)); // Signal handlers belong to the whole process, and this is one thread of it.
    TRY(set(CURLOPT_WRITEFUNCTION, append));
    TRY(set(CURLOPT_WRITEDATA, &body));

    auto const outcome = curl_easy_perform(curl.get());
    if (outcome == CURLE_WRITE_ERROR)
        return failure("the answer is larger than {} bytes", limits.size);
    if (outcome == CURLE_UNSUPPORTED_PROTOCOL)
        return failure("the server redirects to an address that is not an HTTPS one");
    TRY(check(outcome));

    long status = 0;
    TRY(check(curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status)));
    if (status != status_ok)
        return failure("the server answered with status {}", status);
    return std::move(body.bytes);
}

}
