// Keeps a plug-in file in use the way other programs do, until its standard input ends:
//
//   holdmodule --hold MODULE   loads the module, as a running host loads its plug-ins (the host
//                              simulator's "--hold" does the same)
//   holdmodule --open FILE     opens the file for reading and lets others delete it, as a
//                              virus scanner or a backup program does
//
// Prints "holding" once the file is in use.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || (wcscmp(argv[1], L"--hold") != 0 && wcscmp(argv[1], L"--open") != 0)) {
        fwprintf(stderr, L"usage: holdmodule --hold MODULE | --open FILE\n");
        return 2;
    }
    const BOOL load = wcscmp(argv[1], L"--hold") == 0;
    HMODULE module = NULL;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (load)
        module = LoadLibraryW(argv[2]);
    else
        file = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (load ? module == NULL : file == INVALID_HANDLE_VALUE) {
        fwprintf(stderr, L"cannot use %ls: %lu\n", argv[2], GetLastError());
        return 1;
    }
    puts("holding");
    fflush(stdout);

    char buffer[256];
    while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    if (load)
        FreeLibrary(module);
    else
        CloseHandle(file);
    return 0;
}
