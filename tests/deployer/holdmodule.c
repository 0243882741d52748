// Stands in for the host simulator's "--hold": loads a module the way a running host loads its
// plug-ins, says "holding", and keeps the module loaded until its standard input ends.
//
//   holdmodule --hold MODULE
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || wcscmp(argv[1], L"--hold") != 0) {
        fwprintf(stderr, L"usage: holdmodule --hold MODULE\n");
        return 2;
    }
    HMODULE module = LoadLibraryW(argv[2]);
    if (!module) {
        fwprintf(stderr, L"cannot load %ls: %lu\n", argv[2], GetLastError());
        return 1;
    }
    puts("holding");
    fflush(stdout);

    char buffer[256];
    while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    FreeLibrary(module);
    return 0;
}
