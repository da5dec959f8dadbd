// The one way code in this folder reaches the Windows headers. The headers
// turn generic names such as DeleteFile or MessageBox into macros for their
// ...W forms, which would rename the platform interfaces' methods of the same
// names; those macros are removed here, so the real code calls the ...W
// functions by their own names.
#pragma once

#include <windows.h>

#include <shellapi.h>
#include <wincrypt.h>

#undef CreateDirectory
#undef CreateFont
#undef CreateService
#undef DeleteFile
#undef DrawText
#undef ExpandEnvironmentStrings
#undef FindWindow
#undef GetLocaleInfo
#undef GetPrivateProfileString
#undef GetTempFileName
#undef GetTempPath
#undef GetVersionEx
#undef LoadIcon
#undef LoadString
#undef MessageBox
#undef OpenService
#undef QueryDosDevice
#undef SetCurrentDirectory
#undef ShellExecute
#undef ShellExecuteEx
