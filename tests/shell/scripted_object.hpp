#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace velto::test {

/// Tells the test that the shell has broken a rule.
void complain(std::string const& fault);

/// On x64 every argument that is not a floating-point number travels as one of these.
struct Argument {
    uintptr_t bits;

    int number() const { return static_cast<int>(bits); }
    template<typename Target>
    Target* pointer() const
    {
        return reinterpret_cast<Target*>(bits);
    }
};
using Arguments = std::array<Argument, 5>;

/// A COM object made of numbered functions. It is never freed, so that it can complain of being used after its release.
class ScriptedObject {
public:
    using Methods = std::map<size_t, std::function<void(Arguments const&)>>;

    static inline std::list<ScriptedObject> all;

    /// It comes with one reference.
    static ScriptedObject* create(std::string name, Methods methods)
    {
        return &all.emplace_back(std::move(name), std::move(methods));
    }

    ScriptedObject(std::string name, Methods methods)
        : m_name(std::move(name))
        , m_methods(std::move(methods))
    {
    }

    ULONG retain() { return ++m_references; }
    ULONG release() { return --m_references; }
    bool is_alive() const { return m_references > 0; }
    std::string const& name() const { return m_name; }

private:
    template<size_t slot>
    static ULONG enter(ScriptedObject* self, Argument a, Argument b, Argument c, Argument d, Argument e)
    {
        return self->call(slot, { a, b, c, d, e });
    }

    template<size_t... slots>
    static void const* method_table(std::index_sequence<slots...> /*slots*/)
    {
        static constexpr std::array table { &enter<slots>... };
        return table.data();
    }

    ULONG call(size_t slot, Arguments const& arguments)
    {
        auto const method = m_name + " method " + std::to_string(slot);
        if (!is_alive())
            complain(method + " was called after the last release");
        if (GetCurrentThreadId() != m_thread)
            complain(method + " was called on another thread");

        if (slot == 1)
            return retain();
        if (slot == 2)
            return release();
        if (!m_methods.contains(slot)) {
            complain(method + " is not known");
            return E_NOTIMPL;
        }
        m_methods[slot](arguments);
        return S_OK;
    }

    [[maybe_unused]] void const* m_table = method_table(std::make_index_sequence<64>()); ///< COM expects it first.
    std::string m_name;
    Methods m_methods;
    int m_references = 1;
    DWORD m_thread = GetCurrentThreadId();
};

}
