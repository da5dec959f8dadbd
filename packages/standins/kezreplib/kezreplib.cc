// The machine-identifier library the stub carries. It derives an identifier
// from facts the system already keeps about the machine (the installation's
// MachineGuid, the system volume's serial number, the computer name), hashes
// them so none of them leaves the machine readable, and records the
// identifier and how often it was asked for in the database file it is given.
#include <windows.h>

#include "sha256.h"

// Plain C-style code with fixed buffers: the library links no C++ runtime, so
// the stub carries a few kilobytes instead of the standard library.
namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kPointer = static_cast<HRESULT>(0x80004003);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFF);

// Longer than any path CreateFileW opens without the "\\?\" prefix.
constexpr int kPathChars = 1024;
// UTF-8 bytes of a product word or version, with its terminator.
constexpr int kWordBytes = 256;
constexpr int kIdChars = 32;

struct LibraryState {
  bool initialized;
  wchar_t database_path[kPathChars];
  char product_word[kWordBytes];
  char product_version[kWordBytes];
  wchar_t machine_id[kIdChars + 1];
  unsigned long calls;
};
LibraryState g_state;

// Bytes appended to a fixed buffer; `fits` turns false once one did not fit.
template <unsigned Capacity>
struct Text {
  char data[Capacity];
  unsigned size = 0;
  bool fits = true;

  void Append(const char* text) {
    for (; *text != '\0'; ++text) {
      if (size == Capacity) {
        fits = false;
        return;
      }
      data[size++] = *text;
    }
  }
};

// The text in UTF-8 into out (kWordBytes with its terminator); "" for null.
// False when it does not fit.
bool Utf8(const wchar_t* text, char (&out)[kWordBytes]) {
  out[0] = '\0';
  if (text == nullptr || *text == L'\0') return true;
  return WideCharToMultiByte(CP_UTF8, 0, text, -1, out, kWordBytes, nullptr, nullptr) > 0;
}

// Upper-case hex of a 32-bit number, eight digits (as "vol" shows a serial).
void HexText(DWORD value, char (&out)[9]) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; --i, value >>= 4) out[i] = kHex[value & 0xF];
  out[8] = '\0';
}

void DecimalText(unsigned long value, char (&out)[11]) {
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  out[count] = '\0';
}

// MachineGuid lives in the 64-bit view on 64-bit Windows; Windows 2000 knows
// no view flags, so the plain open is the fallback. "" when absent.
void MachineGuid(char (&out)[kWordBytes]) {
  out[0] = '\0';
  HKEY key = nullptr;
  const wchar_t kPath[] = L"SOFTWARE\\Microsoft\\Cryptography";
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
          ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  wchar_t value[64] = {};
  DWORD type = 0;
  DWORD size = sizeof(value) - sizeof(wchar_t);
  const LONG result =
      RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (result == ERROR_SUCCESS && type == REG_SZ && !Utf8(value, out)) out[0] = '\0';
}

void SystemVolumeSerial(char (&out)[9]) {
  out[0] = '\0';
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length < 3 || length > MAX_PATH || windows[1] != L':') return;
  const wchar_t root[] = {windows[0], L':', L'\\', L'\0'};
  DWORD serial = 0;
  if (GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    HexText(serial, out);
  }
}

void ComputerName(char (&out)[kWordBytes]) {
  out[0] = '\0';
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (GetComputerNameW(name, &size) && !Utf8(name, out)) out[0] = '\0';
}

