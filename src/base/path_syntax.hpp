#pragma once

#include "base/text.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

/// How a system writes paths. This is text only: nothing here looks at a disk.
class PathSyntax {
public:
    static constexpr PathSyntax posix() { return PathSyntax('/'); }
    static constexpr PathSyntax windows() { return PathSyntax('\\'); }

    struct Parts {
        std::string_view prefix; ///< A drive (`X:`) or a share (`\\server\share`); only Windows has one.
        bool has_root = false;
        std::vector<std::string_view> names; ///< Without the "." ones.
    };

    bool is_windows() const { return m_separator == '\\'; }

    Parts parse(std::string_view path) const;
    bool is_absolute(std::string_view path) const;

    /// A drive letter alone, such as `V:`; only Windows has them.
    bool is_drive(std::string_view) const;

    /// Whether the system can take a path this long at all: Linux counts bytes, Windows UTF-16 units.
    bool fits_limit(std::string_view path) const;

    /// Whether two paths differ only in separators, "." components and the case of a drive letter.
    bool are_equal(std::string_view, std::string_view) const;

    /// The path without its last name; nothing when it has no name.
    std::optional<std::string> parent(std::string_view path) const;

    std::string join(std::string_view folder, std::string_view name) const;

    template<typename... Names>
    std::string join(std::string_view folder, std::string_view name, Names const&... names) const
    {
        return join(join(folder, name), names...);
    }

    /// The same path, spelled so that no program takes it for an option.
    std::string as_argument(std::string_view path) const;

    /// The folders of a search path such as PATH.
    Strings split_list(std::string_view) const;

    /// Nothing when a folder holds a character that a search path cannot express.
    std::optional<std::string> join_list(std::span<std::string const> folders) const;

private:
    explicit constexpr PathSyntax(char separator)
        : m_separator(separator)
    {
    }

    bool is_separator(char character) const { return character == '/' || character == m_separator; }
    size_t find_separator(std::string_view path, size_t from) const;
    std::string_view prefix_of(std::string_view path) const;

    char m_separator;
};

}
