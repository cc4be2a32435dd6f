/*
 * Reads, writes and deletes secrets in the desktop keyring by making asynchronous qtkeychain jobs
 * behave like blocking calls. Each store method builds its own job for the service, sets the
 * account as its key and hands it to one shared helper. That helper spins a local event loop until
 * the job finishes or the wait runs out, and turns the outcome into a status.
 */
#include "platform/keychain_secret_store.h"

#include "platform/qt_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace zembrik {

namespace {

SecretStatus StatusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStatus::Ok;
    case QKeychain::EntryNotFound:
        return SecretStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStatus::Unavailable;
    default:
        return SecretStatus::Failed;
    }
}

// Runs the job and waits for it at most `waitMs`. A job that does not finish
// in time is let go, to delete itself when it does.
template <class J>
SecretStatus Run(std::unique_ptr<J>& job, int waitMs)
{
    // The event loop and the timer need an application object, so without one nothing is started.
    if (QCoreApplication::instance() == nullptr) return SecretStatus::Unavailable;
    // The caller owns the job and read() takes the text from it after it has finished, so it must
    // not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool done = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(waitMs);
    job->start();
    // If the job finishes inside start(), quit() reaches a loop that is not running yet and has no
    // effect; entering exec() then would wait for the timer.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // The handler refers to locals of this call, so it is cut off first; after release() the
        // pointer here is null.
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        job.release()->setAutoDelete(true);
        return SecretStatus::Unavailable;
    }
    return StatusOf(job->error());
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int waitMs) : service_(std::move(service)), waitMs_(waitMs) {}

SecretRead KeychainSecretStore::read(std::u16string_view account)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
    job->setKey(toQString(account));
    SecretRead result{Run(job, waitMs_), {}};
    if (result.status == SecretStatus::Ok) result.secret = toU16(job->textData());
    return result;
}

SecretStatus KeychainSecretStore::write(std::u16string_view account, std::u16string_view secret)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    job->setKey(toQString(account));
    job->setTextData(toQString(secret));
    return Run(job, waitMs_);
}

SecretStatus KeychainSecretStore::remove(std::u16string_view account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    job->setKey(toQString(account));
    return Run(job, waitMs_);
}

} // namespace zembrik
