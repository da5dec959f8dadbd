#include "platform/win32/win32_library.h"

#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// The library's exports: all __stdcall, the callee removes its arguments.
using InitializationFunction = LONG(__stdcall*)(const wchar_t*, const wchar_t*, const wchar_t*,
                                                void*, void*, void*, void*, void*);
using GetMachineIdFunction = LONG(__stdcall*)(const wchar_t**);
using DestroyFunction = LONG(__stdcall*)();

template <typename Function>
Function EntryAs(ExportAddress entry) {
  return reinterpret_cast<Function>(entry);
}

}  // namespace

// The path is always the full path of the written-out file. Its own imports
// are searched for beside it and in the system directory, not in the
// download folder that a plain LoadLibraryW would search first.
ModuleHandle Win32MachineIdModule::Load(const Text& path) {
  return reinterpret_cast<ModuleHandle>(LoadWithImportsBeside(Wide(path)));
}

ExportAddress Win32MachineIdModule::Export(ModuleHandle module, const char* name) {
  return reinterpret_cast<ExportAddress>(::GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

void Win32MachineIdModule::Free(ModuleHandle module) {
  ::FreeLibrary(reinterpret_cast<HMODULE>(module));
}

std::int32_t Win32MachineIdModule::CallInitialization(ExportAddress entry,
                                                      const Text& database_path,
                                                      const Text& product_word,
                                                      const Text& product_version) {
  return EntryAs<InitializationFunction>(entry)(Wide(database_path), Wide(product_word),
                                                Wide(product_version), nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
}

std::int32_t Win32MachineIdModule::CallGetMachineId(ExportAddress entry, Text* id) {
  const wchar_t* text = nullptr;
  const LONG status = EntryAs<GetMachineIdFunction>(entry)(&text);
  if (status >= 0) *id = text != nullptr ? TextOf(text) : Text();
  return status;
}

void Win32MachineIdModule::CallDestroy(ExportAddress entry) { EntryAs<DestroyFunction>(entry)(); }

}  // namespace ombrix::platform::win32
