// Recording fake of painting: a client area of a chosen size, drawings recorded.
#pragma once

#include "framework/Paint.h"

namespace fake {

struct PaintState {
    afx::RECT client{0, 0, 372, 402};
    int iconWidth = 32;
    int iconHeight = 32;
};

PaintState& Paint();

} // namespace fake
