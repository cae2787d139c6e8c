#include "platform/linux/files.hpp"

#include "base/scope_exit.hpp"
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

Result<Handle> open_lock_file(std::string const& path)
{
    auto file = open_path(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (!file) {
        struct stat status {};
        bool const is_link = lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
        return Failure(is_link ? std::string(not_regular) : file.error());
    }
    TRY(require_regular(*file));
    return file;
}

/// False when another holds the lock.
Result<bool> try_lock(Handle const& file)
{
    if (uninterrupted([&] { return flock(file.get(), LOCK_EX | LOCK_NB); }) == 0)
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

Result<> write_temporary(std::string const& temporary, std::string_view content,
    std::optional<FilePermissions> const& permissions = std::nullopt)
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
    if (fsync(file.handle().get()) != 0)
        return system_failure();
    return {};
}

/// The temporary file of a replacement. Its name is fixed so that crashes leave one stray file at most, which is why
/// the folder is locked while it is written.
std::string temporary_of(std::string const& file)
{
    return file + ".tmp";
}

struct Begun {
    std::string file;
    Handle folder;
};

/// Whether the name itself, not followed, is something that a replacement may take the place of.
bool may_replace_name(std::string const& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return true;
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

Result<std::optional<Begun>> begin_replacement(std::string const& path, Links links)
{
    std::string file = path;
    if (links == Links::Replace) {
        // The rename takes the place of the name itself, whatever a link there leads to.
        if (!may_replace_name(path))
            return Failure(std::string(not_regular));
    } else {
        // A file that the user has linked from elsewhere stays linked. But a link that leads to a device or a folder
        // must not have that replaced.
        std::array<char, PATH_MAX> resolved {};
        if (realpath(TRY(to_system_text(path)), resolved.data()) != nullptr)
            file = resolved.data();
        if (auto const info = inspect(file); info && info->kind != FileKind::Regular)
            return Failure(std::string(not_regular));
    }

    auto folder = TRY(open_path(paths.join(paths.parent(file).value_or(""), "."), O_RDONLY | O_DIRECTORY));
    if (!TRY(try_lock(folder)))
        return std::nullopt;
    return Begun { std::move(file), std::move(folder) };
}

using Condition = std::function<Result<bool>()>;

Result<bool> always()
{
    return true;
}

/// False when `may_place` says no, just before the rename. Whatever happens, the temporary file does not outlive the
/// call.
Result<bool> finish_replacement(Begun const& begun, std::string_view content,
    std::optional<FilePermissions> const& permissions, Condition const& may_place)
{
    auto const temporary = temporary_of(begun.file);
    // After a rename the name is gone already, and the lock on the folder keeps anyone else from having taken it.
    ScopeExit const clean_up([&] { std::ignore = remove_file(temporary); });
    TRY(write_temporary(temporary, content, permissions));
    if (!TRY(may_place()))
        return false;
    if (rename(temporary.c_str(), begun.file.c_str()) != 0)
        return system_failure();
    fsync(begun.folder.get());
    return true;
}
}

Result<FileInfo> inspect(std::string const& path)
{
    struct stat status {};
    if (stat(TRY(to_system_text(path)), &status) != 0)
        return system_failure();

    auto const since_1970 = [](timespec const& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    };
    auto const kind = S_ISDIR(status.st_mode) ? FileKind::Directory
        : S_ISREG(status.st_mode)             ? FileKind::Regular
                                              : FileKind::Other;
    return FileInfo { kind, since_1970(status.st_mtim), since_1970(status.st_ctim) };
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

Result<std::optional<Replacement>> Replacement::try_begin(std::string const& path, Links links)
{
    auto begun = TRY(begin_replacement(path, links));
    if (!begun)
        return std::nullopt;
    return Replacement(std::move(begun->file), std::move(begun->folder));
}

Result<> Replacement::replace(std::string_view content)
{
    TRY(finish_replacement({ m_file, std::move(m_folder) }, content, std::nullopt, always));
    return {};
}

Result<bool> Replacement::create(std::string_view content)
{
    // Every process that puts a file into the folder holds its lock, so a name that is free now is still free when the
    // rename takes it. Not every file system has hard links, or a rename that refuses to replace, but all can rename.
    auto const is_free = [&]() -> Result<bool> { return is_missing(m_file); };
    return finish_replacement({ m_file, std::move(m_folder) }, content, std::nullopt, is_free);
}

Result<bool> Replacement::replace_if(std::string_view content, std::function<Result<bool>()> const& is_still_due)
{
    return finish_replacement({ m_file, std::move(m_folder) }, content, std::nullopt, is_still_due);
}

Result<> replace_file(std::string const& path, std::string_view content, std::chrono::milliseconds wait)
{
    auto replacement = TRY(retry_while_held([&] { return Replacement::try_begin(path); }, wait));
    if (!replacement)
        return failure("another program is replacing a file in the same folder");
    return replacement->replace(content);
}

Result<> replace_file(std::string const& path, std::string_view content, std::optional<FilePermissions> permissions)
{
    auto const begun
        = TRY(retry_while_held([&] { return begin_replacement(path, Links::Follow); }, std::chrono::seconds(10)));
    if (!begun)
        return failure("another program is replacing a file in the same folder");
    TRY(finish_replacement(*begun, content, permissions, always));
    return {};
}

FileLock::~FileLock()
{
    // Closing the last descriptor lets go of the lock.
}

Result<std::optional<FileLock>> FileLock::try_acquire(std::string const& path)
{
    auto file = TRY(open_lock_file(path));
    if (!TRY(try_lock(file)))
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

Result<std::vector<DirectoryEntry>> list_directory_entries(std::string const& path)
{
    std::unique_ptr<DIR, int (*)(DIR*)> const directory(opendir(TRY(to_system_text(path))), closedir);
    if (!directory)
        return system_failure();

    std::vector<DirectoryEntry> entries;
    while (dirent const* entry = readdir(directory.get())) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto type = entry->d_type;
        // Some file systems leave the type to be asked for.
        if (struct stat status {};
            type == DT_UNKNOWN && fstatat(dirfd(directory.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        auto const kind = type == DT_DIR ? FileKind::Directory : type == DT_REG ? FileKind::Regular : FileKind::Other;
        entries.push_back({ std::string(name), kind });
    }
    return entries;
}

Result<std::string> absolute_path(std::string const& path)
{
    if (paths.is_absolute(path))
        return path;
    std::array<char, PATH_MAX> folder {};
    if (getcwd(folder.data(), folder.size()) == nullptr)
        return system_failure();
    return paths.join(folder.data(), path);
}

Result<uint64_t> free_space(std::string const& path)
{
    struct statvfs volume {};
    if (statvfs(TRY(to_system_text(path)), &volume) != 0)
        return system_failure();
    return volume.f_bavail * volume.f_frsize;
}

}
