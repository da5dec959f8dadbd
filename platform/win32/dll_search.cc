#include "platform/win32/dll_search.h"

#include <iterator>

#include "platform/win32/later_exports.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/system_library.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// What system libraries load by bare name on the stub's behalf, at the time
// of a call rather than with their own imports (which come from the system
// directory, as each of them is loaded by full path). A load by bare name
// takes a DLL already loaded under that name without searching, so each of
// these is loaded from the system directory first, and before the libraries
// that load it: comctl32 6 asks for uxtheme.dll as it starts. None that is a
// KnownDLL on every such Windows is listed; one missing on a Windows is
// skipped.
constexpr const wchar_t* kLoadedByNameOnOurBehalf[] = {
    // comctl32 (6 through the manifest) draws themed controls:
    L"uxtheme.dll",
    L"dwmapi.dll",  // Vista and 7: the desktop compositor
    L"winmm.dll",   // sounds of controls and message boxes (delay-loaded)
    // An accessibility client (a screen reader, the on-screen keyboard)
    // asking the stub's windows for their objects, which comctl32 6 and
    // user32 hand over through oleacc, loaded then:
    L"oleaccrc.dll",  // oleacc's texts of roles and states (not in Wine)
    L"oleacc.dll",
    // Windows Installer while it installs or removes a package:
    L"cabinet.dll",  // the packages' cabinets
    // CryptoAPI, checking the signatures of packages and files for them:
    L"msisip.dll",    // crypt32: a package's signature, by the name registered for .msi files
    L"cryptnet.dll",  // crypt32: revocation lists and certificates fetched for a chain
    L"rsaenh.dll",    // advapi32: the hashes' provider, by its registered name on XP and 2003
    L"wintrust.dll",  // signatures of packages and files
    L"crypt32.dll",   // their certificates
    L"sfc.dll",       // XP's protected system files
    L"srclient.dll",  // the restore point made before an installation
    L"sxs.dll",       // side-by-side assemblies in a package
    L"mspatcha.dll",  // patches and delta-compressed files
    L"userenv.dll",   // profile folders of per-user installations
    L"wtsapi32.dll",  // terminal-server sessions
    L"odbc32.dll",    // a package's ODBC tables
    L"odbccp32.dll",
    L"version.dll",  // file versions; not a KnownDLL from Vista on
    // The shell's ShellExecute and folder calls, and COM's object creation:
    L"apphelp.dll",  // compatibility checks before a program starts
    L"propsys.dll",  // Vista and 7: the property system behind ShellExecuteEx
    L"clbcatq.dll",  // XP and 2003: COM's class catalog (a KnownDLL from Vista on)
    // advapi32 on the stub's own calls:
    L"ntmarta.dll",    // GetSecurityInfo on the cache folder
    L"cryptbase.dll",  // Vista and 7: the random numbers behind CoCreateGuid
    // Last, as it loads several of the above: msi.dll itself, which the
    // shell also loads by name for advertised shortcuts.
    L"msi.dll",
};

// Kept loaded until the process ends.
ScopedLibrary preloaded[std::size(kLoadedByNameOnOurBehalf)];
SystemLibrary common_controls;

// Without SetDefaultDllDirectories every load by bare name searches the
// executable's folder first, the download folder.
void PreloadFromSystemDirectory() {
  for (std::size_t i = 0; i < std::size(kLoadedByNameOnOurBehalf); ++i) {
    preloaded[i].Reset(LoadFromSystemDirectory(kLoadedByNameOnOurBehalf[i]));
  }
  // msi.dll's own dialogs use the common controls by name too: the
  // manifest's assembly, or the system directory's copy before XP.
  common_controls.Load(L"comctl32.dll", LibrarySource::kManifestDependency);
}

}  // namespace

void RestrictDllSearch() {
  // XP SP1 and later: the current directory leaves the search.
  if (const auto set_dll_directory =
          Kernel32Export<decltype(&::SetDllDirectoryW)>("SetDllDirectoryW")) {
    set_dll_directory(L"");
  }
  const auto set_default_dll_directories = SetDefaultDllDirectoriesExport();
  if (set_default_dll_directories != nullptr &&
      set_default_dll_directories(kLoadLibrarySearchSystem32)) {
    return;
  }
  PreloadFromSystemDirectory();
}

}  // namespace ombrix::platform::win32
