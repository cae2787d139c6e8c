// The updater without the application around it. It prints what the application would be asked to do.
//
//   check ENDPOINT KEY VERSION visible|hidden    one cycle of the watcher
//   get URL BYTES MILLISECONDS                   one transfer, with limits that a test can reach
//   /S ...                                       plays the installer: records its arguments in VELTO_TEST_RECORD

#include "base/text.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/https.hpp"
#include "platform/installation.hpp"
#include "updater/watcher.hpp"

namespace velto {

namespace {

Result<> check(UpdaterSettings const& settings, std::string_view window)
{
    bool restart = false;
    check_for_updates(settings,
        {
            .announce_update_ready = [](std::string_view version) { fmt::print("announce {}\n", version); },
            .is_window_visible = [&] { return window == "visible"; },
            .restart = [&] { restart = true; },
            .exit = [] { fmt::print("exit\n"); },
        });
    return restart ? platform::start_again() : Result<>();
}

Result<> get(std::string const& url, platform::TransferLimits limits)
{
    auto const body = TRY(platform::https_get(url, limits));
    fmt::print("{} bytes\n", body.size());
    return {};
}

Result<> run(Strings const& words)
{
    if (words.size() == 5 && words[0] == "check")
        return check({ .endpoint = words[1], .public_key = words[2], .current_version = words[3] }, words[4]);
    if (words.size() == 4 && words[0] == "get")
        return get(words[1], { .size = std::stoul(words[2]), .time = std::chrono::milliseconds(std::stol(words[3])) });
    if (auto const record = platform::environment_variable("VELTO_TEST_RECORD"))
        return platform::replace_file(*record, join(words, " "));
    return failure("unknown arguments");
}

}

}

int main(int count, char** arguments)
{
    auto const outcome = velto::run({ arguments + 1, arguments + count });
    if (!outcome)
        fmt::print(stderr, "{}\n", outcome.error());
    return outcome ? 0 : 1;
}
