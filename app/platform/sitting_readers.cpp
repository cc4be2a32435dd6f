/*
 * Counts live read scopes and parks results that come in while the count is above zero. The scope
 * that brings it to zero swaps the whole list out under the lock, then posts the entries in list
 * order to their receivers' event loops. With no reader alive, a result runs at once on the
 * caller's thread.
 */
#include "platform/sitting_readers.h"

#include <QPointer>

#include <mutex>
#include <utility>
#include <vector>

namespace zembrik {

namespace {

struct Held {
    QPointer<QObject> receiver;
    std::function<void()> result;
};

struct Readers {
    std::mutex mutex;
    int count = 0;
    std::vector<Held> held;
};

Readers& State()
{
    static Readers readers;
    return readers;
}

} // namespace

SittingsReadScope::SittingsReadScope()
{
    Readers& r = State();
    const std::lock_guard lock(r.mutex);
    ++r.count;
}

SittingsReadScope::~SittingsReadScope()
{
    Readers& r = State();
    std::vector<Held> held;
    {
        const std::lock_guard lock(r.mutex);
        if (--r.count > 0) return;
        held.swap(r.held);
    }
    // Queued, not run here: the reader's caller finishes first, and a result
    // that meets a new reader waits again.
    for (Held& h : held)
        if (QObject* receiver = h.receiver.data())
            QMetaObject::invokeMethod(receiver, std::move(h.result), Qt::QueuedConnection);
}

bool SittingsBeingRead()
{
    Readers& r = State();
    const std::lock_guard lock(r.mutex);
    return r.count > 0;
}

void WhenSittingsFree(QObject* receiver, std::function<void()> result)
{
    Readers& r = State();
    {
        const std::lock_guard lock(r.mutex);
        if (r.count > 0) {
            r.held.push_back({receiver, std::move(result)});
            return;
        }
    }
    // Run after the lock is released: the mutex is not recursive, so a result that opens a scope
    // could otherwise deadlock.
    result();
}

} // namespace zembrik
