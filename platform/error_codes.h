// The Win32 and Windows Installer error numbers and the COM results that the
// logic and the fakes use, each named once, with its Windows name and value.
#pragma once

#include <cstdint>

namespace ombrix::platform::error {

inline constexpr std::uint32_t kSuccess = 0;                   // ERROR_SUCCESS
inline constexpr std::uint32_t kFileNotFound = 2;              // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kPathNotFound = 3;              // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kAccessDenied = 5;              // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kInvalidHandle = 6;             // ERROR_INVALID_HANDLE
inline constexpr std::uint32_t kNotEnoughMemory = 8;           // ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kWriteFault = 29;               // ERROR_WRITE_FAULT
inline constexpr std::uint32_t kReadFault = 30;                // ERROR_READ_FAULT
inline constexpr std::uint32_t kSharingViolation = 32;         // ERROR_SHARING_VIOLATION
inline constexpr std::uint32_t kLockViolation = 33;            // ERROR_LOCK_VIOLATION
inline constexpr std::uint32_t kOpenFailed = 110;              // ERROR_OPEN_FAILED
inline constexpr std::uint32_t kInvalidParameter = 87;         // ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kDiskFull = 112;                // ERROR_DISK_FULL
inline constexpr std::uint32_t kInvalidName = 123;             // ERROR_INVALID_NAME
inline constexpr std::uint32_t kDirNotEmpty = 145;             // ERROR_DIR_NOT_EMPTY
inline constexpr std::uint32_t kAlreadyExists = 183;           // ERROR_ALREADY_EXISTS
inline constexpr std::uint32_t kNoData = 232;                  // ERROR_NO_DATA
inline constexpr std::uint32_t kMoreData = 234;                // ERROR_MORE_DATA
inline constexpr std::uint32_t kNoMoreItems = 259;             // ERROR_NO_MORE_ITEMS
inline constexpr std::uint32_t kDirectory = 267;               // ERROR_DIRECTORY
inline constexpr std::uint32_t kFileInvalid = 1006;            // ERROR_FILE_INVALID
inline constexpr std::uint32_t kKeyDeleted = 1018;             // ERROR_KEY_DELETED
inline constexpr std::uint32_t kInvalidServiceControl = 1052;  // ERROR_INVALID_SERVICE_CONTROL
inline constexpr std::uint32_t kServiceAlreadyRunning = 1056;  // ERROR_SERVICE_ALREADY_RUNNING
inline constexpr std::uint32_t kServiceDoesNotExist = 1060;    // ERROR_SERVICE_DOES_NOT_EXIST
inline constexpr std::uint32_t kServiceCannotAcceptControl =
    1061;                                                 // ERROR_SERVICE_CANNOT_ACCEPT_CTRL
inline constexpr std::uint32_t kServiceNotActive = 1062;  // ERROR_SERVICE_NOT_ACTIVE
inline constexpr std::uint32_t kCancelled = 1223;         // ERROR_CANCELLED
inline constexpr std::uint32_t kInstallUserExit = 1602;   // ERROR_INSTALL_USEREXIT
inline constexpr std::uint32_t kInstallFailure = 1603;    // ERROR_INSTALL_FAILURE
inline constexpr std::uint32_t kInstallSuspend = 1604;    // ERROR_INSTALL_SUSPEND
inline constexpr std::uint32_t kUnknownProduct = 1605;    // ERROR_UNKNOWN_PRODUCT
inline constexpr std::uint32_t kUnknownProperty = 1608;   // ERROR_UNKNOWN_PROPERTY
inline constexpr std::uint32_t kBadQuerySyntax = 1615;    // ERROR_BAD_QUERY_SYNTAX
inline constexpr std::uint32_t kBadConfiguration = 1610;  // ERROR_BAD_CONFIGURATION
inline constexpr std::uint32_t kInstallPackageOpenFailed =
    1619;                                                       // ERROR_INSTALL_PACKAGE_OPEN_FAILED
inline constexpr std::uint32_t kFunctionFailed = 1627;          // ERROR_FUNCTION_FAILED
inline constexpr std::uint32_t kSuccessRebootInitiated = 1641;  // ERROR_SUCCESS_REBOOT_INITIATED
inline constexpr std::uint32_t kResourceNameNotFound = 1814;    // ERROR_RESOURCE_NAME_NOT_FOUND
inline constexpr std::uint32_t kSuccessRebootRequired = 3010;   // ERROR_SUCCESS_REBOOT_REQUIRED

// Tokens, drive letters and network names.
inline constexpr std::uint32_t kNotSupported = 50;             // ERROR_NOT_SUPPORTED
inline constexpr std::uint32_t kInsufficientBuffer = 122;      // ERROR_INSUFFICIENT_BUFFER
inline constexpr std::uint32_t kBadDevice = 1200;              // ERROR_BAD_DEVICE
inline constexpr std::uint32_t kConnectionUnavailable = 1201;  // ERROR_CONNECTION_UNAVAIL
inline constexpr std::uint32_t kNoNetwork = 1222;              // ERROR_NO_NETWORK
inline constexpr std::uint32_t kNoSuchLogonSession = 1312;     // ERROR_NO_SUCH_LOGON_SESSION
inline constexpr std::uint32_t kNotConnected = 2250;           // ERROR_NOT_CONNECTED

}  // namespace ombrix::platform::error

namespace ombrix::platform::hresult {

constexpr std::int32_t FromBits(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

inline constexpr std::int32_t kENotImpl = FromBits(0x80004001);           // E_NOTIMPL
inline constexpr std::int32_t kENoInterface = FromBits(0x80004002);       // E_NOINTERFACE
inline constexpr std::int32_t kEPointer = FromBits(0x80004003);           // E_POINTER
inline constexpr std::int32_t kEFail = FromBits(0x80004005);              // E_FAIL
inline constexpr std::int32_t kEUnexpected = FromBits(0x8000FFFF);        // E_UNEXPECTED
inline constexpr std::int32_t kEAccessDenied = FromBits(0x80070005);      // E_ACCESSDENIED
inline constexpr std::int32_t kEOutOfMemory = FromBits(0x8007000E);       // E_OUTOFMEMORY
inline constexpr std::int32_t kRpcEChangedMode = FromBits(0x80010106);    // RPC_E_CHANGED_MODE
inline constexpr std::int32_t kRegDbEClassNotReg = FromBits(0x80040154);  // REGDB_E_CLASSNOTREG
inline constexpr std::int32_t kCoENotInitialized = FromBits(0x800401F0);  // CO_E_NOTINITIALIZED
inline constexpr std::int32_t kSchedEServiceNotRunning =
    FromBits(0x80041315);  // SCHED_E_SERVICE_NOT_RUNNING
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
inline constexpr std::int32_t kFileNotFound = FromBits(0x80070002);
inline constexpr std::int32_t kEInvalidArg = FromBits(0x80070057);  // E_INVALIDARG
// HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED)
inline constexpr std::int32_t kOnlyIfConnected = FromBits(0x800704E3);

}  // namespace ombrix::platform::hresult
