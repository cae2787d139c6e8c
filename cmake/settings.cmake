# The name by which the system knows the application: its folders, and on Linux its desktop entry and icons.
set(VELTO_BUNDLE_IDENTIFIER com.harnix.velto.desktop)

# Reads settings.json, which the page's build reads too.
set(settings_file "${PROJECT_SOURCE_DIR}/settings.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${settings_file}")
file(READ "${settings_file}" settings)

string(JSON VELTO_SERVICE_ORIGIN GET "${settings}" serviceOrigin)
string(JSON VELTO_UPDATE_HOST GET "${settings}" updateHost)
string(JSON VELTO_UPDATE_PUBLIC_KEY GET "${settings}" updatePublicKey)
string(JSON VELTO_AGENT_SESSION_BASE_DIRECTORY GET "${settings}" agentSessionBaseDirectory)

if(VELTO_AGENT_SESSION_BASE_DIRECTORY AND NOT VELTO_AGENT_SESSION_BASE_DIRECTORY MATCHES "^([A-Za-z]:|[/\\\\])")
    string(PREPEND VELTO_AGENT_SESSION_BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/")
endif()
