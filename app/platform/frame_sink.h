#pragma once
// A window that shows the camera's frames (the student view, the exam
// editor's key picture).

class QImage;

namespace zembrik {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void showFrame(const QImage& frame) = 0;
    // Brings the window up (the student view button).
    virtual void showWindow() {}
};

} // namespace zembrik
