#include "platform/read_file.hpp"

#include "base/utf8.hpp"
#include "platform/files.hpp"

#include <array>

namespace velto::platform {

namespace {

Result<std::string> read_to_end(File& file)
{
    std::string content;
    std::array<char, 16384> buffer {};
    while (auto const count = TRY(file.read(buffer)))
        content.append(buffer.data(), count);
    return content;
}

}

Result<std::string> read_file(std::string const& path)
{
    auto file = TRY(File::open_for_reading(path));
    return read_to_end(file);
}

Result<std::string> read_text_file(std::string const& path)
{
    auto text = TRY(read_file(path));
    if (!is_valid_utf8(text))
        return failure("the file is not valid UTF-8");
    return text;
}

Result<std::string> read_file_tail(std::string const& path, uint64_t size)
{
    auto file = TRY(File::open_for_reading(path));
    auto const whole = TRY(file.size());
    TRY(file.seek(whole > size ? whole - size : 0));
    return read_to_end(file);
}

}
