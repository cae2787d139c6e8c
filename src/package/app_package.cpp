/*
 * Puts together the one value that describes the application, from constants, settings and tables
 * included as array contents. Its spans point at arrays with static storage, so they stay valid
 * for the whole run. The window and the permission table get the same label, since a command is
 * granted only to a caller from that window.
 */
#include "package/app_package.hpp"

#include "app/commands.hpp"
#include "base/settings.hpp"

#include <array>

namespace velto {

namespace {

constexpr auto product_name = "Velto";
constexpr auto main_window = "main";

constexpr auto window_icon = std::to_array<uint8_t>({
#include "package/window_icon.inc"
});
// The icon has to be 4096 bytes, or the build stops here.
static_assert(window_icon.size() == size_t { 32 } * 32 * 4);

constexpr std::array page_files {
#include "package/page_files.inc"
};

constexpr std::array<uint8_t, 3> page_background {
#include "package/page_background.inc"
};

std::string update_endpoint(std::string_view host)
{
    // An empty host gives an empty endpoint, not a URL that lacks its host.
    return host.empty() ? "" : fmt::format("https://{}/app/desktop-updater.json", host);
}

PermissionTable page_permissions()
{
    auto commands = command_names();
    // The table refuses a command that it has no entry for, so the shell's own command has to be
    // listed too.
    commands.push_back(listen_command);
    auto const set = make_permission_set(commands);
    return { set, Capability { .window = main_window, .permissions = set.default_set } };
}

}

AppPackage create_app_package()
{
    return {
        .product_name = product_name,
        .identifier = std::string(settings::bundle_identifier),
        .window = {
            .label = main_window,
            .page = "index.html",
            .title = product_name,
            .width = 1520,
            .height = 940,
            .minimum_width = 1180,
            .minimum_height = 760,
            .background = page_background,
        },
        .updater = {
            .endpoint = update_endpoint(settings::update_host),
            .public_key = std::string(settings::update_public_key),
            .current_version = std::string(settings::version),
        },
        .window_icon = window_icon,
        .page_files = page_files,
        .permissions = page_permissions(),
    };
}

}
