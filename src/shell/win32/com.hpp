#pragma once

#include "platform/windows/win32.hpp"

#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace velto::shell {

/// Owns one reference to a COM object.
template<typename Interface>
class Reference {
public:
    Reference() = default;
    Reference(Reference&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    Reference& operator=(Reference other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Reference()
    {
        if (m_object != nullptr)
            m_object->Release();
    }

    /// Takes over the reference that came with a new object.
    static Reference adopt(Interface* object)
    {
        Reference reference;
        reference.m_object = object;
        return reference;
    }

    /// Keeps an object that a callback has only borrowed.
    static Reference retain(Interface* object)
    {
        object->AddRef();
        return adopt(object);
    }

    /// For a function that gives an object through a parameter.
    Interface** out()
    {
        *this = {};
        return &m_object;
    }

    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    Interface* m_object = nullptr;
};

/// Owns a text that a function gives through a parameter.
class ComText {
public:
    ComText() = default;
    ComText(ComText const&) = delete;
    ComText& operator=(ComText const&) = delete;
    ~ComText() { CoTaskMemFree(m_text); }

    LPWSTR* out() { return &m_text; }
    std::string utf8() const { return m_text != nullptr ? platform::to_utf8(m_text) : ""; }

private:
    LPWSTR m_text = nullptr;
};

inline Result<> check(HRESULT status)
{
    if (SUCCEEDED(status))
        return {};
    auto const code = static_cast<DWORD>(status);
    return failure("{} (0x{:08X})", platform::system_failure(code).error(), code);
}

/// Someone else's interface, of which only the methods in use are declared, each by its place in the method table.
struct ForeignInterface : IUnknown {
protected:
    template<size_t slot, typename... Arguments>
    HRESULT call(Arguments... arguments)
    {
        using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Arguments...);
        return (*reinterpret_cast<Method const* const*>(this))[slot](this, arguments...);
    }
};

/// Our implementation of an interface that has `Invoke` as its only method.
template<GUID const& id, typename... Arguments>
class Callback final : public IUnknown {
public:
    using Function = std::function<void(Arguments...)>;

    static Reference<Callback> create(Function function)
    {
        return Reference<Callback>::adopt(new Callback(std::move(function)));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override
    {
        *object = wanted == id || wanted == IID_IUnknown ? this : nullptr;
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        auto const remaining = --m_references;
        if (remaining == 0)
            delete this;
        return remaining;
    }

    /// It follows the three methods of IUnknown in the table, so no other virtual function may precede it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) noexcept
    {
        // The function may do something that makes the caller let go of this object.
        auto const self = Reference<Callback>::retain(this);
        try {
            m_function(arguments...);
            return S_OK;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    explicit Callback(Function function)
        : m_function(std::move(function))
    {
    }

    Function m_function;
    std::atomic<ULONG> m_references = 1;
};

}
