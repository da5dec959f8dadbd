// The installer's log as it may be found: any bytes, read as 8-bit or UTF-16
// text, in pieces that each go to the dialog and toolbar notes.
#include "core/context.h"
#include "fuzz_support.h"
#include "install/toolbar_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  fake::FakePlatform fake;
  Context ctx(fake.platform());
  const Text path = u"C:\\Temp\\OBM1.log";
  fake.files.AddFile(path, Bytes(data, data + size));
  platform::File log(fake.files);
  if (log.OpenForRead(path) != 0) __builtin_trap();
  ForEachLogPiece(log, [&](TextView piece) {
    if (piece.size() > kLogPieceLength) __builtin_trap();
    NoteLogPiece(ctx, piece);
  });
  ToolbarRecordText(ctx);
  return 0;
}
