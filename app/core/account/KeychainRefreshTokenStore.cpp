/*
 * Keeps the refresh token in the system keyring through QtKeychain jobs, each awaited with a
 * time-out by runJob. read, write and remove turn a job's outcome into a result. A job that fails
 * or does not answer switches the store to its in-memory store through fallBackToMemory, and the
 * store stays there for the rest of the run.
 */
#include "KeychainRefreshTokenStore.h"

#include "core/async/Wakeup.h"
#include "core/log/LogService.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace tandrel {

namespace {

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    std::string text;
};

// Runs one keyring job to its end or the time-out. A job that outlives the wait deletes itself
// when it ends at last.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job, std::chrono::milliseconds timeout)
{
    auto outcome = std::make_shared<JobOutcome>();
    // done is the connection's context object, so the connection ends when runJob returns and done
    // is destroyed.
    Wakeup done;
    // With auto-deletion off, the job lives until this coroutine decides its fate, even once it
    // has finished.
    job->setAutoDelete(false);
    QObject::connect(job, &QKeychain::Job::finished, &done, [outcome, &done](QKeychain::Job* finished) {
        outcome->finished = true;
        outcome->error = finished->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            outcome->text = read->textData().toStdString();
        done.wake();
    });
    job->start();
    const bool woken = co_await done.wait(timeout);
    // deleteLater leaves the deletion to the event loop instead of destroying the job here.
    if (woken)
        job->deleteLater();
    else
        job->setAutoDelete(true);
    co_return *outcome;
}

} // namespace

KeychainRefreshTokenStore::KeychainRefreshTokenStore(std::string service, std::string key,
                                                     std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout)
{
}

void KeychainRefreshTokenStore::fallBackToMemory(const std::string& why)
{
    // The warning appears only on the first switch, because keyring_ is false from then on.
    if (keyring_)
        LogService::warning("No system keyring answered; the sign-in is kept for this run only", why);
    keyring_ = false;
}

QCoro::Task<std::optional<std::string>> KeychainRefreshTokenStore::read()
{
    // Once the store has fallen back, the keyring is not asked again in this run.
    if (!keyring_)
        co_return co_await memory_.read();
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    JobOutcome outcome = co_await runJob(job, timeout_);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        co_return outcome.text.empty() ? std::nullopt : std::optional<std::string>(outcome.text);
    // A missing entry is an answer, not a failure, so the store does not fall back.
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    // The memory store holds a token only if an earlier write in this run fell back to it.
    fallBackToMemory(outcome.finished ? "the keyring refused to read" : "the keyring did not answer");
    co_return co_await memory_.read();
}

QCoro::Task<void> KeychainRefreshTokenStore::write(std::string refreshToken)
{
    if (keyring_) {
        auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
        job->setKey(QString::fromStdString(key_));
        job->setTextData(QString::fromStdString(refreshToken));
        JobOutcome outcome = co_await runJob(job, timeout_);
        // A write to the keyring that succeeds leaves the memory store untouched.
        if (outcome.finished && outcome.error == QKeychain::NoError)
            co_return;
        // After a failed write the token goes to memory, so it lasts for this run.
        fallBackToMemory(outcome.finished ? "the keyring refused to write" : "the keyring did not answer");
    }
    co_await memory_.write(std::move(refreshToken));
}

QCoro::Task<void> KeychainRefreshTokenStore::remove()
{
    // Memory is cleared first, so a token kept after a fallback is gone even when the keyring
    // delete then fails.
    co_await memory_.remove();
    if (!keyring_)
        co_return;
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    JobOutcome outcome = co_await runJob(job, timeout_);
    // A missing entry counts as deleted.
    if (!outcome.finished || (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound))
        fallBackToMemory(outcome.finished ? "the keyring refused to delete" : "the keyring did not answer");
}

} // namespace tandrel
