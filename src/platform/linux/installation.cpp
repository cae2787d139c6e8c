#include "platform/installation.hpp"

#include "platform/linux/files.hpp"
#include "platform/linux/posix.hpp"
#include "platform/read_file.hpp"

#include <elf.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <thread>

namespace velto::platform {

namespace {

// Read as the program starts. Once the file has been replaced, by this process or another, the link names a deleted
// one.
auto const own_path = []() noexcept {
    std::array<char, PATH_MAX> path {};
    std::ignore = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return path;
}();

Result<> replace_own_file(std::string_view content)
{
    struct stat old {};
    if (stat(own_path.data(), &old) != 0)
        return system_failure();
    return replace_file(
        own_path.data(), content, FilePermissions { old.st_uid, old.st_gid, old.st_mode & ACCESSPERMS });
}

}

std::string_view build_target()
{
    return "linux-" VELTO_PROCESSOR;
}

Result<Installation> install(std::string_view package)
{
    // A signature does not prove that the right file was signed, and a program that cannot start cannot update again.
    if (!package.starts_with(ELFMAG))
        return failure("the package is not an executable");

    TRY(replace_own_file(package).or_explain("{} cannot be replaced: {}", own_path.data()));
    return Installation::Done;
}

Result<> start_again()
{
    auto command_line = TRY(read_file("/proc/self/cmdline"));
    std::vector<char*> arguments;
    for (size_t start = 0; start < command_line.size(); start += std::string_view(&command_line[start]).size() + 1)
        arguments.push_back(&command_line[start]);
    arguments.push_back(nullptr);

    // The process lives on, because a session manager that sees it end may end the mounts along with it. What libraries
    // left open must not live on: the web view's helpers end only when their connections close.
    close_range(STDERR_FILENO + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
    std::fflush(nullptr);
    execv(own_path.data(), arguments.data());
    return system_failure();
}

void adopt_inherited_children()
{
    auto const children = read_file(fmt::format("/proc/self/task/{}/children", getpid())).value_or("");
    for (auto const child : split_words(children))
        std::thread([id = std::stoi(std::string(child))] {
            uninterrupted([&] { return waitpid(id, nullptr, 0); });
        }).detach();
}

}
