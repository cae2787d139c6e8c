#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto {

struct PageFile {
    std::string_view path; ///< Begins with "/".
    size_t size; ///< When decompressed.
    std::string_view compressed; ///< With Brotli.
};

struct PageContent {
    std::string_view content_type;
    std::string bytes;
};

/// Finds the file for the path of a request. A path that names no file gets the index page.
std::optional<PageContent> lookup_page_file(std::span<PageFile const>, std::string_view path);

}
