#include "platform/win32/msi_functions.h"

#include <type_traits>

namespace ombrix::platform::win32 {

// The table's types come from the declarations; they must keep the
// declarations' calling convention.
static_assert(std::is_same_v<decltype(MsiFunctions::CloseHandle), UINT(WINAPI*)(MSIHANDLE)>);

bool MsiFunctions::BindAll(const SystemLibrary& msi) {
  return msi.Bind("MsiSetInternalUI", &SetInternalUI) && msi.Bind("MsiEnableLogW", &EnableLog) &&
         msi.Bind("MsiInstallProductW", &InstallProduct) &&
         msi.Bind("MsiQueryProductStateW", &QueryProductState) &&
         msi.Bind("MsiConfigureProductW", &ConfigureProduct) &&
         msi.Bind("MsiGetProductInfoW", &GetProductInfo) &&
         msi.Bind("MsiOpenDatabaseW", &OpenDatabase) &&
         msi.Bind("MsiDatabaseOpenViewW", &DatabaseOpenView) &&
         msi.Bind("MsiViewExecute", &ViewExecute) && msi.Bind("MsiViewFetch", &ViewFetch) &&
         msi.Bind("MsiRecordGetStringW", &RecordGetString) &&
         msi.Bind("MsiCloseHandle", &CloseHandle);
}

}  // namespace ombrix::platform::win32
