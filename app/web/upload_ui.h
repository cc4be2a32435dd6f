#pragma once
// Small pieces the upload actions share on the UI thread.

#include <string>

class QPushButton;

namespace zembrik {

// A text of the `Message` list.
std::u16string UploadMessage(int n);

// A button that may be missing from the window is left alone.
void EnableButton(QPushButton* button, bool on);

// The send time as the user reads dates: short date, long time.
std::u16string UploadSendStamp();

// The hourglass while a step runs.
struct BusyCursor {
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace zembrik
