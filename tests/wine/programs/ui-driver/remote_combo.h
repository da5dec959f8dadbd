// The items of a ComboBoxEx in another process. Its texts live in that
// process, so the request and the text buffer are placed there too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uidriver {

struct ComboItem {
  std::wstring text;
  int image = -1;
  int selected_image = -1;
};

// CBEM_GETITEMW for every item; false when the other process cannot be read.
bool ReadComboItems(HWND combo, std::vector<ComboItem>* items);

}  // namespace uidriver
