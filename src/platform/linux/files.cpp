#include "platform/linux/files.hpp"

#include "platform/environment.hpp"
#include "platform/linux/posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

namespace velto::platform {

namespace {

constexpr mode_t private_file_mode = 0600;
constexpr std::string_view not_regular = "it is not a regular file";

Result<Handle> open_path(std::string const& path, int flags)
{
    auto const* name = TRY(to_system_text(path));
    return own(uninterrupted([&] { return open(name, flags | O_CLOEXEC, private_file_mode); }));
}

Result<> require_regular(Handle const& file)
{
    struct stat status {};
    if (fstat(file.get(), &status) != 0)
        return system_failure();
    if (!S_ISREG(status.st_mode))
        return Failure(std::string(not_regular));
    return {};
}

enum class LockWait { No, Yes };

Result<Handle> open_lock_file(std::string const& path)
{
    auto file = TRY(open_path(path, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY));
    TRY(require_regular(file));
    return file;
}

/// False when another holds the lock and the caller would not wait.
Result<bool> take_lock(Handle const& file, LockWait wait)
{
    if (uninterrupted([&] { return flock(file.get(), LOCK_EX | (wait == LockWait::Yes ? 0 : LOCK_NB)); }) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    return system_failure();
}

Result<> set_permissions(Handle const& file, FilePermissions const& permissions)
{
    // Only root may give a file away, while anyone may choose among their own groups.
    if (fchown(file.get(), permissions.owner, permissions.group) != 0)
        std::ignore = fchown(file.get(), geteuid(), permissions.group);
    if (fchmod(file.get(), permissions.mode) != 0)
        return system_failure();
    return {};
}

Result<> write_and_rename(std::string const& temporary, std::string_view content, std::string const& path,
    std::optional<FilePermissions> const& permissions)
{
    auto const file = TRY(File::create_private(temporary));
    while (!content.empty()) {
        auto const count = uninterrupted([&] { return write(file.handle().get(), content.data(), content.size()); });
        if (count < 0)
            return system_failure();
        content.remove_prefix(count);
    }
    if (permissions)
        TRY(set_permissions(file.handle(), *permissions));
    if (fsync(file.handle().get()) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        return system_failure();
    return {};
}

}

Result<FileInfo> inspect(std::string const& path)
{
    struct stat status {};
    if (stat(TRY(to_system_text(path)), &status) != 0)
        return system_failure();

    auto const modified
        = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    if (S_ISDIR(status.st_mode))
        return FileInfo { FileKind::Directory, modified };
    return FileInfo { S_ISREG(status.st_mode) ? FileKind::Regular : FileKind::Other, modified };
}

bool is_missing(std::string const& path)
{
    struct stat status {};
    return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

Result<File> File::open_for_reading(std::string const& path)
{
    // Opening a FIFO would wait for a writer, and reading a device may never end.
    auto handle = TRY(open_path(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    TRY(require_regular(handle));
    if (fcntl(handle.get(), F_SETFL, fcntl(handle.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return system_failure();
    posix_fadvise(
        handle.get(), 0, 0, POSIX_FADV_SEQUENTIAL); // Through a mount, reading further ahead saves round trips.
    return File(std::move(handle));
}

Result<File> File::create_private(std::string const& path)
{
    // Reusing an old file would keep its mode, and would write through a link.
    std::ignore = remove_file(path);
    return File(TRY(open_path(path, O_WRONLY | O_CREAT | O_EXCL)));
}

Result<size_t> File::read(std::span<char> buffer)
{
    auto const count = uninterrupted([&] { return ::read(m_handle.get(), buffer.data(), buffer.size()); });
    if (count < 0)
        return system_failure();
    return count;
}

Result<uint64_t> File::size() const
{
    struct stat status {};
    if (fstat(m_handle.get(), &status) != 0)
        return system_failure();
    return status.st_size;
}

Result<> File::seek(uint64_t offset)
{
    if (lseek(m_handle.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        return system_failure();
    return {};
}

Result<> replace_file(std::string const& path, std::string_view content)
{
    return replace_file(path, content, std::nullopt);
}

Result<> replace_file(std::string const& path, std::string_view content, std::optional<FilePermissions> permissions)
{
    // A file that the user has linked from elsewhere stays linked. But a link that leads to a device or a folder
    // must not have that replaced.
    std::array<char, PATH_MAX> resolved {};
    std::string const file = realpath(TRY(to_system_text(path)), resolved.data()) != nullptr ? resolved.data() : path;
    if (auto const info = inspect(file); info && info->kind != FileKind::Regular)
        return Failure(std::string(not_regular));

    // The temporary name is fixed so that crashes leave one stray file at most. The lock keeps a second instance of
    // the application from writing it at the same time.
    auto const temporary = file + ".tmp";
    auto const folder = TRY(open_path(paths.join(paths.parent(file).value_or(""), "."), O_RDONLY | O_DIRECTORY));
    uninterrupted([&] { return flock(folder.get(), LOCK_EX); });

    auto outcome = write_and_rename(temporary, content, file, permissions);
    if (outcome)
        fsync(folder.get());
    else
        std::ignore = remove_file(temporary);
    return outcome;
}

FileLock::~FileLock()
{
    // Closing the last descriptor lets go of the lock.
}

Result<FileLock> FileLock::acquire(std::string const& path)
{
    auto file = TRY(open_lock_file(path));
    TRY(take_lock(file, LockWait::Yes));
    return FileLock(std::move(file));
}

Result<std::optional<FileLock>> FileLock::try_acquire(std::string const& path)
{
    auto file = TRY(open_lock_file(path));
    if (!TRY(take_lock(file, LockWait::No)))
        return std::nullopt;
    return FileLock(std::move(file));
}

Result<> overwrite_in_file(std::string const& path, uint64_t offset, std::string_view bytes)
{
    auto const file = TRY(open_path(path, O_WRONLY));
    if (pwrite(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset)) < 0)
        return system_failure();
    return {};
}

Result<> remove_file(std::string const& path)
{
    if (unlink(TRY(to_system_text(path))) != 0)
        return system_failure();
    return {};
}

Result<> create_directory(std::string const& path, Access access)
{
    if (mkdir(TRY(to_system_text(path)), access == Access::OwnerOnly ? 0700 : 0777) != 0)
        return system_failure();
    return {};
}

Result<Strings> list_directory(std::string const& path)
{
    std::unique_ptr<DIR, int (*)(DIR*)> const directory(opendir(TRY(to_system_text(path))), closedir);
    if (!directory)
        return system_failure();

    Strings names;
    while (dirent const* entry = readdir(directory.get())) {
        if (std::string_view const name = entry->d_name; name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

Result<uint64_t> free_space(std::string const& path)
{
    struct statvfs volume {};
    if (statvfs(TRY(to_system_text(path)), &volume) != 0)
        return system_failure();
    return volume.f_bavail * volume.f_frsize;
}

}
