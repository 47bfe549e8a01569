#pragma once

#include <QPalette>

class QWidget;

namespace ratedesk {

// The height of the strip at the top of a frameless window that moves it.
inline constexpr int kHeaderHeight = 60;

// A frameless window has no title bar: dragging its header area (where no
// button takes the press) moves it instead.
void enableHeaderDrag(QWidget& window, int headerHeight = kHeaderHeight);

// The tooltip style sheet draws white text; a dark tooltip background keeps
// it readable.
QPalette toolTipPalette();
void applyToolTipPalette();

}  // namespace ratedesk
