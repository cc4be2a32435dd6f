#include "sheets/sheet_run_guard.h"

#include <QApplication>
#include <QDateTime>

namespace zembrik {

RunMoment Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

RunGuard::RunGuard(std::function<void(const QString&)> status) : status_(std::move(status)) {}

RunGuard::~RunGuard()
{
    if (busy_) QApplication::restoreOverrideCursor();
    if (status_) status_(QString());
}

void RunGuard::Busy()
{
    if (busy_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
}

} // namespace zembrik
