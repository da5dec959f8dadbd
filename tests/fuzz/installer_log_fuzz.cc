// The installer's log, made from the fuzz input as lines: some name a package
// dialog or a toolbar outcome in the installer's own form, the others are
// filler that names nothing (no "."). The reader must hand the log's text
// back whole, in pieces of bounded length, and the record made from the
// pieces must name the last dialog and the last outcome fed.
//
// Input: a byte of form bits (bit 0 UTF-16, bit 1 a byte-order mark, bit 2 a
// stray odd byte at the end), four bytes of toolbar mode, then lines split at
// "\n". A line whose first byte is below 9 names entry `byte` of kNames and
// keeps the rest as a tail; any other line is filler.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/context.h"
#include "install/toolbar_record.h"
#include "platform/fake/fake_platform.h"

namespace {

using ombrix::Text;

struct Named {
  const char16_t* name;
  bool dialog;  // a package dialog, else a toolbar outcome
  std::uint32_t code;
};

constexpr Named kNames[] = {
    {u"OB_LicenseAgreementDlg", true, 10}, {u"KEZ_ToolbarDlg", true, 20},
    {u"OB_InstallDirDlg", true, 40},       {u"OB_AppSettingsDlg", true, 50},
    {u"OB_ProgressDlg", true, 60},         {u"OB_ExitDialog", true, 70},
    {u"KEZ_Install_homepage", false, 3},   {u"KEZ_Install_nohomepage", false, 2},
    {u"KEZ_only_homepage", false, 1},
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

struct FedLog {
  Text text;  // the characters of the log
  std::uint32_t last_dialog = 0;
  std::uint32_t last_outcome = 0;
};

// Fuzz bytes as log characters that name nothing: no "." (so no name can end)
// and, in an 8-bit log, no zero byte (which would make it read as UTF-16).
void AppendFiller(Text* text, const std::uint8_t* bytes, std::size_t size, bool wide) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i] == '.' ? ',' : !wide && bytes[i] == 0 ? ' ' : bytes[i];
    *text += static_cast<char16_t>(b);
  }
}

FedLog LogOfLines(const std::uint8_t* data, std::size_t size, bool wide) {
  FedLog log;
  const std::uint8_t* end = data + size;
  for (const std::uint8_t* line = data; line <= end;) {
    const auto* newline = static_cast<const std::uint8_t*>(std::memchr(line, '\n', end - line));
    const std::uint8_t* line_end = newline != nullptr ? newline : end;
    if (line < line_end && line[0] < kNameCount) {
      const Named& named = kNames[line[0]];
      log.text += u"Action 12:00:00: " + Text(named.name) + u".";
      (named.dialog ? log.last_dialog : log.last_outcome) = named.code;
      AppendFiller(&log.text, line + 1, line_end - line - 1, wide);
    } else {
      AppendFiller(&log.text, line, line_end - line, wide);
    }
    if (newline == nullptr) break;
    log.text += u'\n';
    line = newline + 1;
  }
  // A leading FF FE is a byte-order mark; an 8-bit log here must not start so.
  if (!wide && log.text.size() >= 2 && log.text[0] == 0xFF && log.text[1] == 0xFE) {
    log.text[0] = u'?';
  }
  return log;
}

ombrix::Bytes Encoded(const Text& text, bool wide, bool mark, bool odd_byte) {
  ombrix::Bytes bytes;
  if (wide && mark) bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    if (wide) bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  // Without a mark it takes a character's zero byte to tell UTF-16.
  if (wide && odd_byte && (mark || !text.empty())) bytes.push_back('x');
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  if (size < 5) return 0;
  const bool wide = data[0] & 1;
  std::int32_t mode;
  std::memcpy(&mode, data + 1, sizeof mode);
  const FedLog fed = LogOfLines(data + 5, size - 5, wide);

  // One fake platform for all inputs, only the log changing: building it per
  // input would cost more than reading the log.
  static fake::FakePlatform fake;
  const Text path = u"C:\\Temp\\OBM1.log";
  fake.files.AddFile(path, Encoded(fed.text, wide, data[0] & 2, data[0] & 4));
  fake.seam.LimitCalls(fake::SeamMonitor::kDefaultCallLimit);  // per input, not per platform
  Context ctx(fake.platform());
  ctx.Toolbar.ToolbarMode = mode;
  {
    platform::File log(fake.files);
    if (log.OpenForRead(path) != 0) __builtin_trap();
    // The pieces are the log's text, whole and in order, each ending at a
    // line end or at the longest piece, the last one excepted.
    Text joined;
    bool ended = true;  // the previous piece ended where a piece may end
    ForEachLogPiece(log, [&](TextView piece) {
      if (!ended || piece.empty() || piece.size() > kLogPieceLength) __builtin_trap();
      ended = piece.back() == u'\n' || piece.size() == kLogPieceLength;
      joined += piece;
      NoteLogPiece(ctx, piece);
    });
    if (joined != fed.text) __builtin_trap();
  }
  if (fake.files.OpenFileCount() != 0) __builtin_trap();
  // The record: the last dialog and the last outcome fed, the mode as set.
  const Text expected = TextFromAscii(std::to_string(fed.last_dialog) + "-" + std::to_string(mode) +
                                      "-" + std::to_string(fed.last_outcome));
  if (ToolbarRecordText(ctx) != expected) __builtin_trap();
  return 0;
}
