#pragma once

#include "package/page_files.hpp"
#include "package/permissions.hpp"
#include "updater/settings.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace velto {

/// The fixed description of the application. All of it is compiled in; nothing is read from disk.
struct AppPackage {
    struct Window {
        std::string label;
        std::string page;
        std::string title;
        int width; ///< Sizes are in device-independent pixels.
        int height;
        int minimum_width;
        int minimum_height;
        /// The page's own background as red, green and blue, which the window shows until the page is drawn.
        std::array<uint8_t, 3> background;
    };

    std::string product_name;
    std::string identifier;
    Window window;
    UpdaterSettings updater; ///< These hold the version too.
    std::span<uint8_t const> window_icon; ///< 32 by 32 RGBA pixels, rows from the top.
    std::span<PageFile const> page_files;
    PermissionTable permissions;
};

AppPackage create_app_package();

}
