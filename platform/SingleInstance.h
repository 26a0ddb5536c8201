#pragma once
// The "already running" test: a lock file beside the data folder (or in the
// temporary folder when that place cannot be written).

#include <QLockFile>
#include <QString>

#include <memory>

namespace rv {

class SingleInstance {
public:
    // lockFolder: the folder that holds the lock file (the data folder's parent).
    explicit SingleInstance(const QString& lockFolder);
    ~SingleInstance();
    // True when this copy holds the lock; false when another running copy does.
    bool acquire();
    // The same, trying again for up to `waitMs` milliseconds while another
    // copy holds the lock.
    bool acquire(int waitMs);
    bool held() const { return held_; }
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace rv
