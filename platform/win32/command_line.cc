#include "platform/win32/command_line.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {

std::vector<Text> SplitCommandLine() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const ScopedLocalMemory owner(arguments);
  std::vector<Text> split;
  if (arguments == nullptr) return split;
  split.reserve(count);
  for (int i = 0; i < count; ++i) split.push_back(TextOf(arguments[i]));
  return split;
}

}  // namespace ombrix::platform::win32
