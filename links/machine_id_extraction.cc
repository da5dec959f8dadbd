#include "links/machine_id_extraction.h"

#include "core/context.h"
#include "core/resource_export.h"
#include "core/temp_files.h"
#include "core/temp_state.h"

namespace ombrix {

Text ExtractMachineIdLibrary(Context& ctx) {
  Text& kept = ctx.Links.MachineIdLibraryPath;
  if (!kept.empty()) return kept;
  const Text path = TempFileName(ctx);
  if (WriteResourceToFile(ctx, path, u"KEZREPLIB_DLL") < 0) {
    DeleteRunFile(ctx, path);
    kept.clear();
    return Text();
  }
  kept = path;
  // The handle stays open for the rest of the process; the library can still
  // be loaded from the file, and the system removes it at the end.
  Text name;
  if (const HeldFolder* folder = HeldFolderOf(ctx, path, &name)) {
    ctx.os.files.KeepOpenDeleteOnClose(folder->Handle, name);
  } else {
    ctx.os.files.KeepOpenDeleteOnClose(0, path);
  }
  return kept;
}

}  // namespace ombrix
