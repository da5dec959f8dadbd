#include "install/paths.h"

namespace ombrix {

Text WithTrailingBackslash(TextView path) {
  Text out(path);
  if (out.empty() || out.back() != u'\\') out += u'\\';
  return out;
}

}  // namespace ombrix
