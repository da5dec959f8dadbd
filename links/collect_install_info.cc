#include "links/collect_install_info.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/context.h"
#include "core/guid_text.h"
#include "core/numbers.h"
#include "core/text_edits.h"
#include "links/encodings.h"
#include "links/machine_id_library.h"
#include "links/product_file.h"
#include "links/system_facts.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace ombrix {

namespace {

using platform::RegKey;
using platform::RegRoot;
namespace reg = platform::reg;

constexpr char16_t kKelvaneKey[] = u"Software\\Ombrix\\Kelvane\\";
constexpr char16_t kSetupKey[] = u"Software\\Ombrix\\Setup\\";
constexpr char16_t kSessionDataKey[] = u"Software\\Ombrix\\Kelvane\\SIDData\\";
constexpr std::uint32_t kReadSet = reg::kRead | reg::kSetValue;
constexpr std::uint32_t kReadSetCreate = reg::kRead | reg::kSetValue | reg::kCreateSubKey;
using platform::file::kMaxPath;
// The fixed buffer the identifier texts are read into, and the copy they are
// parsed from (64 characters and a null).
constexpr std::uint32_t kIdentifierBufferBytes = 128;
constexpr std::size_t kIdentifierTextChars = 64;

// What the collection works with besides the record.
struct Collection {
  Context& ctx;
  InstallInfo& info;
  // "Software\Ombrix\Kelvane\" plus the major version and ".0" once known.
  Text product_version_key = kKelvaneKey;
};

TextView BeforeFirstDot(TextView text) { return text.substr(0, text.find(u'.')); }

Text LowerEscaped(Text text) {
  Lowercase(text);
  return EscapeValue(text);
}

bool ValueExists(const RegKey& key, const Text& name) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  return key.Query(name, &type, nullptr, &size) == 0;
}

// A REG_SZ read into the fixed identifier buffer: the text up to the
// returned length (and its first null), at most 64 characters.
bool ReadIdentifierText(const RegKey& key, const Text& name, Text* text) {
  std::uint8_t buffer[kIdentifierBufferBytes] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(buffer);
  if (key.Query(name, &type, buffer, &size) != 0 || type != reg::kSz || size == 0) return false;
  *text = platform::RegistryText(buffer,
                                 std::min<std::size_t>(std::min(size, kIdentifierBufferBytes),
                                                       kIdentifierTextChars * sizeof(char16_t)));
  return true;
}

bool ReadIdentifier(const RegKey& key, const Text& name, Text* text, platform::Guid* guid) {
  return ReadIdentifierText(key, name, text) && ParseGuid(*text, guid);
}

// The identifier's bytes in the order of its braced text.
Bytes GuidBytes(const platform::Guid& guid) {
  Bytes bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(guid.data1 >> shift & 0xFF);
  for (std::uint16_t half : {guid.data2, guid.data3}) {
    bytes.push_back(half >> 8);
    bytes.push_back(half & 0xFF);
  }
  bytes.insert(bytes.end(), std::begin(guid.data4), std::end(guid.data4));
  return bytes;
}

void CollectWindowsVersion(Collection& c) {
  platform::OsVersion version;
  if (!c.ctx.os.system.GetVersionEx(&version)) return;
  c.info.Value(LinkParam::OsVer) =
      EscapeValue(DecimalText(version.major) + u"." + DecimalText(version.minor) + u"." +
                  DecimalText(version.build));
  c.info.Value(LinkParam::OsSp) = EscapeValue(DecimalText(version.service_pack_major) + u"." +
                                              DecimalText(version.service_pack_minor));
  if (version.major > 5) {
    const auto product = c.ctx.os.system.GetProductInfo(
        version.major, version.minor, version.service_pack_major, version.service_pack_minor);
    if (product) c.info.Value(LinkParam::OsId) = EscapeValue(DecimalText(*product));
  } else {
    c.info.Value(LinkParam::OsId) = EscapeValue(DecimalText(LegacyEditionNumber(c.ctx, version)));
  }
  c.info.Value(LinkParam::OsSuite) = EscapeValue(DecimalText(version.suite_mask));
}

void CollectLocales(Collection& c) {
  if (const auto tag = LocaleTag(c.ctx, c.ctx.os.system.GetSystemDefaultLCID())) {
    c.info.Value(LinkParam::OsSysLang) = EscapeValue(*tag);
  }
  if (const auto tag = LocaleTag(c.ctx, c.ctx.os.system.GetUserDefaultLCID())) {
    c.info.Value(LinkParam::OsULang) = EscapeValue(*tag);
  }
  c.info.Value(LinkParam::OsUCountry) = EscapeValue(UserCountryCode(c.ctx));
}

