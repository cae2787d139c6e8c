#include <curl/curl.h>

#include <cstdlib>

// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming): the linker's --wrap dictates these names.
extern "C" CURL* __real_curl_easy_init();

extern "C" CURL* __wrap_curl_easy_init()
{
    auto* const curl = __real_curl_easy_init();
    if (char const* authority = std::getenv("VELTO_TEST_AUTHORITY"))
        curl_easy_setopt(curl, CURLOPT_CAINFO, authority);
    return curl;
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
