// Telling the installed product, through one of its COM objects, that it is
// about to be removed.
#pragma once

namespace ombrix {

struct Context;

// Creates the product's object and calls its argument-less method. True when
// both succeeded; callers go on either way.
bool CallProductComObject(const Context& ctx);

}  // namespace ombrix
