#include "screen_reader.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <string>

#include "output.h"

namespace uidriver {
namespace {

struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, ComRelease>;

// CoUninitialize for a CoInitializeEx that succeeded.
class ComApartment {
 public:
  ComApartment() : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialized_) ::CoUninitialize();
  }

 private:
  bool initialized_;
};

struct SpokenText {
  bool named = false;
  std::wstring text;
};

enum class Property { kName, kValue };

// The client object's own name or value, as a screen reader asks for it.
SpokenText Spoken(HWND control, Property property) {
  IAccessible* raw = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&raw))) ||
      raw == nullptr) {
    return {};
  }
  const AccessiblePtr accessible(raw);
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  const HRESULT result = property == Property::kName ? accessible->get_accName(self, &text)
                                                     : accessible->get_accValue(self, &text);
  const std::unique_ptr<OLECHAR, decltype(&::SysFreeString)> owned(text, &::SysFreeString);
  if (result != S_OK || text == nullptr) return {};
  return {true, std::wstring(text, ::SysStringLen(text))};
}

std::wstring ClassName(HWND window) {
  wchar_t name[128] = L"";
  ::GetClassNameW(window, name, 128);
  return name;
}

// The dialog's control that holds the focus, or holds the window that does
// (the list inside a ComboBoxEx).
int FocusedControl(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info)) return 0;
  HWND focus = info.hwndFocus;
  while (focus != nullptr && ::GetParent(focus) != dialog) focus = ::GetParent(focus);
  return focus == nullptr ? 0 : ::GetDlgCtrlID(focus);
}

}  // namespace

int PrintReaderView(HWND dialog) {
  if (!::IsWindow(dialog)) return 1;
  const ComApartment apartment;
  PrintLine(L"focus " + std::to_wstring(FocusedControl(dialog)));
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    const std::wstring id = std::to_wstring(::GetDlgCtrlID(child));
    const std::wstring window_class = ClassName(child);
    const SpokenText name = Spoken(child, Property::kName);
    PrintLine(L"z " + id + L" " + window_class + L" visible=" +
              ((style & WS_VISIBLE) ? L"1" : L"0") + L" tabstop=" +
              ((style & WS_TABSTOP) ? L"1" : L"0") + L" named=" + (name.named ? L"1" : L"0") +
              L" name=" + Escaped(name.text));
    if (window_class == WC_COMBOBOXEXW) {
      const SpokenText value = Spoken(child, Property::kValue);
      PrintLine(L"value " + id + L" named=" + (value.named ? L"1" : L"0") + L" value=" +
                Escaped(value.text));
    }
  }
  return 0;
}

}  // namespace uidriver
