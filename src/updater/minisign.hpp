#pragma once

#include "base/result.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

/// The public half of a minisign key. Keys and signatures are given as the Base64 of minisign's files.
class MinisignKey {
public:
    using Id = std::array<uint8_t, 8>;
    using Point = std::array<uint8_t, 32>;

    static Result<MinisignKey> parse(std::string_view encoded_key);

    /// Checks that this key signed the content and the comment with it, and gives that trusted comment.
    Result<std::string> verify(std::string_view content, std::string_view encoded_signature) const;

private:
    MinisignKey(Id id, Point const& point)
        : m_id(id)
        , m_point(point)
    {
    }

    Id m_id;
    Point m_point;
};

}
