// One use of the partner's machine-identifier library: load it, initialize it
// with a fresh database file, ask for the identifier, release it.
#pragma once

#include "platform/library.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

class MachineIdLibrary {
 public:
  // Loads the library from `library_path` and initializes it. Nothing is
  // loaded when the path is empty. Failures only leave the identifier empty.
  MachineIdLibrary(Context& ctx, const Text& product_word, const Text& product_version,
                   const Text& library_path);
  MachineIdLibrary(const MachineIdLibrary&) = delete;
  MachineIdLibrary& operator=(const MachineIdLibrary&) = delete;
  // Undoes the initialization, deletes the database file and unloads.
  ~MachineIdLibrary();

  // The library's identifier, or the empty text.
  Text GetMachineId();
  // "CanNotLoadLib", "CanNotGetProcAddress", "KezRLInitializationError",
  // "KezRLGetMachineIdError" after that failure, else empty.
  const Text& LastError() const { return last_error_; }

 private:
  Context& ctx_;
  Text database_path_;
  platform::ExportAddress initialization_ = 0;
  platform::ExportAddress release_ = 0;
  platform::ExportAddress get_machine_id_ = 0;
  Text last_error_;
  platform::LoadedModule module_;
  bool initialized_ = false;
};

}  // namespace ombrix