// The hex text of the first 16 bytes of SHA-256 over
// "kezreplib/1\n" MachineGuid "\n" serial "\n" computer name; false when the
// system gave none of the three.
bool ComputeMachineId(wchar_t (&id)[kIdChars + 1]) {
  char guid[kWordBytes];
  char serial[9];
  char computer[kWordBytes];
  MachineGuid(guid);
  SystemVolumeSerial(serial);
  ComputerName(computer);
  if (guid[0] == '\0' && serial[0] == '\0' && computer[0] == '\0') return false;
  const char* const parts[] = {"kezreplib/1\n", guid, "\n", serial, "\n", computer};
  Text<16 + 2 * kWordBytes + 9> input;
  for (const char* part : parts) input.Append(part);
  const auto digest = kezreplib::Sha256(input.data, input.size);
  static const wchar_t kHex[] = L"0123456789abcdef";
  for (int i = 0; i < kIdChars / 2; ++i) {
    id[2 * i] = kHex[digest[i] >> 4];
    id[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  id[kIdChars] = L'\0';
  return true;
}

// The call count a database file already holds ("calls=N" line); 0 for a new,
// empty file.
bool ReadCallCount(const wchar_t* path, unsigned long* calls) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[512] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, buffer, sizeof(buffer) - 1, &read, nullptr);
  CloseHandle(file);
  if (!ok) return false;
  *calls = 0;
  static const char kKey[] = "calls=";
  constexpr DWORD kKeyLength = sizeof(kKey) - 1;
  for (DWORD at = 0; at + kKeyLength <= read; ++at) {
    DWORD matched = 0;
    while (matched < kKeyLength && buffer[at + matched] == kKey[matched]) ++matched;
    if (matched < kKeyLength) continue;
    for (DWORD i = at + kKeyLength; i < read && buffer[i] >= '0' && buffer[i] <= '9'; ++i) {
      *calls = *calls * 10 + static_cast<unsigned long>(buffer[i] - '0');
    }
    break;
  }
  return true;
}

bool WriteDatabase(const LibraryState& state) {
  if (state.database_path[0] == L'\0') return true;
  char id[kIdChars + 1];
  for (int i = 0; i <= kIdChars; ++i) id[i] = static_cast<char>(state.machine_id[i]);
  char calls[11];
  DecimalText(state.calls, calls);
  const char* const parts[] = {"[kezreplib]\r\nmachine-id=",
                               id,
                               "\r\nproduct=",
                               state.product_word,
                               "\r\nversion=",
                               state.product_version,
                               "\r\ncalls=",
                               calls,
                               "\r\n"};
  Text<64 + 2 * kWordBytes + kIdChars> content;
  for (const char* part : parts) content.Append(part);
  if (!content.fits) return false;
  // Rewritten in place and cut to length rather than emptied first: a
  // file emptied and written again is flushed to disk when closed on some
  // file systems (ext4 under Wine: tens of milliseconds on a busy disk).
  HANDLE file = CreateFileW(state.database_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, content.data, content.size, &written, nullptr) && SetEndOfFile(file);
  CloseHandle(file);
  return ok && written == content.size;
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
  LibraryState state = {};
  const wchar_t* path = database_path != nullptr ? database_path : L"";
  const int length = lstrlenW(path);
  if (length >= kPathChars) return kFail;  // no file of that name opens
  lstrcpynW(state.database_path, path, kPathChars);
  if (!Utf8(product_word, state.product_word) || !Utf8(product_version, state.product_version)) {
    return E_INVALIDARG;
  }
  if (!ComputeMachineId(state.machine_id)) return kFail;
  if (state.database_path[0] != L'\0' &&
      (!ReadCallCount(state.database_path, &state.calls) || !WriteDatabase(state))) {
    return kFail;
  }
  state.initialized = true;
  g_state = state;
  return kOk;
}

// Hands out the identifier; the text stays valid until KezRLDestroy.
HRESULT __stdcall KezRLGetMachineId(const wchar_t** machine_id) {
  if (machine_id == nullptr) return kPointer;
  *machine_id = nullptr;
  if (!g_state.initialized) return kUnexpected;
  ++g_state.calls;
  if (!WriteDatabase(g_state)) return kFail;
  *machine_id = g_state.machine_id;
  return kOk;
}

HRESULT __stdcall KezRLDestroy() {
  g_state = LibraryState();
  return kOk;
}

}  // extern "C"
