#pragma once
// A page build, a print or an export reads the sittings while its progress
// dialog lets the window's events run, and a camera or scanner result is
// one of them. While such a reader lives, reading results wait; the held
// ones are delivered, in order, right after the last reader ends.

#include <QObject>

#include <functional>

namespace zembrik {

class SittingsReadScope {
public:
    SittingsReadScope();
    ~SittingsReadScope();
    SittingsReadScope(const SittingsReadScope&) = delete;
    SittingsReadScope& operator=(const SittingsReadScope&) = delete;
};

bool SittingsBeingRead();

// Runs `result` now when nothing reads the sittings; else queues it to
// `receiver` once the last reader ends (dropped if `receiver` is gone).
void WhenSittingsFree(QObject* receiver, std::function<void()> result);

} // namespace zembrik
