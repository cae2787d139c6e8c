/*
 * Starts a small helper program, TEST_CHILD, and checks what reaches it and what comes back:
 * arguments, variables, output, exit codes, limits and inherited handles. The helper's first
 * argument chooses what it does. The Runner tests copy the same helper under the name of rclone,
 * so they check the search for that program and the handling of its results without a real rclone.
 */
#include "platform/environment.hpp"
#include "platform/read_file.hpp"
#include "platform/run_process.hpp"
#include "rclone/runner.hpp"
#include "support/home.hpp"

#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace velto {

using namespace platform;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

namespace {

Launch child(Strings arguments)
{
    return { .program = TEST_CHILD, .arguments = std::move(arguments) };
}

}

TEST(Process, HandsOverAwkwardArgumentsUnchanged)
{
    // Windows hands a child one command line that it splits itself, so quotes, trailing
    // backslashes and empty arguments are easily mangled. The "next" that follows shows that an
    // argument did not swallow its neighbour.
    for (std::string const argument : { "", "two words", R"(say "hi")", R"(\"\\" \)", R"(C:\a b\)", R"(C:\ab\)",
             "& | < > ^ %PATH% $HOME `id`", "line\nbreak\t", "日本語 é", "*", R"({"a":"b c"})" }) {
        auto const run = run_process(child({ "echo", argument, "next" }));
        EXPECT_EQ(run.value().standard_output, "<" + argument + "><next>");
    }
    // The explicit length keeps the NUL in the string. Passed on as a C string, the argument would
    // silently end after "a".
    EXPECT_EQ(sentence_of(run_process(child({ "echo", std::string("a\0b", 3) }))), "the text holds a NUL character");
}

TEST(Process, LaysVariablesOverTheEnvironment)
{
    auto launch = child({ "variable", "PATH" });
    // Names of variables ignore case on Windows, so "Path" has to replace PATH there rather than
    // stand beside it.
    launch.environment = { { on_windows ? "Path" : "PATH", "ünusual" } };
    EXPECT_EQ(run_process(launch).value().standard_output, "ünusual");
}

TEST(Process, ReadsBothPipesOfAChildThatFloodsThem)
{
    // Each stream carries far more than a pipe holds, so reading one to its end before the other
    // would leave both processes waiting.
    auto const whole = run_process(child({ "flood", "2000" })).value();
    EXPECT_EQ(whole.standard_output.size(), 2'000'000);
    EXPECT_EQ(whole.standard_error.size(), 2'000'000);

    // 2,000,000 bytes for 2000 make 1000 a piece, so a bound of 2500 keeps two whole pieces and
    // drops the started third.
    auto const bounded = run_process(child({ "flood", "2000" }), { .output = 2500 }).value();
    EXPECT_EQ(bounded.standard_output, whole.standard_output.substr(0, 2000));
}

TEST(Process, EndsAChildThatOutstaysItsLimits)
{
    // Passing the output bound does not end the child; the time limit does, and it must work while
    // output keeps coming.
    EXPECT_EQ(run_process(child({ "flood", "2000000000" }), { .time = 300ms, .output = 5000 }).value().ending,
        Ending::TimedOut);

    std::stop_source quitting;
    quitting.request_stop();
    EXPECT_EQ(run_process(child({ "sleep" }), { .stop = quitting.get_token() }).value().ending, Ending::Stopped);
}

