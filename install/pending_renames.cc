#include "install/pending_renames.h"

#include <algorithm>

#include "core/context.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {

constexpr char16_t kSessionManagerKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char16_t kPendingValue[] = u"PendingFileRenameOperations";

char16_t FoldedChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The FileName column of every File row, as long names, in row order.
std::vector<Text> PackageFileNames(const Context& ctx, const Text& package_path) {
  std::vector<Text> names;
  platform::Installer& msi = ctx.os.installer;
  platform::MsiObject database(msi);
  if (msi.OpenDatabaseReadOnly(package_path, database.Receive()) != 0) return names;
  platform::MsiObject view(msi);
  if (msi.DatabaseOpenView(database.get(), u"SELECT FileName FROM File", view.Receive()) != 0 ||
      msi.ViewExecute(view.get()) != 0) {
    return names;
  }
  platform::MsiObject record(msi);
  while (msi.ViewFetch(view.get(), record.Receive()) == 0) {
    std::uint32_t length = 0;
    char16_t none = 0;
    if (msi.RecordGetString(record.get(), 1, &none, &length) != platform::error::kMoreData)
      continue;
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 1, u'\0');
    std::uint32_t size = length + 1;
    if (msi.RecordGetString(record.get(), 1, buffer.data(), &size) != 0) continue;
    names.push_back(LongFileName(TextView(buffer.data(), std::min<std::size_t>(size, length))));
  }
  return names;
}

std::vector<Text> PendingEntries(const Context& ctx) {
  platform::RegKey key(ctx.os.registry);
  if (key.Open(platform::RegRoot::LocalMachine, kSessionManagerKey, platform::reg::kRead) != 0) {
    return {};
  }
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (key.Query(kPendingValue, &type, nullptr, &size) != 0 || type != platform::reg::kMultiSz ||
      size <= 1) {
    return {};
  }
  std::vector<std::uint8_t> data(size);
  std::uint32_t read = size;
  if (key.Query(kPendingValue, &type, data.data(), &read) != 0 || type != platform::reg::kMultiSz) {
    return {};
  }
  return SplitPendingEntries(data.data(), std::min(read, size));
}

}  // namespace

Text LongFileName(TextView file_name) {
  const auto bar = file_name.find(u'|');
  return Text(bar == TextView::npos ? file_name : file_name.substr(bar + 1));
}

std::vector<Text> SplitPendingEntries(const std::uint8_t* data, std::size_t size) {
  std::vector<Text> entries;
  Text current;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c != 0) {
      current += c;
    } else if (!current.empty()) {
      entries.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) entries.push_back(std::move(current));
  return entries;
}

bool PendingEntryConcernsFile(TextView entry, TextView file_name) {
  const auto slash = entry.rfind(u'\\');
  const TextView name = slash == TextView::npos ? entry : entry.substr(slash + 1);
  if (name.empty() || name.size() != file_name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldedChar(name[i]) != FoldedChar(file_name[i])) return false;
  }
  return true;
}

bool PackageFilePendingRename(const Context& ctx, const Text& package_path) {
  // Relative log paths given on the command line name files in the Windows
  // directory from here on.
  const Text windows = ctx.os.files.WindowsDirectory();
  if (!windows.empty()) ctx.os.files.SetCurrentDirectory(windows);

  const std::vector<Text> names = PackageFileNames(ctx, package_path);
  for (const Text& entry : PendingEntries(ctx)) {
    for (const Text& name : names) {
      if (PendingEntryConcernsFile(entry, name)) return true;
    }
  }
  return false;
}

}  // namespace ombrix
