#pragma once

#include "base/result.hpp"

#include <compare>
#include <string>
#include <string_view>

namespace velto {

/// A version as Semantic Versioning 2.0.0 writes and orders them.
class Version {
public:
    static Result<Version> parse(std::string_view);

    std::string const& text() const { return m_text; }

    /// Weak, because versions that differ only after the "+" rank the same.
    std::weak_ordering operator<=>(Version const&) const;

private:
    explicit Version(std::string_view text)
        : m_text(text)
    {
    }

    std::string m_text;
};

}
