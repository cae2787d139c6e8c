# What every target of ours has in common.
find_package(Threads REQUIRED)
find_program(NODE node REQUIRED)

if(WIN32)
    set(VELTO_SYSTEM windows)
else()
    set(VELTO_SYSTEM linux)
endif()

if(VELTO_SANITIZE)
    add_compile_options(-fsanitize=${VELTO_SANITIZE} -fno-sanitize-recover=all -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${VELTO_SANITIZE})
endif()

# {fmt} and nlohmann/json are all in their headers, so the host's copies serve both systems. They are reached through links
# because the cross compiler must not see the rest of the host's headers.
set(header_links "${PROJECT_BINARY_DIR}/include")
file(MAKE_DIRECTORY "${header_links}")
foreach(library fmt nlohmann)
    find_file(${library}_HEADERS ${library} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH REQUIRED)
    file(CREATE_LINK "${${library}_HEADERS}" "${header_links}/${library}" SYMBOLIC)
endforeach()

add_library(velto_options INTERFACE)
target_include_directories(velto_options INTERFACE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/src")
target_include_directories(velto_options SYSTEM INTERFACE "${header_links}")
target_compile_definitions(velto_options INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)
target_compile_options(velto_options INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers
    -Wno-restrict # GCC 12 reports overlaps inside std::string that cannot happen.
)
target_link_libraries(velto_options INTERFACE Threads::Threads)
if(WIN32)
    target_compile_definitions(velto_options INTERFACE UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
endif()
# Someone who only wants to run the application is not stopped by a newer compiler's opinions.
if(VELTO_TESTS)
    target_compile_options(velto_options INTERFACE -Werror)
endif()

# velto_layer(<name> SOURCES <files> [USES <targets>]) makes the library velto_<name>.
function(velto_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;USES")
    add_library(velto_${name} STATIC ${layer_SOURCES})
    target_link_libraries(velto_${name} PUBLIC velto_options ${layer_USES})
endfunction()

# velto_embed(<file> <output>) writes the file's bytes as a list of numbers, to be included in an array.
function(velto_embed file output)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" bytes HEX)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
    file(CONFIGURE OUTPUT "${output}" CONTENT "${bytes}")
endfunction()
