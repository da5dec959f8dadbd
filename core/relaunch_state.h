// What the first process of a run hands the copy that its elevation starts.
#pragma once

namespace ombrix {

struct RelaunchState {
  // This process was started by the stub's own elevation: whatever rights
  // it has are all that elevation gives, so it never relaunches again.
  bool ElevatedCopy = false;
};

}  // namespace ombrix
