/*
 * Reads, replaces, locks and lists files through Win32 calls, with paths turned into UTF-16 on the
 * way in and names into UTF-8 on the way out. A Replacement does not write into its target: the
 * content goes to a temporary file beside it, is flushed to the disk, and then takes the target's
 * name by a move. A scope guard clears the temporary file however that ends. Locking is separate:
 * a FileLock keeps a lock file open and locked for as long as it lives, and replacements here take
 * no lock.
 */
#include "platform/files.hpp"

#include "base/scope_exit.hpp"
#include "platform/environment.hpp"
#include "platform/windows/win32.hpp"

// What is created under the user's application-data folder is private to the user by inheritance, so nothing here
// sets access rights.
namespace velto::platform {

namespace {

// Others may read, write, rename or delete a file while it is open here. Exclusion comes only from
// the lock that try_lock takes.
constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Result<Handle> open_path(std::string const& path, DWORD access, DWORD disposition, DWORD flags)
{
    auto const name = TRY(to_system_text(path));
    return own(CreateFileW(name.c_str(), access, share_everything, nullptr, disposition, flags, nullptr));
}

// A FILETIME counts steps of 100 ns from 1601. For example, 116'444'736'010'000'000 is 10'000'000
// steps past 1970, which gives 1'000'000'000 ns, one second. Earlier times, and a time of zero,
// become 0.
std::chrono::nanoseconds since_1970(FILETIME time)
{
    constexpr int64_t ticks_from_1601 = 116'444'736'000'000'000;
    auto const ticks = static_cast<int64_t>(uint64_t { time.dwHighDateTime } << 32 | time.dwLowDateTime);
    return std::chrono::nanoseconds(std::max<int64_t>(ticks - ticks_from_1601, 0) * 100);
}

Result<> write_to_disk(std::string const& path, std::string_view content)
{
    auto const file = TRY(File::create_private(path));
    while (!content.empty()) {
        DWORD count = 0;
        if (!WriteFile(file.handle().get(), content.data(), static_cast<DWORD>(content.size()), &count, nullptr))
            return system_failure();
        // One call may write only part of the content, so the loop goes on with what is left.
        content.remove_prefix(count);
    }
    // The flush must come before the caller's move. Otherwise a power cut could leave the final
    // name on content that never reached the disk.
    if (!FlushFileBuffers(file.handle().get()))
        return system_failure();
    return {};
}

/// A pipe, a console or another device is no file of ours, and reading one may never end.
bool is_disk_file(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

Failure not_regular()
{
    return failure("it is not a regular file");
}

// Opens the lock file, or creates it when it is missing; the content of an existing one is left
// alone. A link is opened as itself, so its reparse attribute shows up in the check below and it
// is refused.
Result<Handle> open_lock_file(std::string const& path)
{
    // The lock would follow a link or a junction to wherever it leads.
    auto file = TRY(open_path(
        path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.get(), &info))
        return system_failure();
    if (!is_disk_file(file.get())
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return not_regular();
    return file;
}

/// False when another holds the lock.
Result<bool> try_lock(Handle const& file)
{
    OVERLAPPED whole {};
    // The range starts at 0 and spans the largest length there is, so it works on an empty file
    // too. The call does not wait: a lock held elsewhere comes back at once as
    // ERROR_LOCK_VIOLATION.
    if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        return false;
    return system_failure();
}

/// Each process writes a temporary file of its own name, so that the folder needs no lock.
std::string temporary_of(std::string const& file)
{
    // Process 4120 writes "a.conf" by way of "a.conf.4120.tmp". Being in the same folder, it can
    // take the final name by a rename, without a copy.
    return fmt::format("{}.{}.tmp", file, GetCurrentProcessId());
}

Result<> move_over(std::wstring const& source, std::wstring const& destination)
{
    // Virus scanners and indexers open a new file for a moment, and it cannot be moved meanwhile.
    constexpr int attempts = 20;
    constexpr DWORD pause_ms = 25;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        auto const error = GetLastError();
        // Only the two errors that a passing reader causes are tried again. With 20 attempts there
        // are 19 pauses of 25 ms, so a lasting refusal is reported after about 475 ms.
        if (attempt == attempts || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            return system_failure(error);
        Sleep(pause_ms);
    }
}

}

Result<FileInfo> inspect(std::string const& path)
{
    // Backup semantics let a folder be opened as well. Links are followed, so the answer describes
    // what a link leads to, and a missing path is a failure.
    auto const file = TRY(open_path(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(file.get(), &info))
        return system_failure();
    // The folder test must come first, because GetFileType calls a folder's handle a disk file
    // too.
    auto const kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Directory
        : is_disk_file(file.get())                                     ? FileKind::Regular
                                                                       : FileKind::Other;
    // Only the basic information has the time of the last change, which a move sets too.
    FILE_BASIC_INFO basic {};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
        return system_failure();
    FILETIME const changed { .dwLowDateTime = static_cast<DWORD>(basic.ChangeTime.LowPart),
        .dwHighDateTime = static_cast<DWORD>(basic.ChangeTime.HighPart) };
    return FileInfo { kind, since_1970(info.ftLastWriteTime), since_1970(changed) };
}

bool is_missing(std::string const& path)
{
    auto const name = to_wide(path);
    // This looks at the name itself, so a link that leads nowhere is not missing.
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    // Any other error, such as denied access, leaves open whether the file exists, so the answer
    // is false.
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

Result<File> File::open_for_reading(std::string const& path)
{
    // Without backup semantics a folder cannot be opened at all.
    auto file = TRY(open_path(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!is_disk_file(file.get()))
        return not_regular();
    return File(std::move(file));
}

Result<File> File::create_private(std::string const& path)
{
    return File(TRY(open_path(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)));
}

// A count of 0 means the end of the file, which is what stops the loop in read_up_to. A count
// below the buffer's size is no error.
Result<size_t> File::read(std::span<char> buffer)
{
    DWORD count = 0;
    if (!ReadFile(m_handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr))
        return system_failure();
    return count;
}

Result<uint64_t> File::size() const
{
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(m_handle.get(), &size))
        return system_failure();
    return size.QuadPart;
}

Result<> File::seek(uint64_t offset)
{
    if (!SetFilePointerEx(m_handle.get(), { .QuadPart = static_cast<LONGLONG>(offset) }, nullptr, FILE_BEGIN))
        return system_failure();
    return {};
}

Result<std::optional<Replacement>> Replacement::try_begin(std::string const& path, Links links)
{
    // The move that ends a replacement takes the place of the name itself. So a link to a file that is ours alone is
    // replaced without a look at where it leads, but one to a folder cannot be.
    auto const attributes = GetFileAttributesW(TRY(to_system_text(path)).c_str());
    bool const is_link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // This has to return before inspect, which would follow the link.
    if (links == Links::Replace && is_link)
        return Replacement(path, Handle());
    // A failed inspect does not stop the replacement, since the file may simply not exist yet.
    if (auto const info = inspect(path); info && info->kind != FileKind::Regular)
        return not_regular();
    return Replacement(path, Handle());
}

Result<> Replacement::replace(std::string_view content)
{
    TRY(replace_if(content, []() -> Result<bool> { return true; }));
    return {};
}

Result<bool> Replacement::replace_if(std::string_view content, std::function<Result<bool>()> const& is_still_due)
{
    auto const temporary = temporary_of(m_file);
    // Set up before the write, so that a half-written file is removed too. After a successful move
    // the name is gone, and the failure to remove it is ignored.
    ScopeExit const clean_up([&] { std::ignore = remove_file(temporary); });
    TRY(write_to_disk(temporary, content));
    // Asked only once the content is on the disk, so that little time passes between the answer
    // and the move. On false or a failure the target stays as it was.
    if (!TRY(is_still_due()))
        return false;
    TRY(move_over(to_wide(temporary), to_wide(m_file)));
    return true;
}

// False means that the name was taken, and the file there is untouched. The move itself finds that
// out, so no other program can slip in between a check and the move.
Result<bool> Replacement::create(std::string_view content)
{
    auto const temporary = temporary_of(m_file);
    ScopeExit const clean_up([&] { std::ignore = remove_file(temporary); });
    TRY(write_to_disk(temporary, content));
    // Without leave to replace, the move takes no name that is there already.
    if (MoveFileExW(to_wide(temporary).c_str(), to_wide(m_file).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    if (auto const error = GetLastError(); error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
        return system_failure(error);
    return false;
}

Result<> replace_file(std::string const& path, std::string_view content, std::chrono::milliseconds wait)
{
    auto replacement = TRY(retry_while_held([&] { return Replacement::try_begin(path); }, wait));
    if (!replacement)
        return failure("another program is replacing a file in the same folder");
    return replacement->replace(content);
}

FileLock::~FileLock()
{
    // Closing would let go of it too, but only once the system gets round to it.
    if (m_handle.is_open()) {
        OVERLAPPED whole {};
        // The range must be exactly the one that try_lock locked. The lock file itself stays in
        // the folder.
        UnlockFileEx(m_handle.get(), 0, MAXDWORD, MAXDWORD, &whole);
    }
}

// Nothing when the lock is held, even by another handle of this same process; a failure when the
// file cannot be opened or is not a regular one. The lock belongs to the handle, so the FileLock
// must keep it.
Result<std::optional<FileLock>> FileLock::try_acquire(std::string const& path)
{
    auto file = TRY(open_lock_file(path));
    if (!TRY(try_lock(file)))
        return std::nullopt;
    return FileLock(std::move(file));
}

// Writes in place, without a temporary file: the bytes around the range are kept, and the file
// must exist already.
Result<> overwrite_in_file(std::string const& path, uint64_t offset, std::string_view bytes)
{
    auto const file = TRY(open_path(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    DWORD count = 0;
    if (!SetFilePointerEx(file.get(), { .QuadPart = static_cast<LONGLONG>(offset) }, nullptr, FILE_BEGIN)
        || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr))
        return system_failure();
    return {};
}

Result<> remove_file(std::string const& path)
{
    auto const name = TRY(to_system_text(path));
    if (!DeleteFileW(name.c_str()))
        return system_failure();
    return {};
}

// Fails when the folder exists already or its parent does not.
Result<> create_directory(std::string const& path, Access /*access*/)
{
    auto const name = TRY(to_system_text(path));
    if (!CreateDirectoryW(name.c_str(), nullptr))
        return system_failure();
    return {};
}

Result<std::vector<DirectoryEntry>> list_directory_entries(std::string const& path)
{
    auto const pattern = TRY(to_system_text(paths.join(path, "*")));
    WIN32_FIND_DATAW entry {};
    auto* const search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return system_failure();
    ScopeExit const end_search([&] { FindClose(search); });

    std::vector<DirectoryEntry> entries;
    do {
        auto name = to_utf8(entry.cFileName);
        // In a do-while loop, continue still runs the condition, so the search moves on to the
        // next entry.
        if (name == "." || name == "..")
            continue;
        auto const attributes = entry.dwFileAttributes;
        // A link to a folder has both attributes. Testing for the link first makes it Other, so a
        // caller that descends into directories does not follow it.
        auto const kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? FileKind::Other
            : attributes & FILE_ATTRIBUTE_DIRECTORY                 ? FileKind::Directory
                                                                    : FileKind::Regular;
        entries.push_back({ std::move(name), kind });
    } while (FindNextFileW(search, &entry));
    return entries;
}

Result<Strings> list_directory(std::string const& path)
{
    Strings names;
    for (auto& entry : TRY(list_directory_entries(path)))
        names.push_back(std::move(entry.name));
    return names;
}

Result<std::string> absolute_path(std::string const& path)
{
    auto const name = TRY(to_system_text(path));
    // With no buffer the call returns the length with the terminator, and with one the length
    // without it: 5, then 4 for "C:\a". The second resize thus cuts the terminator off.
    std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty())
        return system_failure();
    full.resize(GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (full.empty())
        return system_failure();
    return to_utf8(full);
}

Result<uint64_t> free_space(std::string const& path)
{
    auto const name = TRY(to_system_text(path));
    ULARGE_INTEGER available {};
    // The first figure is what this user may still take, which a quota can make smaller than the
    // free space of the volume.
    if (!GetDiskFreeSpaceExW(name.c_str(), &available, nullptr, nullptr))
        return system_failure();
    return available.QuadPart;
}

}
