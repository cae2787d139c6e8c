// Runs a program and leaves its exit code in a file: velto-wine-run.exe CODE-FILE PROGRAM [ARGUMENT...]
//
// Wine ends a program's own process with SIGKILL when it is still there about half a second after its last thread has
// ended, as on a busy machine it may be, and whoever started it then never learns its exit code. A Windows parent
// learns it from Wine all the same. The program is given the rest of this one's command line as it came, so that its
// arguments reach it exactly as they were quoted, and it shares this one's standard handles.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool is_blank(wchar_t character)
{
    return character == L' ' || character == L'\t';
}

wchar_t const* past_blanks(wchar_t const* text)
{
    while (is_blank(*text))
        ++text;
    return text;
}

/// A program's name ends at a blank, or at its closing quote; no backslash escapes a quote there.
wchar_t const* past_program_name(wchar_t const* text)
{
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"')
            ++text;
        if (*text)
            ++text;
    }
    while (*text && !is_blank(*text))
        ++text;
    return past_blanks(text);
}

/// An argument ends at a blank outside quotes; a quote after an even number of backslashes opens or closes them.
wchar_t const* past_argument(wchar_t const* text)
{
    bool quoted = false;
    while (*text && (quoted || !is_blank(*text))) {
        size_t backslashes = 0;
        while (*text == L'\\') {
            ++backslashes;
            ++text;
        }
        if (*text == L'"') {
            if (backslashes % 2 == 0)
                quoted = !quoted;
            ++text;
        } else if (backslashes == 0 && *text) {
            ++text;
        }
    }
    return past_blanks(text);
}

}

int wmain(int count, wchar_t** arguments)
{
    if (count < 3) {
        std::fputs("usage: velto-wine-run.exe CODE-FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::wstring command(past_argument(past_program_name(GetCommandLineW())));

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fwprintf(
            stderr, L"velto-wine-run: %ls could not be started (error %lu)\n", command.c_str(), GetLastError());
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);

    FILE* file = _wfopen(arguments[1], L"w");
    if (!file || std::fprintf(file, "%lu\n", static_cast<unsigned long>(code)) < 0 || std::fclose(file) != 0) {
        std::fwprintf(stderr, L"velto-wine-run: the exit code could not be written to %ls\n", arguments[1]);
        return 126;
    }
    return static_cast<int>(code);
}
