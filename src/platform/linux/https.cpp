/*
 * Sends HTTP requests through libcurl: a GET that must stay on HTTPS, and a POST of JSON with a
 * login to 127.0.0.1. Both set up a handle for the one call, let `append` gather the answer up to
 * the caller's size limit, and turn libcurl's codes into failures. The POST also has libcurl call
 * `check_peer` between connecting and sending, so the login is sent after the other end is found
 * to be this user's.
 */
#include "platform/https.hpp"

#include "platform/linux/loopback_peer.hpp"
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
    // `bytes` never outgrows the limit, so the subtraction cannot wrap. With a limit of 100 and 90
    // bytes held, a piece of 10 is taken and one of 11 is refused whole.
    if (count > body.size_limit - body.bytes.size())
        return 0;
    body.bytes.append(bytes, count);
    return count;
}

/// Whoever listened when the connection was made took it, which may be another user's program on a port that ours has
/// just freed; the login goes only to our own.
struct PeerCheck {
    // Empty while nothing has been refused. `post_to_loopback` reads it, since libcurl's own code
    // says no more than that a callback ended the transfer.
    std::string refusal;
};

int check_peer(void* context, char* /*peer_address*/, char* /*own_address*/, int peer_port, int own_port)
{
    auto& check = *static_cast<PeerCheck*>(context);
    // libcurl gives the far port first and `loopback_peer_owner` wants ours first, so the two
    // change places.
    auto const owner = loopback_peer_owner(static_cast<uint16_t>(own_port), static_cast<uint16_t>(peer_port));
    if (owner == ListenerOwner::ThisUser)
        return CURL_PREREQFUNC_OK;
    if (!owner)
        check.refusal
            = fmt::format("who took the connection at port {} could not be learnt: {}", peer_port, owner.error());
    else if (*owner == ListenerOwner::Another)
        check.refusal = fmt::format("the program that took the connection at port {} is not this user's", peer_port);
    else
        check.refusal = fmt::format("the connection at port {} was closed at once", peer_port);
    return CURL_PREREQFUNC_ABORT;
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

    // Runs once, even if several threads arrive together, and the code is kept, so a failed start
    // is reported to later callers too.
    static auto const initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    TRY(check(initialised));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> const curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return failure("libcurl could not be initialised");

    Body body { .size_limit = limits.size };
    // `curl_easy_setopt` is variadic and converts nothing, so numbers must already be `long`:
    // hence `1L` and the braces below, which do not compile if they narrow.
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
    // Redirects have been followed by now, so this is the status of the last answer. A 404 page is
    // a failure here, not content.
    if (status != status_ok)
        return failure("the server answered with status {}", status);
    return std::move(body.bytes);
}

bool can_post_to_loopback()
{
    return true;
}

Result<HttpAnswer> post_to_loopback(std::string const& url, std::string const& user, std::string const& password,
    std::string const& json, TransferLimits limits)
{
    if (!url.starts_with("http://127.0.0.1:"))
        return failure("the address is not one on this machine");

    static auto const initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    TRY(check(initialised));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> const curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return failure("libcurl could not be initialised");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> const headers(
        curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
    if (!headers)
        return failure("libcurl could not be initialised");

    auto const* address = TRY(to_system_text(url));
    auto const* user_name = TRY(to_system_text(user));
    auto const* secret = TRY(to_system_text(password));

    Body body { .size_limit = limits.size };
    PeerCheck peer_check;
    auto const set = [&](CURLoption option, auto value) { return check(curl_easy_setopt(curl.get(), option, value)); };
    TRY(set(CURLOPT_URL, address));
    TRY(set(CURLOPT_PREREQFUNCTION, check_peer));
    TRY(set(CURLOPT_PREREQDATA, &peer_check));
    TRY(set(CURLOPT_PROTOCOLS_STR, "http"));
    // Proxy settings in the environment could otherwise send the request, login and all, through
    // another program.
    TRY(set(CURLOPT_NOPROXY, "*"));
    TRY(set(CURLOPT_USERNAME, user_name));
    TRY(set(CURLOPT_PASSWORD, secret));
    TRY(set(CURLOPT_HTTPHEADER, headers.get()));
    // libcurl keeps this pointer and the header list without copying them, so both must outlive
    // the transfer. The size that follows spares it looking for a NUL.
    TRY(set(CURLOPT_POSTFIELDS, json.c_str()));
    TRY(set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(json.size())));
    TRY(set(CURLOPT_TIMEOUT_MS, long { limits.time.count() }));
    TRY(set(CURLOPT_NOSIGNAL, 1L));
    TRY(set(CURLOPT_WRITEFUNCTION, append));
    TRY(set(CURLOPT_WRITEDATA, &body));

    auto const outcome = curl_easy_perform(curl.get());
    if (outcome == CURLE_WRITE_ERROR)
        return failure("the answer is larger than {} bytes", limits.size);
    if (outcome == CURLE_ABORTED_BY_CALLBACK && !peer_check.refusal.empty())
        return Failure(std::move(peer_check.refusal));
    if (outcome == CURLE_COULDNT_CONNECT) {
        // `host_start` is 7. A slash found at 21 gives 14 characters, the host and port; without a
        // slash, `npos` less 7 is still so large that `substr` stops at the end.
        constexpr size_t host_start = std::string_view("http://").size();
        return failure("nothing listens on {}", url.substr(host_start, url.find('/', host_start) - host_start));
    }
    TRY(check(outcome));

    long status = 0;
    TRY(check(curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status)));
    // The status is handed on whatever it is, unlike in `https_get`: the caller judges a 401 or a
    // 500, with the body that came along.
    return HttpAnswer { status, std::move(body.bytes) };
}

}
