// The process's error mode: failures the system would report in a box of its
// own come back to the caller as error codes.
#pragma once

namespace ombrix::platform::win32 {

// An unattended run has nobody to answer "There is no disk in the drive" for
// an empty drive in a path, or the box about a damaged DLL, and would wait on
// it for good: such failures return their error instead. Programs the stub
// starts with CreateProcess (the shell's starts among them) inherit the mode.
// Call it first, before anything loads a DLL or opens a file.
void FailWithoutSystemBoxes();

}  // namespace ombrix::platform::win32
