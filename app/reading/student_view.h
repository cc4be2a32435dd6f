#pragma once
// The full-screen window of the in-class evaluation: the camera picture,
// and after each stored sheet a sentence with the student's results, a
// picture that rates them and the answers against the key. It handles two
// keys whatever has the focus: Esc leaves the evaluation, Space clears.

#include "lists/answer_view.h"
#include "platform/frame_sink.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QTableWidget;
class QTextEdit;

namespace zembrik {

class StudentViewForm : public QWidget, public FrameSink {
    Q_OBJECT
public:
    explicit StudentViewForm(QWidget* parent = nullptr);
    ~StudentViewForm() override;

    // Esc: the window's owner leaves the in-class evaluation.
    std::function<void()> onLeave;

    void showFrame(const QImage& frame) override;
    void showWindow() override;
    // Writes a stored sheet's results.
    void ShowSheet(const AnswerViewContent& content);
    void ClearStudentView();
    // The form's key handler (27 Esc, 32 Space).
    void FormKeyPress(int key);
    void ApplyTexts();

    QTextEdit* Memo1 = nullptr;
    QTableWidget* StResultGrid = nullptr;
    QLabel *StudentVideoView = nullptr, *GoodImage = nullptr, *NeutralImage = nullptr, *BadImage = nullptr,
           *Label1 = nullptr, *Label2 = nullptr;
    const QImage& shownFrame() const { return frame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FitPicture();
    QImage frame_;
};

// The rating pictures, drawn by the program: a face of the rating's colour.
QPixmap RatingPicture(ViewPicture picture, QSize size);

} // namespace zembrik
