// Saves Windows shortcuts (.lnk) through the shell's own shortcut object, as an installer does,
// so the deployer's tests read the same files that it meets on a desktop.
//
//   makelnk [--hidden] SHORTCUT TARGET [[--hidden] SHORTCUT TARGET]...
//
// --hidden gives the shortcut that follows the hidden attribute. Exit code 0 when every
// shortcut was saved.
#define COBJMACROS
#include <objbase.h>
#include <shlobj.h>
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static HRESULT saveShortcut(const wchar_t* shortcut, const wchar_t* target) {
    IShellLinkW* link = NULL;
    HRESULT result = CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
                                      &IID_IShellLinkW, (void**)&link);
    if (FAILED(result)) return result;

    IPersistFile* file = NULL;
    result = IShellLinkW_SetPath(link, target);
    if (SUCCEEDED(result))
        result = IShellLinkW_QueryInterface(link, &IID_IPersistFile, (void**)&file);
    if (SUCCEEDED(result)) {
        result = IPersistFile_Save(file, shortcut, TRUE);
        IPersistFile_Release(file);
    }
    IShellLinkW_Release(link);
    return result;
}

static BOOL hide(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesW(path, attributes | FILE_ATTRIBUTE_HIDDEN);
}

int wmain(int argc, wchar_t** argv) {
    if (FAILED(CoInitialize(NULL))) return 2;

    int failures = 0;
    int i = 1;
    while (i < argc) {
        const BOOL hidden = wcscmp(argv[i], L"--hidden") == 0;
        if (hidden) ++i;
        if (i + 1 >= argc) {
            fwprintf(stderr, L"usage: makelnk [--hidden] SHORTCUT TARGET ...\n");
            return 2;
        }
        const wchar_t* shortcut = argv[i];
        const wchar_t* target = argv[i + 1];
        i += 2;

        const HRESULT result = saveShortcut(shortcut, target);
        if (FAILED(result)) {
            fwprintf(stderr, L"cannot save %ls: 0x%08lx\n", shortcut, (unsigned long)result);
            ++failures;
        } else if (hidden && !hide(shortcut)) {
            fwprintf(stderr, L"cannot hide %ls: %lu\n", shortcut, GetLastError());
            ++failures;
        }
    }
    CoUninitialize();
    return failures == 0 ? 0 : 1;
}
