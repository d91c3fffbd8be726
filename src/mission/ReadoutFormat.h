#pragma once
// Every instrument readout: the value rounded to a whole number (halves away from zero) and
// written with at least two digits, so 7.2 reads "07", 99.7 reads "100" and -3.4 reads "-03".

#include <string>

namespace ondrivel {
std::string format00(double value);
}  // namespace ondrivel
