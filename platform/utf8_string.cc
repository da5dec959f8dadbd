// Apart from the rest of the text functions: the stub itself never needs an
// 8-bit std::string, and an object that names one links all its code in.
#include "platform/text.h"

namespace ombrix {

std::string Utf8FromText(TextView text) {
  const Bytes utf8 = Utf8BytesFromText(text);
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace ombrix