void CollectProductVersion(Collection& c) {
  InstallInfo& info = c.info;
  if (info.ProductVersion.empty()) {
    if (const auto version = c.ctx.os.system.ModuleFileVersion()) {
      info.ProductVersion = FileVersionText(version->first, version->second);
      info.Value(LinkParam::ObVersion) = EscapeValue(info.ProductVersion);
      c.product_version_key += DecimalText(version->first >> 16) + u".0";
      return;
    }
    Text value;
    if (c.ctx.os.installer.GetProductInfo(settings::kProductCode, u"Version", kMaxPath, &value) !=
        0) {
      value.clear();
      if (c.ctx.os.installer.GetProductInfo(settings::kFallbackProductCode2, u"Version", kMaxPath,
                                            &value) != 0) {
        value.clear();
      }
    }
    info.ProductVersion = value;
    if (info.ProductVersion.empty()) return;
  } else {
    info.Value(LinkParam::ObVersion) = EscapeValue(info.ProductVersion);
  }
  c.product_version_key += Text(BeforeFirstDot(info.ProductVersion)) + u".0";
}

void CollectUiLanguage(Collection& c) {
  InstallInfo& info = c.info;
  if (info.UiLanguage.empty()) {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      RegKey key(c.ctx.os.registry);
      Text language;
      if (key.Open(root, c.product_version_key, reg::kRead) == 0 &&
          key.ReadString(u"UILanguage", &language)) {
        info.UiLanguage = language;
        break;
      }
    }
    if (info.UiLanguage.empty()) return;
  }
  info.Value(LinkParam::ObLang) = EscapeValue(info.UiLanguage);
}

// The installation identifier, migrated from the 2011 or 2010 generation's
// subkey when the Setup key has none of its own.
void CollectInstallationId(Collection& c) {
  RegKey setup(c.ctx.os.registry);
  if (setup.Open(RegRoot::LocalMachine, kSetupKey, kReadSet) != 0) return;
  Text text;
  platform::Guid guid;
  bool found = ReadIdentifier(setup, u"", &text, &guid);
  if (!found) {
    bool migrated = false;
    {
      RegKey generation(c.ctx.os.registry);
      Text value_name;
      if ((generation.OpenSub(setup, u"OBK2011", reg::kRead) == 0 ||
           generation.OpenSub(setup, u"OBK2010", reg::kRead) == 0) &&
          generation.ReadString(u"", &value_name)) {
        migrated = ReadIdentifier(generation, value_name, &text, &guid);
      }
    }
    if (migrated && setup.SetString(u"", text) == 0) {
      setup.DeleteSubKey(u"OBK2011");
      setup.DeleteSubKey(u"OBK2010");
    }
    found = migrated;
  }
  if (found) c.info.Value(LinkParam::ObIgHash) = EncodeBase64(GuidBytes(guid));
}

void CollectProductWord(Collection& c) {
  InstallInfo& info = c.info;
  if (!info.ProductWord.empty()) {
    Lowercase(info.ProductWord);
    info.Value(LinkParam::ObProduct) = EscapeValue(info.ProductWord);
    return;
  }
  const ProductFileValues values = ReadProductFile(c.ctx);
  if (!values.AppId.empty()) info.Value(LinkParam::ObProduct) = LowerEscaped(values.AppId);
  if (!values.AppMode.empty()) info.Value(LinkParam::ObAppId) = EscapeValue(values.AppMode);
}

// A session identifier of the running product generation, else one left in
// the unversioned key by an older stub, which moves to the versioned key.
void CollectSessionId(Collection& c) {
  InstallInfo& info = c.info;
  if (!info.SessionId.empty()) return;
  {
    RegKey versioned(c.ctx.os.registry);
    if (versioned.Open(RegRoot::LocalMachine, c.product_version_key, reg::kRead) == 0) {
      Text sid;
      const Text name = ValueExists(versioned, u"CurSID") ? u"CurSID" : u"AID";
      if (versioned.ReadString(name, &sid)) info.SessionId = sid;
    }
  }
  // Without a major version both keys are one: there is nothing to move, and
  // deleting would take away the current session's own mark.
  if (!info.SessionId.empty() || c.product_version_key == kKelvaneKey) return;
  RegKey unversioned(c.ctx.os.registry);
  if (unversioned.Open(RegRoot::LocalMachine, kKelvaneKey, kReadSetCreate) != 0) return;
  Text sid;
  if (unversioned.ReadString(u"CurSID", &sid)) {
    info.SessionId = sid;
    RegKey versioned(c.ctx.os.registry);
    if (versioned.Create(RegRoot::LocalMachine, c.product_version_key, kReadSetCreate) == 0) {
      versioned.SetString(u"CurSID", info.SessionId);
    }
  }
  unversioned.DeleteValue(u"CurSID");
}

void CollectSessionValues(Collection& c) {
  RegKey session(c.ctx.os.registry);
  if (session.Open(RegRoot::LocalMachine, kSessionDataKey + c.info.SessionId, reg::kRead) != 0) {
    return;
  }
  Text value;
  if (session.ReadString(u"Download", &value)) c.info.Value(LinkParam::ObDod) = EscapeValue(value);
  if (session.ReadString(u"Install", &value)) c.info.Value(LinkParam::ObInd) = EscapeValue(value);
  if (session.ReadString(u"tbar", &value)) {
    c.info.Value(LinkParam::ObTbar) = EncodeBase64(ToUtf8(value));
  }
}

