#pragma once

#include "shell/win32/webview2.hpp"

namespace velto::shell {

/// The WebView2 runtime of this computer, reached through the loader that is installed with the application.
class WebViewRuntime {
public:
    /// A failure tells the user what to install.
    static Result<WebViewRuntime> find(std::string_view identifier);

    Result<> create_environment(webview2::EnvironmentCreated* done) const
    {
        return check(m_create_environment(nullptr, m_data_folder.c_str(), nullptr, done));
    }

private:
    WebViewRuntime(webview2::CreateEnvironment create, std::wstring data_folder)
        : m_create_environment(create)
        , m_data_folder(std::move(data_folder))
    {
    }

    webview2::CreateEnvironment m_create_environment;
    std::wstring m_data_folder;
};

}
