// Gives a named mutex the rights that one of an instance run as an administrator has in the eyes of a normal start:
// everyone may wait on it, and nobody may open it for more. Usage: velto-test-restrict-mutex.exe NAME

#include <windows.h>

#include <sddl.h>

int wmain(int count, wchar_t** words)
{
    if (count != 2)
        return 2;
    auto* const mutex = OpenMutexW(WRITE_DAC, FALSE, words[1]);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (mutex == nullptr
        || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;;0x00100000;;;WD)", SDDL_REVISION_1, &descriptor, nullptr)
        || !SetKernelObjectSecurity(mutex, DACL_SECURITY_INFORMATION, descriptor))
        return 1;
    LocalFree(descriptor);
    CloseHandle(mutex);
    return 0;
}
