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

// Moves the window to the middle of the available area of its screen.
void CentreWindowOnScreen(QWidget& window);

// Fits every top-level window of the application as it is shown, and opens
// one that nothing placed in the middle of its screen.
void FitWindowsToScreen(QApplication& app);

} // namespace zembrik
