// Message boxes, common controls and a synthesized mouse move. Dialogs have their own interface.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform {

// An opaque window; 0 is "no window".
using WindowId = std::uintptr_t;

namespace mb {
inline constexpr std::uint32_t kOk = 0x0;
inline constexpr std::uint32_t kYesNo = 0x4;
inline constexpr std::uint32_t kIconError = 0x10;
inline constexpr std::uint32_t kIconQuestion = 0x20;
inline constexpr std::uint32_t kIconWarning = 0x30;
inline constexpr std::uint32_t kIconInformation = 0x40;
inline constexpr std::uint32_t kHelp = 0x4000;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
}  // namespace mb

class Ui {
 public:
  virtual ~Ui() = default;
  // MessageBoxW; an empty caption passes NULL (the platform's default caption).
  virtual int MessageBox(WindowId owner, const Text& text, const Text& caption,
                         std::uint32_t flags) = 0;
  // InitCommonControlsEx with ICC_STANDARD_CLASSES.
  virtual void InitCommonControls() = 0;
  // SendInput of one relative mouse move by 0, 0.
  virtual void SendMouseMove() = 0;
};

}  // namespace ombrix::platform
