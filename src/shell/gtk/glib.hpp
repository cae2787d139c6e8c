#pragma once

#include "base/result.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

// Ownership and signals of GLib, in C++ terms.
namespace velto::shell {

template<auto release>
struct Releaser {
    void operator()(auto* pointer) const { release(pointer); }
};

/// Owns one reference; by default that of a GObject.
template<typename Type, auto release = g_object_unref>
using Owned = std::unique_ptr<Type, Releaser<release>>;

using OwnedText = Owned<char, g_free>;

/// Takes over the error.
inline Failure to_failure(GError* error)
{
    Owned<GError, g_error_free> const owned(error);
    return Failure(owned->message);
}

/// Connects a signal to a member function, which takes the signal's arguments without the user data.
template<auto handler, typename Receiver>
void connect(void* emitter, char const* signal, Receiver* receiver)
{
    auto const callback = []<typename Return, typename... Arguments>(Return (Receiver::*)(Arguments...)) {
        return +[](Arguments... arguments, Receiver* self) { return (self->*handler)(arguments...); };
    }(handler);
    g_signal_connect(emitter, signal, G_CALLBACK(callback), receiver);
}

inline std::string join_path(char const* folder, std::string const& name)
{
    return OwnedText(g_build_filename(folder, name.c_str(), nullptr)).get();
}

}
