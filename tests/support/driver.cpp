// The real core and bridge without a window, for end-to-end tests. It is never shipped.
//
// Each line of input is a call, {"id":1,"command":"save_profile","args":{…}}, and gets one line in answer,
// {"id":1,"ok":…} or {"id":1,"error":"…"}. Calls may overlap. At the end of input it answers what is open and exits.
//
// A line {"id":1,"tray":"mount:…"} chooses an item of the tray menu, and is answered at once.
// VELTO_TIME_LIMITS, such as {"consent":500}, shortens time limits to so many milliseconds.

#include "app/application.hpp"
#include "base/json.hpp"
#include "platform/environment.hpp"

#include <cstdio>
#include <iostream>
#include <mutex>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace velto;

namespace {

void answer(Json const& id, Result<Json> const& result)
{
    auto const line = fmt::format(R"({{"id":{},"{}":{}}})", compact_json(id), result ? "ok" : "error",
        result ? compact_json(*result) : compact_json(result.error()));

    static std::mutex mutex;
    std::scoped_lock const lock(mutex);
    std::cout << line << '\n' << std::flush;
}

TimeLimits time_limits()
{
    auto const given = parse_json(platform::environment_variable("VELTO_TIME_LIMITS").value_or("")).value_or(Json());
    TimeLimits limits;
    for (auto const& [name, limit] :
        { std::pair { "rcloneCall", &limits.rclone_call }, { "consent", &limits.consent }, { "mount", &limits.mount },
            { "uploads", &limits.uploads }, { "lock", &limits.lock }, { "configSave", &limits.config_save } }) {
        if (given.contains(name))
            *limit = std::chrono::milliseconds(given[name].get<int>());
    }
    return limits;
}

void serve(Application& application, std::string_view line)
{
    auto const request = parse_json(line);
    if (!request)
        return answer(nullptr, failure("invalid request: {}", request.error()));

    auto const& id = member(*request, "id");
    if (auto const item = read_text(member(*request, "tray"))) {
        application.handle_tray_menu_event(*item);
        return answer(id, Json());
    }

    auto const command = read_text(member(*request, "command"));
    if (!command || id.is_null())
        return answer(nullptr, failure("invalid request: expected an object with an id and a command"));
    application.call(*command, member(*request, "args"), [id](Result<Json> const& result) { answer(id, result); });
}

}

int main()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::cin.tie(nullptr);

    bool is_quitting = false;
    Application application({ .show_window = [] {}, .quit = [&] { is_quitting = true; } }, time_limits());
    for (std::string line; !is_quitting && std::getline(std::cin, line);)
        serve(application, line);

    if (is_quitting) {
        application.shut_down();
        std::_Exit(0);
    }
}
