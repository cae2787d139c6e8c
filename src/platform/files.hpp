#pragma once

#include "base/result.hpp"
#include "base/text.hpp"
#include "platform/handle.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Failures are the system's own error text; the caller says what it was doing.
namespace velto::platform {

enum class FileKind { Regular, Directory, Other };

struct FileInfo {
    FileKind kind;
    std::chrono::nanoseconds modified; ///< Since 1970.
};

/// Follows links.
Result<FileInfo> inspect(std::string const& path);

inline bool exists_as(FileKind kind, std::string const& path)
{
    auto const info = inspect(path);
    return info && info->kind == kind;
}

/// True only when the system says that nothing is there, and not when it cannot tell.
bool is_missing(std::string const& path);

/// Other processes may read, write and delete the file while it is open.
class File {
public:
    /// Only a regular file. Opening never waits, not even for a FIFO or a device that something has put there.
    static Result<File> open_for_reading(std::string const& path);

    /// An empty file that only its owner can read, in place of any that was there.
    static Result<File> create_private(std::string const& path);

    /// Gives 0 at the end of the file.
    Result<size_t> read(std::span<char> buffer);
    Result<uint64_t> size() const;
    Result<> seek(uint64_t offset);

    Handle const& handle() const { return m_handle; }

private:
    explicit File(Handle handle)
        : m_handle(std::move(handle))
    {
    }

    Handle m_handle;
};

/// An advisory lock on a file, for processes that take turns at something. It is let go when the object goes, or when
/// the process ends in any way.
class FileLock {
public:
    /// Creates the file when it is missing, readable by its owner only, and waits while another holds the lock.
    static Result<FileLock> acquire(std::string const& path);

    /// Nothing when another holds the lock.
    static Result<std::optional<FileLock>> try_acquire(std::string const& path);

    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

private:
    explicit FileLock(Handle handle)
        : m_handle(std::move(handle))
    {
    }

    Handle m_handle;
};

/// Gives the file this content, readable by its owner only. Whatever happens, even a crash or a full disk, the file
/// is afterwards either wholly the old one or wholly the new one. What is there, or where a link to it leads, must be
/// a regular file or nothing.
Result<> replace_file(std::string const& path, std::string_view content);

/// Changes bytes in place, without disturbing a process that is writing further on in the file.
Result<> overwrite_in_file(std::string const& path, uint64_t offset, std::string_view bytes);

Result<> remove_file(std::string const& path);

enum class Access { Default, OwnerOnly };

Result<> create_directory(std::string const& path, Access);

/// Creates the folder and its missing parents. One that exists is left as it is.
Result<> create_directories(std::string const& path, Access = Access::Default);

/// The names in a folder, in the system's order.
Result<Strings> list_directory(std::string const& path);

/// The bytes that the current user may still write on the volume that holds the path.
Result<uint64_t> free_space(std::string const& path);

}
