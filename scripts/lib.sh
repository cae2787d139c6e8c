# Shared by the scripts in this folder: where things are, and installing what a job needs on Debian 12.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Building and running the application.
run_packages=(ca-certificates cmake fuse3 g++ libfmt-dev ninja-build nlohmann-json3-dev pkg-config rclone xdg-utils)
run_packages+=(libbrotli-dev libcurl4-openssl-dev libsodium-dev)
run_packages+=(fonts-noto-cjk fonts-noto-color-emoji libayatana-appindicator3-dev libwebkit2gtk-4.1-dev)
# Building for Windows, and the test programs.
build_packages=(dpkg-dev g++-mingw-w64-x86-64-posix googletest nsis)
# Checking and testing.
test_packages=(chromium clang-format-19 clang-tidy-19 curl git minisign openssh-server openssl wine wine64)
test_packages+=(passwd sudo util-linux) # For a user whom sudo refuses.
test_packages+=(at-spi2-core dbus-daemon iproute2 openbox systemd trayer webkit2gtk-driver wmctrl x11-utils xdotool xvfb) # For the real window.
test_packages+=(desktop-file-utils libglib2.0-bin) # For the desktop entry that scripts/install makes.

say() { printf '\n== %s\n' "$*"; }

ask_for_root() {
    echo "Install them as root, then run this again:" >&2
    echo "    apt-get update && apt-get install --no-install-recommends $*" >&2
    exit 1
}

install_packages() {
    local package missing=() as_root=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    # Any Node from 18 on will do, wherever it came from.
    command -v npm >/dev/null || missing+=(nodejs npm)
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "These packages are missing, and there is no sudo to install them with: ${missing[*]}" >&2
            ask_for_root "${missing[@]}"
        fi
        # Asks for the password here, if at all, and finds out before anything is changed whether sudo may be used.
        if ! sudo apt-get --version >/dev/null; then
            echo "These packages are missing, and sudo did not let $(id -un) install them: ${missing[*]}" >&2
            ask_for_root "${missing[@]}"
        fi
        as_root=(sudo)
    fi
    say "Installing with ${as_root[*]:+sudo }apt-get: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq --no-install-recommends "${missing[@]}"
}

install_node_modules() {
    local folder
    for folder; do
        [[ $folder/node_modules/.package-lock.json -nt $folder/package-lock.json ]] && continue
        say "Installing the npm packages of $folder/"
        (cd "$folder" && npm ci)
    done
}

# build PRESET [TARGET...] builds in build/PRESET, with the tests unless VELTO_TESTS is OFF.
build() {
    local preset=$1 tests=${VELTO_TESTS:-ON}
    shift
    say "Building for $preset"
    if [[ ! -f build/$preset/build.ninja ]] || ! grep -qx "VELTO_TESTS:BOOL=$tests" "build/$preset/CMakeCache.txt"; then
        cmake --preset "$preset" --log-level=WARNING -D "VELTO_TESTS=$tests"
    fi
    cmake --build "build/$preset" --target "${@:-all}"
}

# The ports that rclone and Velto fix, and that the kernel must not hand to a program that binds to port 0 or
# connects: rclone authorize's, and the range from which each profile's remote control gets one.
fixed_ports=53682,55720-60719

# on_own_loopback COMMAND... runs the command in a network namespace of its own, with its loopback up and the fixed
# ports kept from the kernel's own choice, so that no other program on the machine takes a port that a test wants.
# Where the user may not make one (only root may), it says so and runs the command on the machine's loopback.
on_own_loopback() {
    if ((EUID == 0)) && unshare --net true 2>/dev/null; then
        say "Running on a loopback of its own, where the kernel hands out none of the ports $fixed_ports"
        unshare --net -- sh -ec 'ip link set lo up
            echo "$0" >/proc/sys/net/ipv4/ip_local_reserved_ports
            exec "$@"' "$fixed_ports" "$@"
    else
        say "Running on the machine's loopback, since $(id -un) may not make a network namespace:" \
            "a port that another program holds, or that the kernel hands to one, can fail a test"
        "$@"
    fi
}
