#include "platform/https.hpp"

#include "platform/windows/win32.hpp"

#include <winhttp.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// WinHTTP is used asynchronously although the caller waits. Its own time limits are per step, so a server that trickles
// could hold a synchronous request for ever, and only an asynchronous one may be abandoned.
namespace velto::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Internet = std::unique_ptr<void, decltype([](HINTERNET handle) { WinHttpCloseHandle(handle); })>;

/// The system's message table does not have WinHTTP's errors.
Failure http_failure(DWORD error = GetLastError())
{
    switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return failure("the server's name could not be resolved");
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return failure("could not connect to the server");
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return failure("the transfer broke off");
    case ERROR_WINHTTP_TIMEOUT:
        return failure("the transfer timed out");
    case ERROR_WINHTTP_REDIRECT_FAILED:
        return failure("the server redirects too often, or to an address that is not an HTTPS one");
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        return failure("the server's certificate is not trusted, or no secure connection could be made");
    default:
        return system_failure(error);
    }
}

Result<> check(BOOL succeeded)
{
    if (!succeeded)
        return http_failure();
    return {};
}

Result<Internet> own_internet(HINTERNET handle)
{
    if (handle == nullptr)
        return http_failure();
    return Internet(handle);
}

template<typename Value>
Result<> set_option(Internet const& handle, DWORD option, Value value)
{
    return check(WinHttpSetOption(handle.get(), option, &value, sizeof value));
}

/// What a request shares with WinHTTP's threads, which may still use it after the request was abandoned.
class Exchange {
public:
    /// The request holds a share of the result until its last notification.
    static Result<std::shared_ptr<Exchange>> attach_to(Internet const& request)
    {
        auto exchange = std::make_shared<Exchange>();
        constexpr DWORD events = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES;
        TRY(check(WinHttpSetStatusCallback(request.get(), notify, events, 0) != WINHTTP_INVALID_STATUS_CALLBACK));
        TRY(set_option(request, WINHTTP_OPTION_CONTEXT_VALUE, exchange->context()));
        exchange->m_share_of_request = exchange;
        return exchange;
    }

    DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }

    /// Waits for the step that was just started. For a read, this gives the number of bytes.
    Result<DWORD> await(BOOL started, Clock::time_point deadline)
    {
        TRY(check(started));
        std::unique_lock lock(m_mutex);
        if (Clock::now() >= deadline || !m_changed.wait_until(lock, deadline, [&] { return m_step.has_value(); }))
            return http_failure(ERROR_WINHTTP_TIMEOUT);
        return *std::exchange(m_step, std::nullopt); // NOLINT(*-optional-access): the wait has seen it.
    }

    std::array<char, 65536> buffer {};

private:
    static void CALLBACK notify(HINTERNET, DWORD_PTR context, DWORD event, void* details, DWORD size)
    {
        auto* const exchange = reinterpret_cast<Exchange*>(context);
        if (exchange == nullptr)
            return;
        switch (event) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            exchange->complete(size);
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            exchange->complete(http_failure(static_cast<WINHTTP_ASYNC_RESULT*>(details)->dwError));
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            std::exchange(exchange->m_share_of_request, nullptr).reset();
            break;
        default:
            break;
        }
    }

    void complete(Result<DWORD> step)
    {
        std::scoped_lock const lock(m_mutex);
        m_step.emplace(std::move(step));
        m_changed.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Result<DWORD>> m_step;
    std::shared_ptr<Exchange> m_share_of_request;
};

struct Address {
    std::wstring host;
    INTERNET_PORT port;
    std::wstring path_and_query;
};

Result<Address> parse_address(std::string const& url)
{
    if (!url.starts_with("https://"))
        return failure("the address is not an HTTPS one");
    auto const text = TRY(to_system_text(url));
    constexpr DWORD wanted = MAXDWORD;
    URL_COMPONENTS parts {
        .dwStructSize = sizeof parts,
        .dwHostNameLength = wanted,
        .dwUrlPathLength = wanted,
        .dwExtraInfoLength = wanted,
    };
    if (!WinHttpCrackUrl(text.c_str(), 0, 0, &parts))
        return failure("the address is malformed");
    return Address {
        std::wstring(parts.lpszHostName, parts.dwHostNameLength),
        parts.nPort,
        std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength).append(parts.lpszExtraInfo, parts.dwExtraInfoLength),
    };
}

Result<Internet> open_session()
{
    auto session = TRY(
        own_internet(WinHttpOpen(L"Velto", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC)));
    // Windows 10 refuses the flag of TLS 1.3, which it does not have.
    constexpr DWORD tls_1_2 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    constexpr DWORD tls_1_3 = 0x2000;
    if (!set_option(session, WINHTTP_OPTION_SECURE_PROTOCOLS, tls_1_2 | tls_1_3))
        TRY(set_option(session, WINHTTP_OPTION_SECURE_PROTOCOLS, tls_1_2));
    return session;
}

std::optional<DWORD> number_in_header(Internet const& request, DWORD header)
{
    DWORD number = 0;
    DWORD size = sizeof number;
    if (!WinHttpQueryHeaders(request.get(), header | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &number, &size, nullptr))
        return std::nullopt;
    return number;
}

Result<std::string> read_body(
    Internet const& request, Exchange& exchange, size_t size_limit, Clock::time_point deadline)
{
    auto& buffer = exchange.buffer;
    std::string body;
    while (true) {
        auto const started = WinHttpReadData(request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
        auto const count = TRY(exchange.await(started, deadline));
        if (count == 0)
            break;
        if (count > size_limit - body.size())
            return failure("the answer is larger than {} bytes", size_limit);
        body.append(buffer.data(), count);
    }

    // A connection that is closed early looks like the end of the body.
    if (body.size() < number_in_header(request, WINHTTP_QUERY_CONTENT_LENGTH).value_or(0))
        return http_failure(ERROR_WINHTTP_CONNECTION_ERROR);
    return body;
}

}

Result<std::string> https_get(std::string const& url, TransferLimits limits)
{
    auto const deadline = Clock::now() + limits.time;
    auto const address = TRY(parse_address(url));
    auto const session = TRY(open_session());
    auto const server = TRY(own_internet(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0)));
    auto const request = TRY(own_internet(WinHttpOpenRequest(
        server.get(), L"GET", address.path_and_query.c_str(), nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE)));
    TRY(set_option(
        request, WINHTTP_OPTION_REDIRECT_POLICY, DWORD { WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP }));
    // The session ends with this transfer, so a connection kept for another request would never serve one. Kept, it
    // would be left to a thread that WinHTTP starts to close it later, perhaps while the program is ending.
    TRY(set_option(request, WINHTTP_OPTION_DISABLE_FEATURE, DWORD { WINHTTP_DISABLE_KEEP_ALIVE }));

    auto const exchange = TRY(Exchange::attach_to(request));
    TRY(exchange->await(WinHttpSendRequest(request.get(), nullptr, 0, nullptr, 0, 0, exchange->context()), deadline));
    TRY(exchange->await(WinHttpReceiveResponse(request.get(), nullptr), deadline));
    if (auto const status = number_in_header(request, WINHTTP_QUERY_STATUS_CODE).value_or(0); status != HTTP_STATUS_OK)
        return failure("the server answered with status {}", status);
    return read_body(request, *exchange, limits.size, deadline);
}

bool can_post_to_loopback()
{
    return false;
}

Result<HttpAnswer> post_to_loopback(std::string const& /*url*/, std::string const& /*user*/,
    std::string const& /*password*/, std::string const& /*json*/, TransferLimits /*limits*/)
{
    return failure("posting to a local server is not built for Windows");
}

}
