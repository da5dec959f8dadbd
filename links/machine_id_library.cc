#include "links/machine_id_library.h"

#include "core/context.h"
#include "platform/files.h"

namespace ombrix {

namespace {

// A new empty file in the temporary folder for the library's own records;
// empty when none can be made (the library then gets the empty text).
Text CreateDatabaseFile(platform::FileSystem& files) {
  Text folder;
  const std::uint32_t length = files.GetTempPath(platform::file::kMaxPath, &folder);
  if (length == 0 || length > platform::file::kMaxPath) return Text();
  Text path;
  if (files.GetTempFileName(folder, u"repdb", &path) == 0) return Text();
  return path;
}

}  // namespace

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
  database_path_ = CreateDatabaseFile(ctx.os.files);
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
  if (!database_path_.empty()) ctx_.os.files.DeleteFile(database_path_);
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
