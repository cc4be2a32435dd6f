#include "platform/style.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zembrik"));
    zembrik::applySilverStyle(app);

    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWin"));
    window.setWindowTitle(QStringLiteral("Zembrik"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
