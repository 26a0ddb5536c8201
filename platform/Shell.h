#pragma once
// Opening a file or an address with the user's default application.

#include <QString>
#include <QStringList>

namespace rv {

class Shell {
public:
    virtual ~Shell() = default;
    // A local path or a web address; false when no program opened it.
    virtual bool open(const QString& pathOrUrl) = 0;
};

class DesktopShell final : public Shell {
public:
    bool open(const QString& pathOrUrl) override;
};

}  // namespace rv
