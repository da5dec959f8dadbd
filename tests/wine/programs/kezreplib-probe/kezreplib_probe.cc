// Test companion of the machine-identifier library: loads the library named
// on the command line the way the stub does, asks it for the identifier
// twice and prints what it answered, one "key=value" line each, so a test
// can compare runs and machines.
//   kezreplib_probe.exe LIBRARY DATABASE
#include <windows.h>

#include <cstdio>

namespace {

using Initialization = HRESULT(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*, void*,
                                           void*, void*, void*, void*);
using GetMachineId = HRESULT(__stdcall*)(const wchar_t**);
using Destroy = HRESULT(__stdcall*)();

// GetProcAddress's generic type goes through void(*)() to the export's real one.
template <typename Function>
Function ExportOf(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void PrintDatabase(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("database=missing\n");
    return;
  }
  char buffer[1024] = {};
  DWORD read = 0;
  ReadFile(file, buffer, sizeof(buffer) - 1, &read, nullptr);
  CloseHandle(file);
  for (DWORD i = 0; i < read; ++i) {
    if (buffer[i] == '\r') continue;
    std::putchar(buffer[i] == '\n' ? '\n' : buffer[i]);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kezreplib_probe LIBRARY DATABASE\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(argv[1]);
  if (library == nullptr) {
    std::printf("load=failed %lu\n", GetLastError());
    return 1;
  }
  const auto initialize = ExportOf<Initialization>(library, "KezRLInitialization");
  const auto get_id = ExportOf<GetMachineId>(library, "KezRLGetMachineId");
  const auto destroy = ExportOf<Destroy>(library, "KezRLDestroy");
  if (initialize == nullptr || get_id == nullptr || destroy == nullptr) {
    std::printf("exports=missing\n");
    FreeLibrary(library);
    return 1;
  }
  const wchar_t* id = nullptr;
  std::printf("before-init=%08lx\n", static_cast<unsigned long>(get_id(&id)));
  std::printf("init=%08lx\n",
              static_cast<unsigned long>(initialize(argv[2], L"obk2012", L"12.0.1042.7", nullptr,
                                                    nullptr, nullptr, nullptr, nullptr)));
  for (int call = 1; call <= 2; ++call) {
    id = nullptr;
    const HRESULT status = get_id(&id);
    std::printf("get%d=%08lx\nid%d=%ls\n", call, static_cast<unsigned long>(status), call,
                id != nullptr ? id : L"");
  }
  PrintDatabase(argv[2]);
  destroy();
  FreeLibrary(library);
  return 0;
}
