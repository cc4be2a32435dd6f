#pragma once
// Windows stay on the screen: a window as large as the layout asks, or
// placed by the window system below or right of its owner, can hang off a
// small screen with its buttons out of reach.

class QApplication;
class QWidget;

namespace zembrik {

// Shrinks the window to the available area of its screen (not below its
// minimum size) and moves its frame inside that area.
void FitWindowToScreen(QWidget& window);

// Fits every top-level window of the application as it is first shown.
void FitWindowsToScreen(QApplication& app);

} // namespace zembrik
