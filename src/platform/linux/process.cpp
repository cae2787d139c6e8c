/*
 * Starts programs with fork and exec, either bound to this process with their output captured, or
 * detached. `spawn` serves both: it prepares the path, arguments and environment before the fork,
 * and returns once the exec has succeeded or failed. The state then holds the child's id and, for
 * a captured one, the pipes that `collect` drains. Each child must be reaped once, by `exit_code`,
 * `end` or the thread that the destructor leaves behind.
 */
#include "platform/process.hpp"

#include "platform/environment.hpp"
#include "platform/linux/posix.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <thread>

namespace velto::platform {

namespace {

using namespace std::chrono_literals;

enum class Lifetime { BoundToUs, Detached };

struct Pipe {
    Handle reading;
    Handle writing;
};

Result<Pipe> make_pipe()
{
    std::array<int, 2> ends {};
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        return system_failure();
    return Pipe { Handle(ends[0]), Handle(ends[1]) };
}

Result<Handle> open_null_device()
{
    return own(open("/dev/null", O_RDWR | O_CLOEXEC));
}

Result<std::string> locate(Launch const& launch)
{
    if (launch.program.contains('/'))
        return launch.program;

    // A `PATH` given for the child wins over ours, so the program is sought where the child itself
    // would look.
    auto const search_path = launch.environment.contains("PATH")
        ? launch.environment.at("PATH")
        : raw_environment_variable("PATH").value_or("/usr/bin:/bin");
    for (auto const& folder : paths.split_list(search_path)) {
        auto candidate = paths.join(folder, launch.program);
        if (!folder.empty() && exists_as(FileKind::Regular, candidate) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return system_failure(ENOENT);
}

Strings environment_of(Launch const& launch)
{
    Strings entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view const text = *entry;
        // Entries that the launch overrides are left out, so the child does not get both values.
        // For "LANG=C" the `=` is at 4 and the name is "LANG"; without one, the whole text is the
        // name.
        if (!launch.environment.contains(std::string(text.substr(0, text.find('=')))))
            entries.emplace_back(text);
    }
    for (auto const& [name, value] : launch.environment)
        entries.push_back(fmt::format("{}={}", name, value));
    return entries;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the exec.
Result<std::vector<char*>> to_null_terminated(Strings& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts) {
        TRY(to_system_text(text));
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

/// Runs in the new process, where another thread may have left a lock held: system calls only.
void prepare_child(std::array<int, 3> streams, Lifetime lifetime)
{
    // A session of its own keeps a detached child clear of our terminal's signals. A bound one is
    // killed when the thread that forked it ends, so that thread must outlive it.
    if (lifetime == Lifetime::Detached)
        setsid();
    else
        prctl(PR_SET_PDEATHSIG, SIGKILL);

    // Blocked and ignored signals survive an exec; a child that inherited a blocked SIGTERM would
    // not react to `end`.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    std::ignore = signal(SIGPIPE, SIG_DFL);

    // If the application was started without standard streams, a source may itself be one of 0, 1 and 2.
    for (auto& stream : streams)
        stream = fcntl(stream, F_DUPFD_CLOEXEC, 3);
    // The sources are now all at 3 or above, so no `dup2` overwrites one that is still needed. Its
    // copies lack the close-on-exec flag and so survive the exec.
    for (int number = 0; number < 3; ++number)
        dup2(streams[number], number);
    // Marked rather than closed at once, because the report pipe must still work if the exec
    // fails.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

Result<pid_t> spawn(Launch const& launch, Handle const& output, Handle const& errors, Lifetime lifetime)
{
    Strings command { TRY(locate(launch)) };
    command.insert(command.end(), launch.arguments.begin(), launch.arguments.end());
    auto environment = environment_of(launch);
    auto const argument_pointers = TRY(to_null_terminated(command));
    auto const environment_pointers = TRY(to_null_terminated(environment));
    auto const input = TRY(open_null_device());

    // A successful exec closes this pipe; a failed one sends its error through it.
    auto report = TRY(make_pipe());
    pid_t const id = fork();
    if (id < 0)
        return system_failure();
    if (id == 0) {
        prepare_child({ input.get(), output.get(), errors.get() }, lifetime);
        execve(argument_pointers.front(), argument_pointers.data(), environment_pointers.data());
        int const error = errno;
        std::ignore = write(report.writing.get(), &error, sizeof error);
        // `exit` would run our exit handlers and flush our buffered output a second time.
        _exit(127);
    }

    // While we hold a writing end ourselves, the read below would never see the pipe close.
    report.writing = {};
    int error = 0;
    // Nothing to read means that the exec went through. One that fails with EACCES sends 13, and
    // the child is reaped here, since no `Process` will own it.
    if (uninterrupted([&] { return read(report.reading.get(), &error, sizeof error); }) <= 0)
        return id;
    uninterrupted([&] { return waitpid(id, nullptr, 0); });
    return system_failure(error);
}

bool read_some(Handle& pipe, std::string& text)
{
    std::array<char, 65536> buffer; // NOLINT(*-member-init): only what `read` fills is used.
    auto const count = uninterrupted([&] { return read(pipe.get(), buffer.data(), buffer.size()); });
    if (count > 0)
        text.append(buffer.data(), count);
    else
        pipe = {};
    return count > 0;
}

}

struct Process::State {
    pid_t id;
    Lifetime lifetime;
    Handle output;
    Handle errors;
    // Empty until the child has been reaped. After that its id may belong to another process, so
    // it must not be signalled or waited for again.
    std::optional<int32_t> code;

    void reap(int options)
    {
        int status = 0;
        auto const reaped = uninterrupted([&] { return waitpid(id, &status, options); });
        // An exit with 3 gives 3, and a death by SIGKILL gives 128 + 9 = 137. If `waitpid` returns
        // 0, as WNOHANG allows, the child still runs and the code stays empty.
        if (reaped < 0)
            code = -1;
        else if (reaped > 0)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

Result<Process> Process::start_captured(Launch const& launch)
{
    // Our copies of the writing ends close on return; if they stayed open, the reading ends would
    // never report the end of the output.
    auto output = TRY(make_pipe());
    auto errors = TRY(make_pipe());
    auto const id = TRY(spawn(launch, output.writing, errors.writing, Lifetime::BoundToUs));
    return Process(std::make_unique<State>(
        State { id, Lifetime::BoundToUs, std::move(output.reading), std::move(errors.reading) }));
}

Result<Process> Process::start_detached(Launch const& launch, File const* log)
{
    auto const nowhere = TRY(open_null_device());
    auto const& output = log != nullptr ? log->handle() : nowhere;
    auto const id = TRY(spawn(launch, output, output, Lifetime::Detached));
    return Process(std::make_unique<State>(State { id, Lifetime::Detached }));
}

Process::Process(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Process::Process(Process&&) noexcept = default;

Process::~Process()
{
    // A `Process` that was moved from has no state. Asking for the exit code also reaps a child
    // that has already ended.
    if (!m_state || exit_code())
        return;
    if (m_state->lifetime == Lifetime::BoundToUs)
        end();
    else // Someone has to wait for it, or it would stay behind as a zombie.
        std::thread([state = std::move(m_state)] { state->reap(0); }).detach();
}

bool Process::collect(std::string& standard_output, std::string& standard_error, std::chrono::milliseconds wait)
{
    auto& state = *m_state;
    if (!state.output.is_open() && !state.errors.is_open())
        wait = std::min(wait, 1ms); // The child is about to end.

    std::array pipes { pollfd { state.output.get(), POLLIN }, pollfd { state.errors.get(), POLLIN } };
    uninterrupted([&] { return poll(pipes.data(), pipes.size(), static_cast<int>(wait.count())); });
    // Any event counts, not just POLLIN: a pipe whose writers have gone may report POLLHUP alone,
    // and it takes a read of 0 bytes to close it. Each call reads at most 65536 bytes from a pipe,
    // so true means that more may be waiting.
    bool const got_output = pipes[0].revents != 0 && read_some(state.output, standard_output);
    bool const got_errors = pipes[1].revents != 0 && read_some(state.errors, standard_error);
    return got_output || got_errors;
}

std::optional<int32_t> Process::exit_code()
{
    if (!m_state->code)
        m_state->reap(WNOHANG);
    return m_state->code;
}

void Process::end()
{
    if (exit_code())
        return;

    // Asked first, so that it can take back what it has half done.
    kill(m_state->id, SIGTERM);
    for (auto waited = 0ms; waited < 500ms; waited += 5ms) {
        std::this_thread::sleep_for(5ms);
        if (exit_code())
            return;
    }
    // The child was not yet reaped a moment ago, so the id is still its own. The wait that follows
    // blocks until the kill has taken effect.
    kill(m_state->id, SIGKILL);
    m_state->reap(0);
}

}
