// The machine-identifier library the stub carries. It derives an identifier
// from facts the system already keeps about the machine (the installation's
// MachineGuid, the system volume's serial number, the computer name), hashes
// them so none of them leaves the machine readable, and records the
// identifier and how often it was asked for in the database file it is given.
#include <windows.h>

#include <string>

#include "sha256.h"

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);

struct LibraryState {
  bool initialized = false;
  std::wstring database_path;
  std::string product_word;
  std::string product_version;
  std::wstring machine_id;
  unsigned long calls = 0;
};
LibraryState g_state;

// Upper-case hex of a 32-bit number, eight digits (as "vol" shows a serial).
std::string HexText(DWORD value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return text;
}

std::string Utf8(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

// MachineGuid lives in the 64-bit view on 64-bit Windows; Windows 2000 knows
// no view flags, so the plain open is the fallback.
std::string MachineGuid() {
  HKEY key = nullptr;
  const wchar_t kPath[] = L"SOFTWARE\\Microsoft\\Cryptography";
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
          ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::string();
  }
  wchar_t value[64] = {};
  DWORD type = 0;
  DWORD size = sizeof(value) - sizeof(wchar_t);
  const LONG result =
      RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return std::string();
  return Utf8(value);
}

std::string SystemVolumeSerial() {
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length < 3 || length > MAX_PATH || windows[1] != L':') return std::string();
  const wchar_t root[] = {windows[0], L':', L'\\', L'\0'};
  DWORD serial = 0;
  if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return std::string();
  }
  return HexText(serial);
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return std::string();
  return Utf8(name);
}

// The hex text of the first 16 bytes of SHA-256 over
// "kezreplib/1\n" MachineGuid "\n" serial "\n" computer name; empty when the
// system gave none of the three.
std::wstring ComputeMachineId() {
  const std::string guid = MachineGuid();
  const std::string serial = SystemVolumeSerial();
  const std::string computer = ComputerName();
  if (guid.empty() && serial.empty() && computer.empty()) return std::wstring();
  const std::string input = "kezreplib/1\n" + guid + "\n" + serial + "\n" + computer;
  const auto digest = kezreplib::Sha256(input.data(), input.size());
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring id;
  for (std::size_t i = 0; i < 16; ++i) {
    id += kHex[digest[i] >> 4];
    id += kHex[digest[i] & 0xF];
  }
  return id;
}

// The call count a database file already holds ("calls=N" line); 0 for a new,
// empty file.
bool ReadCallCount(const std::wstring& path, unsigned long* calls) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[512] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, buffer, sizeof(buffer) - 1, &read, nullptr);
  CloseHandle(file);
  if (!ok) return false;
  *calls = 0;
  const std::string content(buffer, read);
  const std::size_t at = content.find("calls=");
  if (at == std::string::npos) return true;
  for (std::size_t i = at + 6; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i) {
    *calls = *calls * 10 + static_cast<unsigned long>(content[i] - '0');
  }
  return true;
}

bool WriteDatabase(const LibraryState& state) {
  if (state.database_path.empty()) return true;
  HANDLE file = CreateFileW(state.database_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string content = "[kezreplib]\r\nmachine-id=";
  for (wchar_t c : state.machine_id) content += static_cast<char>(c);
  content += "\r\nproduct=" + state.product_word + "\r\nversion=" + state.product_version +
             "\r\ncalls=" + std::to_string(state.calls) + "\r\n";
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == content.size();
}

}  // namespace

extern "C" {

// Prepares the library for one use: computes the identifier and opens the
// database (an empty path means no database). The five reserved arguments
// must be null.
HRESULT __stdcall KezRLInitialization(const wchar_t* database_path, const wchar_t* product_word,
                                      const wchar_t* product_version, void* reserved1,
                                      void* reserved2, void* reserved3, void* reserved4,
                                      void* reserved5) {
  if (reserved1 || reserved2 || reserved3 || reserved4 || reserved5) return E_INVALIDARG;
  LibraryState state;
  state.database_path = database_path != nullptr ? database_path : L"";
  state.product_word = Utf8(product_word);
  state.product_version = Utf8(product_version);
  state.machine_id = ComputeMachineId();
  if (state.machine_id.empty()) return kFail;
  if (!state.database_path.empty() &&
      (!ReadCallCount(state.database_path, &state.calls) || !WriteDatabase(state))) {
    return kFail;
  }
  state.initialized = true;
  g_state = std::move(state);
  return kOk;
}

// Hands out the identifier; the text stays valid until KezRLDestroy.
HRESULT __stdcall KezRLGetMachineId(const wchar_t** machine_id) {
  if (machine_id == nullptr) return kPointer;
  *machine_id = nullptr;
  if (!g_state.initialized) return kUnexpected;
  ++g_state.calls;
  if (!WriteDatabase(g_state)) return kFail;
  *machine_id = g_state.machine_id.c_str();
  return kOk;
}

HRESULT __stdcall KezRLDestroy() {
  g_state = LibraryState();
  return kOk;
}

}  // extern "C"
