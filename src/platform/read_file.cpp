#include "platform/read_file.hpp"

#include "base/utf8.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <array>

namespace velto::platform {

namespace {

/// Up to one byte more than the limit, so that the caller can tell a file that is longer.
Result<std::string> read_up_to(File& file, uint64_t limit)
{
    std::string content;
    std::array<char, 16384> buffer {};
    while (content.size() <= limit) {
        auto const wanted = std::min<uint64_t>(buffer.size(), limit + 1 - content.size());
        auto const count = TRY(file.read(std::span(buffer).first(wanted)));
        if (count == 0)
            break;
        content.append(buffer.data(), count);
    }
    return content;
}

Failure too_long(uint64_t limit)
{
    return failure("the file is longer than {} bytes", limit);
}

}

Result<std::string> read_file(std::string const& path, uint64_t limit)
{
    auto file = TRY(File::open_for_reading(path));
    // The size said first spares reading a file that is too long; reading still stops, for one that grows.
    if (TRY(file.size()) > limit)
        return too_long(limit);
    auto content = TRY(read_up_to(file, limit));
    if (content.size() > limit)
        return too_long(limit);
    return content;
}

Result<std::string> read_text_file(std::string const& path, uint64_t limit)
{
    auto text = TRY(read_file(path, limit));
    if (!is_valid_utf8(text))
        return failure("the file is not valid UTF-8");
    return text;
}

Result<std::string> read_file_tail(std::string const& path, uint64_t size)
{
    auto file = TRY(File::open_for_reading(path));
    auto const whole = TRY(file.size());
    TRY(file.seek(whole > size ? whole - size : 0));
    auto tail = TRY(read_up_to(file, size));
    tail.resize(std::min<uint64_t>(tail.size(), size));
    return tail;
}

}
