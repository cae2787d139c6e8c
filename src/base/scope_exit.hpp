#pragma once

#include <utility>

namespace velto {

/// Runs a function when the scope is left, however that happens.
template<typename Function>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Function function)
        : m_function(std::move(function))
    {
    }
    ScopeExit(ScopeExit const&) = delete;
    ScopeExit& operator=(ScopeExit const&) = delete;
    ~ScopeExit() { m_function(); }

private:
    Function m_function;
};

}
