/*
 * Keeps one running copy of the program with a lock file named Rockvisor.lock. acquire takes the
 * lock without waiting and takes over a lock whose recorded process has gone. The timed acquire
 * retries every 200 ms until its time runs out, and the destructor releases a lock this object
 * holds.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace rv {

namespace {
bool processRunning(qint64 pid) {
#ifdef Q_OS_UNIX
    // Signal 0 only checks for the process. Success, or EPERM (it exists but belongs to another
    // user), means it runs. On other systems every pid counts as running, so no lock is taken over
    // this way there.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return true;
#endif
}
}  // namespace

SingleInstance::SingleInstance(const QString& lockFolder) {
    QString folder = lockFolder;
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isWritable())
        folder = QDir::tempPath();
    path_ = QDir(folder).filePath(QStringLiteral("Rockvisor.lock"));
    lock_ = std::make_unique<QLockFile>(path_);
    // A stale time of 0 stops QLockFile from judging a lock stale by its age, which leaves
    // takeover to the process check in acquire.
    lock_->setStaleLockTime(0);  // only a live process holds the lock
}

SingleInstance::~SingleInstance() {
    if (held_)
        lock_->unlock();
}

bool SingleInstance::acquire() {
    if (held_)
        return true;
    held_ = lock_->tryLock(0);
    if (!held_ && lock_->error() == QLockFile::LockFailedError) {
        // A lock left by a process that no longer runs is taken over.
        qint64 pid = 0;
        QString host, app;
        // The lock is taken over only when its owner's pid could be read, that process is gone and
        // the old file was removed; a second tryLock then claims it.
        if (lock_->getLockInfo(&pid, &host, &app) && !processRunning(pid) && lock_->removeStaleLockFile())
            held_ = lock_->tryLock(0);
    }
    return held_;
}

bool SingleInstance::acquire(int waitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!acquire()) {
        if (waited.elapsed() >= waitMs)
            return false;
        QThread::msleep(200);
    }
    return true;
}

}  // namespace rv
