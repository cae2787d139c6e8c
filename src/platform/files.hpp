#pragma once

#include "base/result.hpp"
#include "base/text.hpp"
#include "platform/handle.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

// Failures are the system's own error text; the caller says what it was doing.
namespace velto::platform {

enum class FileKind { Regular, Directory, Other };

struct FileInfo {
    FileKind kind;
    std::chrono::nanoseconds modified; ///< Since 1970.
    std::chrono::nanoseconds changed; ///< Since 1970: the last change of the content, or of the name, as by a move.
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
    /// Creates the file when it is missing, readable by its owner only. Nothing when another holds the lock. A link is
    /// refused like anything else that is not a regular file: the lock would follow it, perhaps to a file that is
    /// replaced meanwhile, and then no longer be the one that the others take.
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

/// How often a wait for another process tries again. Its locks are held for moments, and the system wakes no one
/// whose try has failed.
inline constexpr std::chrono::milliseconds lock_retry_interval { 5 };

/// Tries again while another process holds what the attempt needs, which it tells by giving nothing, as
/// `FileLock::try_acquire` does. It gives up, with nothing, once `limit` has passed or `stop` is signalled.
template<typename Attempt>
auto retry_while_held(Attempt const& attempt, std::chrono::milliseconds limit, std::stop_token const& stop = {})
    -> std::invoke_result_t<Attempt const&>
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto outcome = attempt();
        if (!outcome || *outcome || stop.stop_requested() || std::chrono::steady_clock::now() >= deadline)
            return outcome;
        std::this_thread::sleep_for(lock_retry_interval);
    }
}

/// What a replacement does with a link that is where the file should be.
enum class Links {
    Follow, ///< The file that the user has linked from elsewhere is replaced, and stays linked.
    Replace, ///< The link itself is replaced, and nothing is written where it leads: for a file that is ours alone.
};

/// A file about to be given new content. It holds the lock on the folder that its temporary file goes to, so that two
/// processes never write that at once.
class Replacement {
public:
    /// Nothing when another process is replacing a file in the same folder. What is there must be a regular file or
    /// nothing, or a link: one that leads to either, when it is followed.
    static Result<std::optional<Replacement>> try_begin(std::string const& path, Links = Links::Follow);

    /// Gives the file this content, readable by its owner only. Whatever happens, even a crash or a full disk, the
    /// file is afterwards either wholly the old one or wholly the new one.
    Result<> replace(std::string_view content);

    /// As `replace`, but only where there is no file yet. Where there is one, it gives false and leaves that as it is.
    /// A replacement does one or the other, once.
    Result<bool> create(std::string_view content);

    /// As `replace`, but only where `is_still_due` says so once the new content is on disk, just before it takes the
    /// file's place: so a look at what the file holds stays true until it is replaced, but for that last moment, also
    /// where another program writes the file without the folder's lock. False when it said no, and the file is left
    /// as it is.
    Result<bool> replace_if(std::string_view content, std::function<Result<bool>()> const& is_still_due);

    Replacement(Replacement&&) noexcept = default;
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement() = default;

private:
    Replacement(std::string file, Handle folder)
        : m_file(std::move(file))
        , m_folder(std::move(folder))
    {
    }

    std::string m_file; ///< Where a link leads.
    Handle m_folder; ///< Locked, where the system needs it.
};

/// `Replacement::replace`, after waiting for the folder at most `wait`.
Result<> replace_file(
    std::string const& path, std::string_view content, std::chrono::milliseconds wait = std::chrono::seconds(10));

/// Changes bytes in place, without disturbing a process that is writing further on in the file.
Result<> overwrite_in_file(std::string const& path, uint64_t offset, std::string_view bytes);

Result<> remove_file(std::string const& path);

enum class Access { Default, OwnerOnly };

Result<> create_directory(std::string const& path, Access);

/// Creates the folder and its missing parents. One that exists is left as it is.
Result<> create_directories(std::string const& path, Access = Access::Default);

/// The names in a folder, in the system's order.
Result<Strings> list_directory(std::string const& path);

/// A name in a folder, and what the folder holds under it. A link, a junction or any other reparse point is `Other`,
/// whatever it leads to: it is not followed.
struct DirectoryEntry {
    std::string name;
    FileKind kind;
};

/// As `list_directory`, with what each entry is.
Result<std::vector<DirectoryEntry>> list_directory_entries(std::string const& path);

/// The full path that the system takes a path of this process's to mean: one that is relative is taken against the
/// working folder, which the programs that the application starts share with it.
Result<std::string> absolute_path(std::string const& path);

/// The bytes that the current user may still write on the volume that holds the path.
Result<uint64_t> free_space(std::string const& path);

}