void CollectSessionText(Collection& c) {
  const InstallInfo& info = c.info;
  Text raw = u"1_obk";
  raw +=
      SignedDecimalText(std::int64_t{2000} + LeadingInteger(BeforeFirstDot(info.ProductVersion)));
  raw += info.VariantFlag ? u"b_" : u"x_";
  raw += !info.UiLanguage.empty() && info.UiLanguage != u"silent" ? info.UiLanguage + u"_"
                                                                  : Text(u"xx-xx_");
  raw += info.SessionId;
  {
    RegKey session(c.ctx.os.registry);
    if (session.Open(RegRoot::LocalMachine, kSessionDataKey + info.SessionId, reg::kAllAccess) ==
        0) {
      session.SetString(u"x-sid", raw);
    }
  }
  c.info.Value(LinkParam::XSid) = LowerEscaped(raw);
}

// The x-sid texts of every session on the machine; sessions of the 2011
// generation, which kept none, by their key name.
void CollectAllSessionTexts(Collection& c) {
  RegKey sessions(c.ctx.os.registry);
  if (sessions.Open(RegRoot::LocalMachine, kSessionDataKey, reg::kRead) != 0) return;
  Text joined;
  Text name;
  for (std::uint32_t index = 0;
       c.ctx.os.registry.EnumKey(sessions.get(), index, kMaxPath, &name) == 0; ++index) {
    RegKey session(c.ctx.os.registry);
    if (session.Open(RegRoot::LocalMachine, kSessionDataKey + name, reg::kAllAccess) != 0) {
      continue;
    }
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const std::uint32_t status = session.Query(u"x-sid", &type, nullptr, &size);
    Text text;
    if (status == 0 && session.ReadString(u"x-sid", &text)) {
      joined += text + u"|";
    } else if (status == platform::error::kFileNotFound && name.find(u"obk2011aid") != Text::npos) {
      joined += name + u"|";
    }
  }
  if (joined.empty()) return;
  joined.pop_back();
  c.info.Value(LinkParam::ObSids) = LowerEscaped(joined);
}

void CollectMachineId(Collection& c, MachineIdLibrary& library) {
  const Text id = library.GetMachineId();
  if (id.empty()) return;
  Text& mid = c.info.Value(LinkParam::ObMid);
  mid = EncodeBase64(ToUtf8(id));
  RegKey versioned(c.ctx.os.registry);
  if (versioned.Open(RegRoot::LocalMachine, c.product_version_key, kReadSet) == 0) {
    versioned.SetString(u"MID", mid);
  }
}

// A stored "MID" goes into the link unencoded, so only the encoding's own
// alphabet may pass: anything else could add parameters or, through the
// file manager's quoted argument, arguments.
bool IsEncodedText(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ||
           ch == u'-' || ch == u'_' || ch == u'~';
  });
}

void CollectStoredValues(Collection& c) {
  RegKey versioned(c.ctx.os.registry);
  if (versioned.Open(RegRoot::LocalMachine, c.product_version_key, reg::kRead) != 0) return;
  std::uint8_t dword[4] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof(dword);
  // Shorter values count from their low bytes; longer ones are not a number.
  if (versioned.Query(u"CurRIT", &type, dword, &size) == 0 && type == reg::kDword && size != 0) {
    const auto value = static_cast<std::int32_t>(dword[0] | (dword[1] << 8) | (dword[2] << 16) |
                                                 (std::uint32_t{dword[3]} << 24));
    c.info.Value(LinkParam::ObTab) = EscapeValue(u"ovr2_" + SignedDecimalText(value));
  }
  Text& mid = c.info.Value(LinkParam::ObMid);
  Text stored;
  if (mid.empty() && versioned.ReadString(u"MID", &stored) && IsEncodedText(stored)) {
    mid = stored;
  }
}

}  // namespace

void CollectInstallInfo(Context& ctx, InstallInfo& info) {
  Collection c{ctx, info};
  info.QueryBuilt = false;
  CollectWindowsVersion(c);
  info.Value(LinkParam::OsX64) = EscapeValue(
      ctx.os.system.NativeProcessorArchitecture() == platform::sys::kArchitectureAmd64 ? u"1"
                                                                                       : u"0");
  CollectLocales(c);
  CollectProductVersion(c);
  CollectUiLanguage(c);
  CollectInstallationId(c);
  CollectProductWord(c);
  CollectSessionId(c);
  CollectSessionValues(c);
  CollectSessionText(c);
  CollectAllSessionTexts(c);
  MachineIdLibrary library(ctx, info.Value(LinkParam::ObProduct), info.ProductVersion,
                           info.MachineIdLibraryPath);
  CollectMachineId(c, library);
  CollectStoredValues(c);
}

}  // namespace ombrix
