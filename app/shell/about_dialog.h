#pragma once
// The About window: the program's addresses as links, its version details,
// and the remote-support link. Made once with the main window and shown
// without blocking; the links open through the desktop.

#include "shell/about_links.h"

#include <QDialog>
#include <QLabel>

class QPlainTextEdit;
class QPushButton;

namespace zembrik {

// A label that acts as a link: blue, italic, underlined, the hand cursor,
// clicked by mouse or by Enter or Space once it has the focus.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class AboutForm : public QDialog {
    Q_OBJECT
public:
    explicit AboutForm(const AboutAddresses& addresses, QWidget* parent = nullptr);

    const AboutAddresses& addresses() const { return addresses_; }
    void ApplyTexts();

public slots:
    void OKButtonClick();
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();

private:
    void Open(const std::string& address);

    AboutAddresses addresses_;
    LinkLabel* Label1 = nullptr;
    LinkLabel* Label2 = nullptr;
    LinkLabel* Label3 = nullptr;
    LinkLabel* Label4 = nullptr;
    QPlainTextEdit* ProductSpecsMemo = nullptr;
    QPushButton* OKButton = nullptr;
};

// The address as the link label shows it: without scheme and trailing "/".
QString LinkCaption(const std::string& address);

} // namespace zembrik
