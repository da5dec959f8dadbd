#include "platform/win32/system_library.h"

#include <cwchar>
#include <vector>

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {
namespace {

// The activation-context calls came with XP; without them nothing is
// redirected and the system directory's copy is the one.
using FindActCtxSectionStringFunction = decltype(&::FindActCtxSectionStringW);
using QueryActCtxFunction = decltype(&::QueryActCtxW);
using ReleaseActCtxFunction = decltype(&::ReleaseActCtx);

// An activation context a lookup returned with its reference.
struct ActivationContextTraits {
  using Handle = HANDLE;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) {
    if (const auto release = Kernel32Export<ReleaseActCtxFunction>("ReleaseActCtx")) release(h);
  }
};
using ScopedActivationContext = Scoped<ActivationContextTraits>;

// The assembly the application manifest depends on for comctl32 6.
constexpr char16_t kCommonControlsIdentity[] = u"Microsoft.Windows.Common-Controls,";
constexpr char16_t kMicrosoftKeyToken[] = u"publicKeyToken=\"6595b64144ccf1df\"";

// Text, not std::wstring: libstdc++'s prebuilt wide strings would link its
// exception and unwinding runtime (about 80 KB) into the stub.
bool StartsWithIgnoringCase(const Text& text, const Text& prefix) {
  return text.size() >= prefix.size() && ::_wcsnicmp(Wide(text), Wide(prefix), prefix.size()) == 0;
}

Text Terminated(const wchar_t* text) { return text != nullptr ? TextOf(text) : Text(); }

// The system's side-by-side store, "%SystemRoot%\WinSxS\"; empty when unknown.
Text SideBySideStore() {
  wchar_t windows[MAX_PATH];
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return Text();
  Text store = TextOf(windows, length);
  if (store.back() != u'\\') store += u'\\';
  return store + u"WinSxS\\";
}

// The full path of the file the active activation context maps `name` to,
// when that file belongs to Microsoft's Common Controls assembly in the
// system's side-by-side store; empty otherwise. On XP an external manifest
// beside the executable wins over the embedded one, and it could map the
// name to a private assembly or a file in the download folder.
Text CommonControlsInStore(const wchar_t* name) {
  const auto find_section_string =
      Kernel32Export<FindActCtxSectionStringFunction>("FindActCtxSectionStringW");
  const auto query = Kernel32Export<QueryActCtxFunction>("QueryActCtxW");
  if (find_section_string == nullptr || query == nullptr) return Text();
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof data;
  if (!find_section_string(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                           ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &data)) {
    return Text();
  }
  const ScopedActivationContext context(data.hActCtx);
  DWORD index = data.ulAssemblyRosterIndex;
  SIZE_T needed = 0;
  query(0, context.get(), &index, AssemblyDetailedInformationInActivationContext, nullptr, 0,
        &needed);
  if (needed < sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION)) return Text();
  // Whole structures, so that the answer is aligned as its pointers need.
  std::vector<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION> buffer(
      needed / sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) + 1);
  if (!query(0, context.get(), &index, AssemblyDetailedInformationInActivationContext,
             buffer.data(), buffer.size() * sizeof buffer[0], &needed)) {
    return Text();
  }
  const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION& assembly = buffer[0];
  const Text identity = Terminated(assembly.lpAssemblyEncodedAssemblyIdentity);
  const Text manifest = Terminated(assembly.lpAssemblyManifestPath);
  Text directory = Terminated(assembly.lpAssemblyDirectoryName);
  const Text store = SideBySideStore();
  if (store.empty() || !StartsWithIgnoringCase(identity, kCommonControlsIdentity) ||
      identity.find(kMicrosoftKeyToken) == Text::npos || !StartsWithIgnoringCase(manifest, store) ||
      directory.empty() || directory.find(u"..") != Text::npos) {
    return Text();
  }
  // The folder comes as a name in the store or as a full path.
  if (directory.find(u'\\') == Text::npos && directory.find(u'/') == Text::npos) {
    directory = store + directory;
  }
  if (!StartsWithIgnoringCase(directory, store)) return Text();
  if (directory.back() != u'\\') directory += u'\\';
  return directory + TextOf(name);
}

}  // namespace

SetDefaultDllDirectoriesFunction SetDefaultDllDirectoriesExport() {
  return Kernel32Export<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
}

// Where the system knows the LOAD_LIBRARY_SEARCH flags, the library's own
// imports come from its folder and the system directory only; before that,
// the altered search path starts at the library's folder instead of the
// executable's, and the system directory follows.
HMODULE LoadWithImportsBeside(const wchar_t* path) {
  const DWORD flags = SetDefaultDllDirectoriesExport() != nullptr
                          ? kLoadLibrarySearchDllLoadDir | kLoadLibrarySearchSystem32
                          : LOAD_WITH_ALTERED_SEARCH_PATH;
  return ::LoadLibraryExW(path, nullptr, flags);
}

HMODULE LoadFromSystemDirectory(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0) return nullptr;
  const std::size_t name_length = std::wcslen(name);
  if (length + 1 + name_length >= MAX_PATH) {
    ::SetLastError(ERROR_BUFFER_OVERFLOW);
    return nullptr;
  }
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, name, name_length + 1);
  return LoadWithImportsBeside(path);
}

DWORD SystemLibrary::Load(const wchar_t* name, LibrarySource source) {
  // A full path is never redirected to an assembly, so the system
  // directory's copy would be the older one: the manifest's assembly is
  // loaded by the full path of its file in the side-by-side store, found
  // through the activation context and checked to lie there. Its own
  // imports are then searched for beside it and in the system directory,
  // and later requests by name find it loaded. Anything else (no
  // redirection, or one leading out of the store) takes the system
  // directory's copy: a DLL planted beside the executable is never a
  // candidate.
  if (source == LibrarySource::kManifestDependency) {
    const Text assembly_file = CommonControlsInStore(name);
    if (!assembly_file.empty()) {
      module_.Reset(LoadWithImportsBeside(Wide(assembly_file)));
      return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
    }
  }
  module_.Reset(LoadFromSystemDirectory(name));
  return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace ombrix::platform::win32
