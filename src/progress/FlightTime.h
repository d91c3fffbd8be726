#pragma once
// A flight's time as the game shows it: minutes, seconds and hundredths ("1:42.35"), rounded
// to the hundredth, as best times are compared. Plain function: any thread.

#include <string>

namespace ondrivel {

std::string flight_time_text(double seconds);

}  // namespace ondrivel
