#include "platform/win32/win32_library.h"

#include <windows.h>

namespace ombrix::win32 {

namespace {

// The library's exports: all __stdcall, the callee removes its arguments.
using InitializationFunction = LONG(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*,
                                                void*, void*, void*, void*, void*);
using GetMachineIdFunction = LONG(__stdcall*)(const wchar_t**);
using DestroyFunction = LONG(__stdcall*)();

template <typename Function>
Function EntryAs(platform::ExportAddress entry) {
  return reinterpret_cast<Function>(entry);
}

const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

platform::ModuleHandle Win32MachineIdModule::Load(const Text& path) {
  return reinterpret_cast<platform::ModuleHandle>(LoadLibraryW(Wide(path)));
}

platform::ExportAddress Win32MachineIdModule::Export(platform::ModuleHandle module,
                                                     const char* name) {
  return reinterpret_cast<platform::ExportAddress>(
      GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

void Win32MachineIdModule::Free(platform::ModuleHandle module) {
  FreeLibrary(reinterpret_cast<HMODULE>(module));
}

std::int32_t Win32MachineIdModule::CallInitialization(platform::ExportAddress entry,
                                                      const Text& database_path,
                                                      const Text& product_word,
                                                      const Text& product_version) {
  return EntryAs<InitializationFunction>(entry)(Wide(database_path), Wide(product_word),
                                                Wide(product_version), nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
}

std::int32_t Win32MachineIdModule::CallGetMachineId(platform::ExportAddress entry, Text* id) {
  const wchar_t* text = nullptr;
  const LONG status = EntryAs<GetMachineIdFunction>(entry)(&text);
  if (status >= 0) {
    id->assign(text != nullptr ? reinterpret_cast<const char16_t*>(text) : u"");
  }
  return status;
}

void Win32MachineIdModule::CallDestroy(platform::ExportAddress entry) {
  EntryAs<DestroyFunction>(entry)();
}

}  // namespace ombrix::win32
