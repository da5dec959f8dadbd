#include "platform/win32/desktop_shell.h"

#include "platform/win32/win32_com.h"
#include "platform/win32/windows_api.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

// shellapi.h renames the automation method to its ...W form.
#undef ShellExecute

namespace ombrix::platform::win32 {

namespace {

// One interface pointer, released on every path.
template <typename Interface>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(const InterfaceRef&) = delete;
  InterfaceRef& operator=(const InterfaceRef&) = delete;
  ~InterfaceRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  bool IsSet() const { return pointer_ != nullptr; }
  Interface** Receive() { return &pointer_; }
  void** ReceiveAny() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A step's result, E_FAIL for a success that handed nothing back.
HRESULT Outcome(HRESULT result, bool handed) {
  if (FAILED(result)) return result;
  return handed ? S_OK : E_FAIL;
}

VARIANT NumberVariant(int value) {
  VARIANT variant;
  ::VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

}  // namespace

std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file, const Text& parameters,
                                   int show) {
  InterfaceRef<IShellWindows> windows;
  HRESULT result = Outcome(::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                              IID_IShellWindows, windows.ReceiveAny()),
                           windows.IsSet());
  if (FAILED(result)) return result;

  VARIANT desktop = NumberVariant(CSIDL_DESKTOP);
  VARIANT no_root;
  ::VariantInit(&no_root);
  long window = 0;
  InterfaceRef<IDispatch> found;
  // S_FALSE: no desktop window is registered.
  result = windows->FindWindowSW(&desktop, &no_root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                 found.Receive());
  if (FAILED(result = Outcome(result == S_OK ? result : E_FAIL, found.IsSet()))) return result;

  InterfaceRef<IServiceProvider> provider;
  result =
      Outcome(found->QueryInterface(IID_IServiceProvider, provider.ReceiveAny()), provider.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IShellBrowser> browser;
  result =
      Outcome(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.ReceiveAny()),
              browser.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IShellView> view;
  result = Outcome(browser->QueryActiveShellView(view.Receive()), view.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IDispatch> background;
  result = Outcome(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.ReceiveAny()),
                   background.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IShellFolderViewDual> folder_view;
  result = Outcome(background->QueryInterface(IID_IShellFolderViewDual, folder_view.ReceiveAny()),
                   folder_view.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IDispatch> application;
  result = Outcome(folder_view->get_Application(application.Receive()), application.IsSet());
  if (FAILED(result)) return result;
  InterfaceRef<IShellDispatch2> shell;
  result =
      Outcome(application->QueryInterface(IID_IShellDispatch2, shell.ReceiveAny()), shell.IsSet());
  if (FAILED(result)) return result;

  ScopedBstr bstr_file(file);
  ScopedVariant arguments;
  if (!parameters.empty()) arguments.SetText(parameters);
  ScopedVariant directory;
  ScopedVariant operation;
  operation.SetText(verb);
  return shell->ShellExecute(bstr_file.get(), arguments.get(), directory.get(), operation.get(),
                             NumberVariant(show));
}

}  // namespace ombrix::platform::win32