TEST(Process, InheritsNoHandleThatWasNotMeantForIt)
{
    // The pipe's writing end is inheritable. If the child had got it, the pipe would stay open.
#ifdef _WIN32
    SECURITY_ATTRIBUTES inheritable { sizeof inheritable, nullptr, TRUE };
    std::array<HANDLE, 2> ends {};
    ASSERT_TRUE(CreatePipe(&ends[0], &ends[1], &inheritable, 0));
    auto const is_broken = [&] { return !PeekNamedPipe(ends[0], nullptr, 0, nullptr, nullptr, nullptr); };
#else
    std::array<int, 2> ends {};
    ASSERT_EQ(pipe(ends.data()), 0);
    // poll reports a hang-up although only POLLIN is asked for. If a writing end were still open,
    // it would give 0 after 5 seconds.
    auto const is_broken = [&] {
        pollfd end { ends[0], POLLIN };
        return poll(&end, 1, 5000) == 1;
    };
#endif
    Handle const reading(ends[0]);
    Handle writing(ends[1]);
    // The child must still be asleep at the check, since its exit would close an end that it had
    // wrongly inherited.
    auto const process = Process::start_captured(child({ "sleep" }));
    ASSERT_TRUE(process);
    writing = {};
    EXPECT_TRUE(is_broken());
}

TEST(Process, StartsChildrenFromSeveralThreadsAtOnce)
{
    // Commands start rclone and net on threads of their own, a mount while another reads the mount table. Each child
    // must start, and hand back its own output only.
    constexpr int threads = 6;
    constexpr int runs = 15;
    // Sized before the threads start, so that each writes to its own element without a lock. The
    // jthreads join at the end of the block, before the elements are read.
    std::vector<std::string> failures(threads);
    {
        std::vector<std::jthread> starters;
        for (int thread = 0; thread < threads; ++thread) {
            starters.emplace_back([&failures, thread] {
                for (int run = 0; run < runs && failures[thread].empty(); ++run) {
                    auto const word = fmt::format("{}-{}", thread, run);
                    auto const outcome = run_process(child({ "echo", word }));
                    if (!outcome)
                        failures[thread] = sentence_of(outcome);
                    else if (outcome->standard_output != "<" + word + ">")
                        failures[thread] = "printed " + outcome->standard_output;
                }
            });
        }
    }
    EXPECT_THAT(failures, testing::Each(std::string()));
}

class Runner : public InHome {
protected:
    void install_rclone(std::string const& folder) const
    {
        auto const program = write(folder + (on_windows ? "/rclone.exe" : "/rclone"), read_file(TEST_CHILD).value());
        // Writing the bytes of a program does not make the copy executable on Linux.
        std::filesystem::permissions(standard_path(program), std::filesystem::perms::owner_all);
    }
};

TEST_F(Runner, FindsRcloneInTheBinFolderAndReportsHowItEnded)
{
    set_variable("APPDATA", home);
    install_rclone(config("bin"));

    auto const garbage = run_command(context, { "garbage" }, 1min).value();
    EXPECT_EQ(garbage.standard_output, "caf\uFFFD");
    EXPECT_EQ(garbage.standard_error, "no input");
    EXPECT_TRUE(garbage.success());
    // POSIX keeps the low 8 bits of an exit code, which makes 255 of -1; Windows keeps the whole
    // number.
    EXPECT_EQ(run_command(context, { "exit", "-1" }, 1min).value().code, on_windows ? -1 : 255);
    EXPECT_THAT(run_command(context, { "variable", "PATH" }, 1min)->standard_output, StartsWith(path(config("bin"))));
}

TEST_F(Runner, NeverRunsRcloneFromTheWorkingFolderAndSaysWhereItLooked)
{
    install_rclone("work");
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    auto const working_folder = std::filesystem::current_path();
    std::filesystem::current_path(standard_path(path("work")));
    set_variable("APPDATA", std::nullopt);
    // The second entry repeats the first but for its slash and is dropped. The empty one stays in
    // the list, although a POSIX search would take it for the working folder, where an rclone lies
    // in wait.
    set_variable("PATH", paths.join_list(Strings { path("a"), path("a") + "/", "", path("b") }));

    EXPECT_THAT(command_search_paths(), ElementsAre(path("a"), "", path("b")));
    EXPECT_THAT(sentence_of(run_command(context, { "echo" }, 1min)),
        AllOf(StartsWith("Failed to execute 'rclone': "),
            EndsWith(fmt::format("; searched PATH for 'rclone' including: {}, , {}", path("a"), path("b")))));
    std::filesystem::current_path(working_folder);
}

}
