#include "platform/process.hpp"

#include "base/scope_exit.hpp"
#include "platform/environment.hpp"
#include "platform/windows/win32.hpp"
#include "platform/windows_command_line.hpp"

#include <array>

namespace velto::platform {

namespace {

constexpr DWORD pipe_size = 65536;

struct Pipe {
    Handle reading;
    Handle writing;
};

Result<Pipe> make_pipe()
{
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, nullptr, pipe_size))
        return system_failure();
    return Pipe { Handle(reading), Handle(writing) };
}

Result<Handle> open_null_device()
{
    return own(CreateFileW(
        L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

Result<Handle> inheritable_copy(Handle const& handle)
{
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle.get(), GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return system_failure();
    return Handle(copy);
}

template<typename Query>
std::string queried_path(Query const& query)
{
    std::wstring path(32767, L'\0');
    path.resize(query(path.data(), static_cast<DWORD>(path.size())));
    return to_utf8(path);
}

/// The order in which Windows looks for a program, less the working folder.
Strings search_folders(Launch const& launch)
{
    Strings folders;
    if (launch.environment.contains("PATH"))
        folders = paths.split_list(launch.environment.at("PATH"));

    auto const own_file = queried_path([](PWSTR path, DWORD size) { return GetModuleFileNameW(nullptr, path, size); });
    folders.push_back(paths.parent(own_file).value_or(""));
    folders.push_back(queried_path(GetSystemDirectoryW));
    folders.push_back(queried_path(GetWindowsDirectoryW));
    for (auto& folder : paths.split_list(raw_environment_variable("PATH").value_or("")))
        folders.push_back(std::move(folder));
    return folders;
}

Result<std::string> locate(Launch const& launch)
{
    bool const has_extension = ascii_lower_case(launch.program).ends_with(".exe");
    auto const file = has_extension ? launch.program : launch.program + ".exe";
    if (launch.program.find_first_of("/\\") != std::string::npos)
        return exists_as(FileKind::Regular, file) ? file : launch.program;

    for (auto const& folder : search_folders(launch)) {
        if (auto candidate = paths.join(folder, file); !folder.empty() && exists_as(FileKind::Regular, candidate))
            return candidate;
    }
    return system_failure(ERROR_FILE_NOT_FOUND);
}

/// Windows wants the block sorted by name, and names that differ only in case are one.
Result<std::wstring> environment_block(Launch const& launch)
{
    auto const ignoring_case = [](std::wstring const& one, std::wstring const& other) {
        return CompareStringOrdinal(one.c_str(), -1, other.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    };
    std::map<std::wstring, std::wstring, decltype(ignoring_case)> variables;
    for (auto const& [name, value] : launch.environment)
        variables.emplace(to_wide(name), TRY(to_system_text(value)));

    auto* const inherited = GetEnvironmentStringsW();
    ScopeExit const release([&] { FreeEnvironmentStringsW(inherited); });
    for (std::wstring_view entry = inherited; !entry.empty(); entry = entry.end() + 1) {
        auto const equals = entry.find(L'=', 1); // The names of the drives' working folders begin with "=".
        variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }

    std::wstring block;
    for (auto const& [name, value] : variables)
        block.append(name).append(L"=").append(value).push_back(L'\0');
    return block + L'\0';
}

Result<Handle> spawn(Launch const& launch, Handle const& output, Handle const& errors, DWORD flags)
{
    auto const program = TRY(locate(launch));
    auto command_line = TRY(to_system_text(windows_command_line(program, launch.arguments)));
    auto environment = TRY(environment_block(launch));

    auto const input = TRY(open_null_device());
    auto const child_input = TRY(inheritable_copy(input));
    auto const child_output = TRY(inheritable_copy(output));
    auto const child_errors = TRY(inheritable_copy(errors));

    // Without a list the child would get every inheritable handle, also those meant for another child.
    std::array inherited { child_input.get(), child_output.get(), child_errors.get() };
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<std::byte> storage(size);
    auto* const attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return system_failure();
    ScopeExit const release([&] { DeleteProcThreadAttributeList(attributes); });
    if (!UpdateProcThreadAttribute(
            attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited, sizeof inherited, nullptr, nullptr))
        return system_failure();

    STARTUPINFOEXW startup {
        .StartupInfo = {
            .cb = sizeof(STARTUPINFOEXW),
            .dwFlags = STARTF_USESTDHANDLES,
            .hStdInput = child_input.get(),
            .hStdOutput = child_output.get(),
            .hStdError = child_errors.get(),
        },
        .lpAttributeList = attributes,
    };
    flags |= CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(to_wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
            environment.data(), nullptr, &startup.StartupInfo, &started))
        return system_failure();
    CloseHandle(started.hThread);
    return Handle(started.hProcess);
}

/// A job that ends the process when its handle closes, as it does when the application ends. What the process starts
/// in turn, such as the user's browser, stays out of it.
Handle bind_to_job(Handle const& process)
{
    Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        AssignProcessToJobObject(job.get(), process.get());
    return job;
}

bool read_some(Handle const& pipe, std::string& text)
{
    DWORD count = 0;
    if (!PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, &count, nullptr) || count == 0)
        return false;
    std::string buffer(count, '\0');
    if (!ReadFile(pipe.get(), buffer.data(), count, &count, nullptr))
        return false;
    text.append(buffer, 0, count);
    return true;
}

}

struct Process::State {
    Handle process;
    Handle job;
    Handle output;
    Handle errors;
};

Result<Process> Process::start_captured(Launch const& launch)
{
    auto output = TRY(make_pipe());
    auto errors = TRY(make_pipe());
    auto process = TRY(spawn(launch, output.writing, errors.writing, 0));
    auto job = bind_to_job(process);
    return Process(std::make_unique<State>(
        State { std::move(process), std::move(job), std::move(output.reading), std::move(errors.reading) }));
}

Result<Process> Process::start_detached(Launch const& launch, File const* log)
{
    auto const nowhere = TRY(open_null_device());
    auto const& output = log != nullptr ? log->handle() : nowhere;
    auto process = TRY(spawn(launch, output, output, CREATE_NEW_PROCESS_GROUP));
    return Process(std::make_unique<State>(State { std::move(process) }));
}

Process::Process(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Process::Process(Process&&) noexcept = default;
Process::~Process() = default;

bool Process::collect(std::string& standard_output, std::string& standard_error, std::chrono::milliseconds wait)
{
    bool const got_output = read_some(m_state->output, standard_output);
    bool const got_errors = read_some(m_state->errors, standard_error);
    if (!got_output && !got_errors)
        WaitForSingleObject(m_state->process.get(), static_cast<DWORD>(wait.count()));
    return got_output || got_errors;
}

std::optional<int32_t> Process::exit_code()
{
    if (WaitForSingleObject(m_state->process.get(), 0) == WAIT_TIMEOUT)
        return std::nullopt;
    DWORD code = 1;
    GetExitCodeProcess(m_state->process.get(), &code);
    return static_cast<int32_t>(code);
}

void Process::end()
{
    if (!exit_code() && TerminateProcess(m_state->process.get(), 1))
        WaitForSingleObject(m_state->process.get(), INFINITE);
}

}
