#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace rv {

bool DesktopShell::open(const QString& pathOrUrl) {
    const bool isAddress = pathOrUrl.startsWith(QStringLiteral("http://")) ||
                           pathOrUrl.startsWith(QStringLiteral("https://")) ||
                           pathOrUrl.startsWith(QStringLiteral("mailto:"));
    const QUrl url = isAddress ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

}  // namespace rv
