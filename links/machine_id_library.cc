#include "links/machine_id_library.h"

#include "core/context.h"
#include "core/temp_files.h"
#include "platform/files.h"

namespace ombrix {

MachineIdLibrary::MachineIdLibrary(Context& ctx, const Text& product_word,
                                   const Text& product_version, const Text& library_path)
    : ctx_(ctx), module_(ctx.os.library) {
  if (library_path.empty() || !module_.Load(library_path)) {
    last_error_ = u"CanNotLoadLib";
    return;
  }
  initialization_ = module_.Export("KezRLInitialization");
  release_ = module_.Export("KezRLDestroy");
  get_machine_id_ = module_.Export("KezRLGetMachineId");
  if (initialization_ == 0 || release_ == 0 || get_machine_id_ == 0) {
    last_error_ = u"CanNotGetProcAddress";
    return;
  }
  // A new empty file in the temporary folder for the library's own records
  // (the run's own folder when elevated: the library writes it with the
  // run's rights); the empty text when none can be made.
  const char16_t* context = nullptr;
  database_path_ = NewTempFile(ctx, u"repdb", &context);
  if (ctx.os.library.CallInitialization(initialization_, database_path_, product_word,
                                        product_version) < 0) {
    last_error_ = u"KezRLInitializationError";
    return;
  }
  initialized_ = true;
}

MachineIdLibrary::~MachineIdLibrary() {
  if (initialized_) {
    ctx_.os.library.CallDestroy(release_);
    initialized_ = false;
  }
  // The file is ours whether or not the library accepted it.
  if (!database_path_.empty()) DeleteRunFile(ctx_, database_path_);
}

Text MachineIdLibrary::GetMachineId() {
  if (!initialized_) return Text();
  Text id;
  if (ctx_.os.library.CallGetMachineId(get_machine_id_, &id) < 0) {
    last_error_ = u"KezRLGetMachineIdError";
    return Text();
  }
  return id;
}

}  // namespace ombrix
