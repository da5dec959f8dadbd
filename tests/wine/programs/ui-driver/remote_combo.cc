#include "remote_combo.h"

#include <commctrl.h>

namespace uidriver {

namespace {

constexpr int kTextCapacity = 256;

class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD process_id)
      : handle_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                              process_id)) {}
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class RemoteMemory {
 public:
  RemoteMemory(HANDLE process, SIZE_T size)
      : process_(process),
        address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  ~RemoteMemory() {
    if (address_ != nullptr) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  BYTE* get() const { return static_cast<BYTE*>(address_); }

 private:
  HANDLE process_;
  void* address_;
};

// The request followed by its text buffer, as one block.
struct Request {
  COMBOBOXEXITEMW item;
  wchar_t text[kTextCapacity];
};

}  // namespace

bool ReadComboItems(HWND combo, std::vector<ComboItem>* items) {
  items->clear();
  DWORD process_id = 0;
  ::GetWindowThreadProcessId(combo, &process_id);
  const ProcessHandle process(process_id);
  if (process.get() == nullptr) return false;
  const RemoteMemory remote(process.get(), sizeof(Request));
  if (remote.get() == nullptr) return false;
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    Request request{};
    request.item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    request.item.iItem = i;
    request.item.pszText = reinterpret_cast<wchar_t*>(remote.get() + offsetof(Request, text));
    request.item.cchTextMax = kTextCapacity;
    SIZE_T done = 0;
    if (!::WriteProcessMemory(process.get(), remote.get(), &request, sizeof(request), &done)) {
      return false;
    }
    if (!::SendMessageW(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.get()))) {
      return false;
    }
    if (!::ReadProcessMemory(process.get(), remote.get(), &request, sizeof(request), &done)) {
      return false;
    }
    request.text[kTextCapacity - 1] = L'\0';
    items->push_back({request.text, request.item.iImage, request.item.iSelectedImage});
  }
  return true;
}

}  // namespace uidriver
