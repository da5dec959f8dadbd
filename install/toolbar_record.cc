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
    return true;
  }

 private:
  void Start() {
    started_ = true;
    Refill(1);
    if (filled_ >= 2 && block_[0] == 0xFF && block_[1] == 0xFE) {
      wide_ = true;
      at_ = 2;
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
  bool started_ = false;
  bool wide_ = false;
};

}  // namespace

void ForEachLogPiece(platform::File& log, const std::function<void(TextView)>& piece) {
  LogCharacters characters(log);
  Text current;
  char16_t c;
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

void RecordToolbarResult(Context& ctx, const Text& log_path) {
  {
    platform::File log(ctx.os.files);
    if (log.OpenForRead(log_path) == 0) {
      ForEachLogPiece(log, [&](TextView piece) { NoteLogPiece(ctx, piece); });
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
