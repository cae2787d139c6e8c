/*
 * Takes paths apart and builds them as text, by the rules of Windows or of POSIX, without asking
 * the file system. `parse` splits a path into a prefix, a root and names, and the questions about
 * absolute, equal and parent paths rest on those parts. The names are views into the given path,
 * which must outlive them.
 */
#include "base/path_syntax.hpp"

#include "base/utf8.hpp"

namespace velto {

bool PathSyntax::is_drive(std::string_view path) const
{
    if (!is_windows() || path.size() != 2 || path[1] != ':')
        return false;
    return (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
}

bool PathSyntax::fits_limit(std::string_view path) const
{
    // Linux's PATH_MAX counts the closing NUL; the wide functions of Windows take at most 32767 units. UTF-8 never has
    // fewer bytes than UTF-16 has units, so only a long path needs converting.
    constexpr size_t posix_limit = 4095;
    constexpr size_t windows_limit = 32767;
    if (!is_windows())
        return path.size() <= posix_limit;
    return path.size() <= windows_limit || to_utf16(path).size() <= windows_limit;
}

size_t PathSyntax::find_separator(std::string_view path, size_t from) const
{
    while (from < path.size() && !is_separator(path[from]))
        ++from;
    return from;
}

std::string_view PathSyntax::prefix_of(std::string_view path) const
{
    if (is_drive(path.substr(0, 2)))
        return path.substr(0, 2);
    // A share's prefix is server and share together: "\\server\share\dir" gives "\\server\share".
    // With no share named, the search runs off the end and the whole path is the prefix.
    if (is_windows() && path.size() > 2 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2])) {
        auto const end_of_server = find_separator(path, 2);
        return path.substr(0, find_separator(path, end_of_server + 1));
    }
    return {};
}

PathSyntax::Parts PathSyntax::parse(std::string_view path) const
{
    Parts parts { .prefix = prefix_of(path) };
    path.remove_prefix(parts.prefix.size());

    // A drive is two characters and a share at least three. A share has a root even when nothing
    // follows it.
    bool const is_share = parts.prefix.size() > 2;
    parts.has_root = is_share || (!path.empty() && is_separator(path.front()));

    for (size_t start = 0; start < path.size();) {
        auto const end = find_separator(path, start);
        // Doubled separators and "." vanish, but ".." stays: "a//./b/.." gives a, b and "..".
        if (auto const name = path.substr(start, end - start); !name.empty() && name != ".")
            parts.names.push_back(name);
        start = end + 1;
    }
    return parts;
}

bool PathSyntax::is_absolute(std::string_view path) const
{
    auto const parts = parse(path);
    // On Windows, "\dir" lacks a drive and "C:dir" lacks a root, so neither is absolute.
    return parts.has_root && (!is_windows() || !parts.prefix.empty());
}

bool PathSyntax::are_equal(std::string_view first, std::string_view second) const
{
    auto const comparable = [this](std::string_view prefix) {
        return is_drive(prefix) ? ascii_lower_case(prefix) : replace_all(prefix, "/", "\\");
    };
    auto const one = parse(first);
    auto const other = parse(second);
    // "" and "." have the same parts, so emptiness is compared too.
    return first.empty() == second.empty() && comparable(one.prefix) == comparable(other.prefix)
        && one.has_root == other.has_root && one.names == other.names;
}

std::optional<std::string> PathSyntax::parent(std::string_view path) const
{
    auto const names = parse(path).names;
    if (names.empty())
        return std::nullopt;
    // The end points into `path`, so the text before it is kept as written: "/a/b/" gives "/a",
    // and "/a" gives "/". A lone "a" gives an empty path.
    auto const* const end = names.size() == 1 ? names.front().begin() : names[names.size() - 2].end();
    return std::string(path.begin(), end);
}

std::string PathSyntax::join(std::string_view folder, std::string_view name) const
{
    std::string path(folder);
    // "C:" and "dir" make "C:dir"; a separator would turn it into a path from the drive's root.
    if (!folder.empty() && !is_separator(folder.back()) && !is_drive(folder))
        path += m_separator;
    return path.append(name);
}

std::string PathSyntax::as_argument(std::string_view path) const
{
    return path.starts_with('-') ? join(".", path) : std::string(path);
}

Strings PathSyntax::split_list(std::string_view list) const
{
    // Starts with one entry, so an empty list gives one empty folder, and "a::b" on POSIX gives
    // three entries.
    Strings folders(1);
    bool is_quoted = false;
    for (char const character : list) {
        if (is_windows() && character == '"')
            is_quoted = !is_quoted;
        else if (character == (is_windows() ? ';' : ':') && !is_quoted)
            folders.emplace_back();
        else
            folders.back() += character;
    }
    return folders;
}

std::optional<std::string> PathSyntax::join_list(std::span<std::string const> folders) const
{
    Strings entries;
    for (auto const& folder : folders) {
        // `split_list` knows no escape for this character, so such a folder could not be read
        // back.
        if (folder.contains(is_windows() ? '"' : ':'))
            return std::nullopt;
        entries.push_back(is_windows() && folder.contains(';') ? '"' + folder + '"' : folder);
    }
    return velto::join(entries, is_windows() ? ";" : ":");
}

}
