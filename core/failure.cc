#include "core/failure.h"

#include "core/context.h"
#include "core/exit_codes.h"
#include "core/numbers.h"

namespace ombrix {

std::int32_t FoldWin32Error(std::int32_t error) {
  if (error <= 0) return error;
  return static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

void ReportFatal(const Context& ctx, std::int32_t code, TextView context) {
  const std::uint32_t exit = exit_code::Fatal(code);
  Text text(context);
  if (code != 0) text += SystemMessageText(ctx.os.system, exit);
  ctx.os.ui.MessageBox(0, text, Text(), platform::mb::kIconError | platform::mb::kOk);
  ctx.os.process.Exit(exit);
}

Text SystemMessageText(platform::System& system, std::uint32_t number) {
  if (auto message = system.SystemMessage(number)) return *message;
  return DecimalText(number);
}

}  // namespace ombrix
