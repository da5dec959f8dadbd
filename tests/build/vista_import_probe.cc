// A program that imports one function Windows XP lacks, so the import check
// is shown to catch such an import.
#include <windows.h>

// Declared here: the headers hide it at the XP API level the build uses.
extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

int wmain() { return static_cast<int>(GetTickCount64() & 1); }
