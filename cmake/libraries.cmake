# The compiled libraries that both systems need: velto_sodium, and velto_brotli, which is the decoder only.
if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(sodium REQUIRED IMPORTED_TARGET GLOBAL libsodium)
    pkg_check_modules(brotli_decoder REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
    add_library(velto_sodium ALIAS PkgConfig::sodium)
    add_library(velto_brotli ALIAS PkgConfig::brotli_decoder)
    return()
endif()

# Debian has no Windows builds of them, so they are compiled here from its source packages.
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-sources" COMMAND_ERROR_IS_FATAL ANY)
set(brotli "${PROJECT_SOURCE_DIR}/build/sources/brotli/c")
set(sodium "${PROJECT_SOURCE_DIR}/build/sources/libsodium")

file(GLOB brotli_sources "${brotli}/common/*.c" "${brotli}/dec/*.c")
add_library(velto_brotli STATIC EXCLUDE_FROM_ALL ${brotli_sources})
target_include_directories(velto_brotli SYSTEM PUBLIC "${brotli}/include")
target_compile_options(velto_brotli PRIVATE -w)

# What checking a signature takes, and what sodium_init() refers to. Without its configure script, which takes longer
# than compiling all this, libsodium uses its portable code throughout.
set(sodium_folders
    crypto_core/ed25519/ref10 crypto_core/salsa crypto_generichash crypto_hash/sha512 crypto_onetimeauth
    crypto_pwhash/argon2 crypto_scalarmult/curve25519 crypto_sign crypto_stream/chacha20 crypto_stream/salsa20
    crypto_verify randombytes sodium
)
list(TRANSFORM sodium_folders REPLACE "(.+)" "${sodium}/src/libsodium/\\1/*.c")
file(GLOB_RECURSE sodium_sources ${sodium_folders})
list(FILTER sodium_sources EXCLUDE REGEX "/(sandy2x|xmm6|xmm6int|dolbeau|sse2|internal)/[^/]+$|-(avx|sse|ssse)[0-9a-z]+\\.c$")
configure_file("${sodium}/builds/msvc/version.h" sodium/sodium/version.h COPYONLY)
configure_file("${sodium}/src/libsodium/include/sodium/export.h" sodium/sodium/export.h COPYONLY)

add_library(velto_sodium STATIC EXCLUDE_FROM_ALL ${sodium_sources})
target_include_directories(velto_sodium SYSTEM
    PUBLIC "${sodium}/src/libsodium/include" "${PROJECT_BINARY_DIR}/sodium"
    PRIVATE "${sodium}/src/libsodium/include/sodium" "${PROJECT_BINARY_DIR}/sodium/sodium"
)
target_compile_definitions(velto_sodium PUBLIC SODIUM_STATIC PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN HAVE_TI_MODE)
target_compile_options(velto_sodium PRIVATE -w -fno-strict-aliasing -fno-strict-overflow)
target_link_libraries(velto_sodium PRIVATE advapi32)
