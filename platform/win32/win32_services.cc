#include "platform/win32/win32_services.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

SC_HANDLE Raw(ServiceHandle handle) { return reinterpret_cast<SC_HANDLE>(handle); }

}  // namespace

std::uint32_t Win32Services::OpenManager(std::uint32_t access, ServiceHandle* manager) {
  SC_HANDLE handle = ::OpenSCManagerW(nullptr, nullptr, access);
  *manager = reinterpret_cast<ServiceHandle>(handle);
  return handle != nullptr ? ERROR_SUCCESS : ::GetLastError();
}

std::uint32_t Win32Services::OpenService(ServiceHandle manager, const Text& name,
                                         std::uint32_t access, ServiceHandle* service) {
  SC_HANDLE handle = ::OpenServiceW(Raw(manager), Wide(name), access);
  *service = reinterpret_cast<ServiceHandle>(handle);
  return handle != nullptr ? ERROR_SUCCESS : ::GetLastError();
}

std::uint32_t Win32Services::Control(ServiceHandle service, std::uint32_t control,
                                     ServiceStatus* status) {
  SERVICE_STATUS raw = {};
  const BOOL ok = ::ControlService(Raw(service), control, &raw);
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  *status = {raw.dwCurrentState, raw.dwCheckPoint, raw.dwWaitHint};
  return error;
}

std::uint32_t Win32Services::QueryStatus(ServiceHandle service, ServiceStatus* status) {
  SERVICE_STATUS_PROCESS raw = {};
  DWORD needed = 0;
  if (!::QueryServiceStatusEx(Raw(service), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&raw),
                              sizeof(raw), &needed)) {
    return ::GetLastError();
  }
  *status = {raw.dwCurrentState, raw.dwCheckPoint, raw.dwWaitHint};
  return ERROR_SUCCESS;
}

std::uint32_t Win32Services::Start(ServiceHandle service) {
  return ::StartServiceW(Raw(service), 0, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

void Win32Services::Close(ServiceHandle handle) { ::CloseServiceHandle(Raw(handle)); }

}  // namespace ombrix::platform::win32
