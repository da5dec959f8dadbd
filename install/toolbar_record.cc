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
// The stretch of a log one digest stands for, and the digest's start
// (32-bit FNV-1a): enough to tell a stretch rewritten from one kept.
constexpr std::size_t kChunkSize = 256;
constexpr std::uint32_t kDigestBasis = 2166136261u;
constexpr std::uint32_t kDigestPrime = 16777619u;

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

// The log's size and the digests of the chunks of its first `limit`
// bytes, read block by block. False on a read error.
bool ChunkDigests(platform::File& log, std::uint64_t limit, std::vector<std::uint32_t>* digests,
                  std::uint64_t* size) {
  *size = 0;
  digests->clear();
  return ForEachBlock(log, [&](const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) {
    for (std::size_t i = 0; i < count && offset + i < limit; ++i) {
      if ((offset + i) % kChunkSize == 0) digests->push_back(kDigestBasis);
      digests->back() = (digests->back() ^ bytes[i]) * kDigestPrime;
    }
    *size = offset + count;
  });
}

// The stretches of the log this run's installation wrote.
struct LogPart {
  std::uint64_t from;
  std::uint64_t to;
};

// What this run wrote: all that follows `start` when every chunk it had is
// unchanged (appended to); else, the log having been rewritten in place or
// cut meanwhile, the chunks that changed and what follows `start`'s end.
std::vector<LogPart> ThisRunsParts(const Context& ctx, const Text& log_path,
                                   const LogStart& start) {
  constexpr std::uint64_t kToEnd = ~std::uint64_t{0};
  if (start.size == 0) return {{0, kToEnd}};
  platform::File log(ctx.os.files);
  std::vector<std::uint32_t> now;
  std::uint64_t size = 0;
  if (log.OpenForRead(log_path) != 0 || !ChunkDigests(log, start.size, &now, &size))
    return {{0, kToEnd}};
  std::size_t first = start.chunks.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < start.chunks.size(); ++i) {
    if (i < now.size() && now[i] == start.chunks[i]) continue;
    if (first == start.chunks.size()) first = i;
    last = i;
  }
  if (first == start.chunks.size()) return {{start.size, kToEnd}};
  // Widened first: a 32-bit size_t would wrap past a 4 GiB log.
  const std::uint64_t changed_from = std::uint64_t{first} * kChunkSize;
  const std::uint64_t changed_to = (std::uint64_t{last} + 1) * kChunkSize;
  if (changed_to >= start.size) return {{changed_from, kToEnd}};
  return {{changed_from, changed_to}, {start.size, kToEnd}};
}

}  // namespace

LogStart NoteLogStart(const Context& ctx, const Text& log_path) {
  constexpr std::uint64_t kWhole = ~std::uint64_t{0};
  platform::File log(ctx.os.files);
  LogStart start;
  if (log.OpenForRead(log_path) != 0 || !ChunkDigests(log, kWhole, &start.chunks, &start.size))
    return {};
  return start;
}

void ForEachLogPiece(platform::File& log, const std::function<void(TextView)>& piece,
                     std::uint64_t from, std::uint64_t to) {
  LogCharacters characters(log);
  Text current;
  char16_t c;
  while (characters.Consumed() < from && characters.Next(&c)) {
  }
  while (characters.Consumed() < to && characters.Next(&c)) {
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
    for (const LogPart& part : ThisRunsParts(ctx, log_path, start)) {
      platform::File log(ctx.os.files);
      if (log.OpenForRead(log_path) != 0) break;
      ForEachLogPiece(
          log, [&](TextView piece) { NoteLogPiece(ctx, piece); }, part.from, part.to);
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
