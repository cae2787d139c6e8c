/*
 * Turns a Keep Local text into its distinct entries and holds the test for paths that may not be
 * listed. The parser puts each cleaned line through that test, which looks at every folder name in
 * the path.
 */
#include "profiles/keep_local_list.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace velto {

namespace {

constexpr auto excluded_names = std::to_array<std::string_view>(
    { "venv", ".venv", ".next", ".nuxt", "target", ".build", ".turbo", ".gradle", "archive", "_archive", "03_archive",
        "99_archive", "coldvault", "old_versions", ".ds_store", ".ds-store", "thumbs.db", "desktop.ini", "__pycache__",
        ".mypy_cache", ".ruff_cache", ".pytest_cache", ".parcel-cache", "deriveddata", "node_modules" });

bool is_excluded_name(std::string_view name)
{
    return std::ranges::count(excluded_names, name) != 0 || name.starts_with("target-")
        || name.starts_with("cmake-build-");
}

}

Strings parse_keep_local_paths(std::string_view text)
{
    Strings entries;
    std::set<std::string_view> seen;
    for (auto const line : split_lines(text)) {
        auto entry = trim(line);
        if (entry.empty())
            continue;
        // Without this, "./docs" and "docs" would count as two entries.
        while (entry.starts_with("./"))
            entry.remove_prefix(2);
        if (!is_intrinsically_excluded_keep_local_path(entry) && seen.insert(entry).second)
            entries.emplace_back(entry);
    }
    return entries;
}

bool is_intrinsically_excluded_keep_local_path(std::string_view text)
{
    // The added slashes make a match at either end work like one in the middle: ".codex\tmp"
    // becomes "/.codex/tmp/".
    auto const path = "/" + ascii_lower_case(replace_all(trim(text), "\\", "/")) + "/";
    return path.contains("/.codex/tmp/") || std::ranges::any_of(split(path, '/'), is_excluded_name);
}

}
