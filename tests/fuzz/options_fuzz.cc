// The option loop on arbitrary argument vectors: zero bytes separate the
// arguments, the other bytes are widened one per character.
#include "core/context.h"
#include "fuzz_support.h"
#include "stub/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  fake::FakePlatform fake;
  fake.console.attach_error = size % 2 == 0 ? 0 : 6;
  Context ctx(fake.platform());
  ctx.Arguments.push_back(u"C:\\OmbrixSetup.exe");
  Text current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      ctx.Arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char16_t>(data[i] >= 0x80 ? 0xFF00 | data[i] : data[i]);
    }
  }
  ctx.Arguments.push_back(current);
  fuzz::RunToEnd([&] {
    ReadWebInstallerMode(ctx);
    ParseOptions(ctx);
  });
  return 0;
}
