// What a screen reader and a keyboard user meet on a dialog of another
// process: the controls in z-order (the order of the tab key and of the
// accessibility proxies' labels), their names and values as oleacc gives
// them, and the control with the focus.
#pragma once

#include <windows.h>

namespace uidriver {

// Prints "focus <id>", then for each direct child of `dialog`, top first:
//   z <id> <class> visible=<0|1> tabstop=<0|1> named=<0|1> name=<text>
// and for a ComboBoxEx: value <id> named=<0|1> value=<text>
// named=0: oleacc gave no name (or value); the text is then empty.
int PrintReaderView(HWND dialog);

}  // namespace uidriver
