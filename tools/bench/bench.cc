// Times one operation of the stub on the real platform and writes the
// microseconds it took to a result file:
//   ombrix-bench extract OUT RESULT      the carried package written to OUT
//   ombrix-bench copy FROM TO RESULT     CopyFileW, the plain copy to compare with
//   ombrix-bench tag FILE RESULT         the affiliate tag mapped and read from FILE
#include "platform/win32/windows_api.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "affiliate/tag_extractor.h"
#include "core/context.h"
#include "core/resource_export.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;

std::int64_t Microseconds(const std::function<bool()>& operation, bool* ok) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  *ok = operation();
  ::QueryPerformanceCounter(&end);
  return (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}

bool WriteResult(const wchar_t* path, std::int64_t microseconds) {
  FILE* file = _wfopen(path, L"w");
  if (file == nullptr) return false;
  std::fprintf(file, "%lld\n", static_cast<long long>(microseconds));
  return std::fclose(file) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using ombrix::platform::win32::TextOf;
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  ombrix::platform::win32::RestrictDllSearch();
  ombrix::platform::win32::Win32Platform platform;
  ombrix::Context ctx(platform.platform());
  std::function<bool()> operation;
  if (args.size() == 3 && args[0] == L"extract") {
    operation = [&] {
      return ombrix::WriteResourceToFile(ctx, TextOf(args[1].c_str()), u"BENCH_PACKAGE") == 0;
    };
  } else if (args.size() == 4 && args[0] == L"copy") {
    operation = [&] { return ::CopyFileW(args[1].c_str(), args[2].c_str(), FALSE) != 0; };
  } else if (args.size() == 3 && args[0] == L"tag") {
    operation = [&] {
      ombrix::TagExtractor extractor(ctx.os.files);
      std::int32_t size = 0;
      if (!extractor.MapFile(TextOf(args[1].c_str())) || !extractor.ReadTag(&size, nullptr)) {
        return false;
      }
      std::vector<std::uint8_t> tag(static_cast<std::size_t>(size));
      return extractor.ReadTag(&size, tag.data());
    };
  } else {
    return kUsage;
  }
  bool ok = false;
  const std::int64_t microseconds = Microseconds(operation, &ok);
  return ok && WriteResult(args.back().c_str(), microseconds) ? 0 : kFailed;
}
