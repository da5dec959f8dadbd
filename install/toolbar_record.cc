#include "install/toolbar_record.h"

#include "core/context.h"
#include "core/numbers.h"
#include "core/toolbar_state.h"
#include "links/session_records.h"

namespace ombrix {

namespace {

struct NamedCode {
  const char16_t* name;
  std::uint32_t code;
};

constexpr NamedCode kDialogs[] = {
    {u"OB_LicenseAgreementDlg", 10}, {u"KEZ_ToolbarDlg", 20}, {u"OB_InstallDirDlg", 40},
    {u"OB_AppSettingsDlg", 50},      {u"OB_ProgressDlg", 60}, {u"OB_ExitDialog", 70},
};
constexpr NamedCode kToolbarOutcomes[] = {
    {u"KEZ_Install_homepage", kToolbarOutcomeWithHomepage},
    {u"KEZ_Install_nohomepage", kToolbarOutcomeWithoutHomepage},
    {u"KEZ_only_homepage", kToolbarOutcomeOnlyHomepage},
};
constexpr std::size_t kBlockSize = 4096;
// How much of a log's end is kept to find it again after an installation.
constexpr std::size_t kTailSize = 4096;

const NamedCode* Find(const NamedCode* begin, const NamedCode* end, TextView name) {
  for (const NamedCode* it = begin; it != end; ++it) {
    if (name == it->name) return it;
  }
  return nullptr;
}

// Hands out the log's characters one by one, reading it block by block.
class LogCharacters {
 public:
  explicit LogCharacters(platform::File& log) : log_(log) {}

  bool Next(char16_t* c) {
    if (!started_) Start();
    const std::size_t width = wide_ ? 2 : 1;
    if (at_ + width > filled_ && !Refill(width)) return false;
    *c = wide_ ? static_cast<char16_t>(block_[at_] | (block_[at_ + 1] << 8))
               : static_cast<char16_t>(block_[at_]);
    at_ += width;
    consumed_ += width;
    return true;
  }
  // The bytes handed out so far, a byte-order mark included.
  std::uint64_t Consumed() const { return consumed_; }

 private:
  void Start() {
    started_ = true;
    Refill(1);
    if (filled_ >= 2 && block_[0] == 0xFF && block_[1] == 0xFE) {
      wide_ = true;
      at_ = 2;
      consumed_ = 2;
      return;
    }
    for (std::size_t i = 0; i < filled_ && !wide_; ++i) wide_ = block_[i] == 0;
  }

  // Keeps a partial character and reads more; false at the end or on an error.
  bool Refill(std::size_t width) {
    const std::size_t kept = filled_ - at_;
    for (std::size_t i = 0; i < kept; ++i) block_[i] = block_[at_ + i];
    filled_ = kept;
    at_ = 0;
    while (filled_ < width) {
      std::size_t read = 0;
      if (log_.Read(block_ + filled_, kBlockSize - filled_, &read) != 0 || read == 0) return false;
      filled_ += read;
    }
    return true;
  }

  platform::File& log_;
  std::uint8_t block_[kBlockSize];
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
  std::uint64_t consumed_ = 0;
  bool started_ = false;
  bool wide_ = false;
};

// Reads the whole open log block by block: `block` sees each block's bytes
// and their offset. False on a read error.
bool ForEachBlock(
    platform::File& log,
    const std::function<void(const std::uint8_t*, std::size_t, std::uint64_t)>& block) {
  std::vector<std::uint8_t> buffer(kBlockSize);
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t read = 0;
    if (log.Read(buffer.data(), buffer.size(), &read) != 0) return false;
    if (read == 0) return true;
    block(buffer.data(), read, offset);
    offset += read;
  }
}

// Where this run's part of the log begins: `start`'s size when the log
// still holds `start`'s tail just before it, else 0.
std::uint64_t AppendedFrom(const Context& ctx, const Text& log_path, const LogStart& start) {
  if (start.size == 0) return 0;
  platform::File log(ctx.os.files);
  if (log.OpenForRead(log_path) != 0) return 0;
  const std::uint64_t tail_at = start.size - start.tail.size();
  std::size_t matched = 0;
  bool same = true;
  const bool read =
      ForEachBlock(log, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
        for (std::size_t i = 0; i < size && same; ++i) {
          const std::uint64_t at = offset + i;
          if (at < tail_at || at >= start.size) continue;
          same = bytes[i] == start.tail[at - tail_at];
          ++matched;
        }
      });
  return read && same && matched == start.tail.size() ? start.size : 0;
}

}  // namespace

LogStart NoteLogStart(const Context& ctx, const Text& log_path) {
  platform::File log(ctx.os.files);
  if (log.OpenForRead(log_path) != 0) return {};
  LogStart start;
  const bool read =
      ForEachBlock(log, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
        start.size += size;
        start.tail.insert(start.tail.end(), bytes, bytes + size);
        if (start.tail.size() > 2 * kTailSize) {
          start.tail.erase(start.tail.begin(), start.tail.end() - kTailSize);
        }
      });
  if (!read) return {};
  if (start.tail.size() > kTailSize) {
    start.tail.erase(start.tail.begin(), start.tail.end() - kTailSize);
  }
  return start;
}

void ForEachLogPiece(platform::File& log, const std::function<void(TextView)>& piece,
                     std::uint64_t from) {
  LogCharacters characters(log);
  Text current;
  char16_t c;
  while (characters.Consumed() < from && characters.Next(&c)) {
  }
  while (characters.Next(&c)) {
    current += c;
    if (c == u'\n' || current.size() == kLogPieceLength) {
      piece(current);
      current.clear();
    }
  }
  if (!current.empty()) piece(current);
}

void NoteLogPiece(Context& ctx, TextView piece) {
  const auto colon = piece.find(u": ");
  if (colon == TextView::npos) return;
  const std::size_t start = colon + 2;
  const auto stop = piece.find(u'.', start);
  if (stop == TextView::npos) return;
  const TextView name = piece.substr(start, stop - start);
  if (const NamedCode* dialog = Find(std::begin(kDialogs), std::end(kDialogs), name)) {
    ctx.Toolbar.LastInstallerDialog = dialog->code;
  } else if (const NamedCode* outcome =
                 Find(std::begin(kToolbarOutcomes), std::end(kToolbarOutcomes), name)) {
    ctx.Toolbar.ToolbarOutcome = outcome->code;
  }
}

Text ToolbarRecordText(const Context& ctx) {
  return DecimalText(ctx.Toolbar.LastInstallerDialog) + u"-" +
         SignedDecimalText(ctx.Toolbar.ToolbarMode) + u"-" +
         DecimalText(ctx.Toolbar.ToolbarOutcome);
}

void RecordToolbarResult(Context& ctx, const Text& log_path, const LogStart& start) {
  {
    const std::uint64_t from = AppendedFrom(ctx, log_path, start);
    platform::File log(ctx.os.files);
    if (log.OpenForRead(log_path) == 0) {
      ForEachLogPiece(
          log, [&](TextView piece) { NoteLogPiece(ctx, piece); }, from);
    }
  }
  platform::RegKey session(ctx.os.registry);
  if (session.Open(platform::RegRoot::LocalMachine, SessionDataKey(ctx),
                   platform::reg::kRead | platform::reg::kWrite) != 0) {
    return;
  }
  session.SetString(u"tbar", ToolbarRecordText(ctx));
}

}  // namespace ombrix
