/*
 * Keeps a single owner for a native handle: a move leaves `none` in the source, and the destructor
 * closes anything else.
 */
#pragma once

#include <utility>

namespace velto::platform {

/// Owns a file descriptor or a Windows handle.
class Handle {
public:
#ifdef _WIN32
    using Native = void*;
    static constexpr Native none = nullptr;
#else
    using Native = int;
    static constexpr Native none = -1;
#endif

    Handle() = default;
    explicit Handle(Native native)
        : m_native(native)
    {
    }
    Handle(Handle&& other) noexcept
        : m_native(std::exchange(other.m_native, none))
    {
    }
    // The parameter already owns the new handle. After the swap it holds the old one, which its
    // destructor closes.
    Handle& operator=(Handle other) noexcept
    {
        std::swap(m_native, other.m_native);
        return *this;
    }
    ~Handle()
    {
        if (is_open())
            close(m_native);
    }

    Native get() const { return m_native; }
    bool is_open() const { return m_native != none; }

private:
    static void close(Native);

    Native m_native = none;
};

}
