/*
 * Answers a request for a path from Brotli-compressed files held in memory. The lookup tries a few
 * names in a fixed order, unpacks the first that exists and takes the content type from the
 * requested path. Nothing is cached: each hit is decompressed anew into bytes that the caller
 * owns.
 */
#include "package/page_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace velto {

namespace {

std::string_view content_type_of(std::string_view path)
{
    static constexpr auto types = std::to_array<std::pair<std::string_view, std::string_view>>({
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".ico", "image/vnd.microsoft.icon" },
    });
    for (auto const& [extension, type] : types) {
        if (path.ends_with(extension))
            return type;
    }
    return "text/html";
}

std::optional<std::string> decompress(PageFile const& file)
{
    // The decoder reads `size` as the room it has and sets it to what it wrote. Content longer
    // than recorded therefore fails, and shorter content is caught by the comparison.
    std::string bytes(file.size, '\0');
    auto size = bytes.size();
    auto const outcome = BrotliDecoderDecompress(file.compressed.size(),
        reinterpret_cast<uint8_t const*>(file.compressed.data()), &size, reinterpret_cast<uint8_t*>(bytes.data()));
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS || size != file.size)
        return std::nullopt;
    return bytes;
}

}

std::optional<PageContent> lookup_page_file(std::span<PageFile const> files, std::string_view path)
{
    if (path.starts_with('/'))
        path.remove_prefix(1);
    auto const key = std::string("/").append(path.empty() ? "index.html" : path);

    // For "/settings" these are "/settings", "/settings.html", "/settings/index.html" and at last
    // "/index.html".
    for (auto const& candidate : { key, key + ".html", key + "/index.html", std::string("/index.html") }) {
        auto const file = std::ranges::find(files, candidate, &PageFile::path);
        if (file == files.end())
            continue;
        auto bytes = decompress(*file);
        // A damaged file ends the search, so no later candidate is served in its place.
        if (!bytes)
            break;
        return PageContent { .content_type = content_type_of(key), .bytes = std::move(*bytes) };
    }
    return std::nullopt;
}

}
