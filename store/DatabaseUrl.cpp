/*
 * Finds out whether the program runs on a server and hides passwords before a server address is
 * shown. The command line is read first; when it names no server, the data folder's configuration
 * file is read. Any malformed setting throws RvError rather than quietly falling back to the file.
 */
#include "store/DatabaseUrl.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace rv {

bool isServerUrl(const QString& text) {
    return text.startsWith(QStringLiteral("postgresql://")) || text.startsWith(QStringLiteral("postgres://"));
}

QString serverUrlOf(const QStringList& args, const QString& dataFolder) {
    // The first --database argument wins. A bare "--database" as the last argument gets an empty
    // value, which is not a server URL and so throws.
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QStringLiteral("--database")) {
            value = i + 1 < args.size() ? args[i + 1] : QString();
        } else if (args[i].startsWith(QStringLiteral("--database="))) {
            value = args[i].mid(QStringLiteral("--database=").size());
        } else {
            continue;
        }
        if (!isServerUrl(value))
            throw RvError(err::TypeMismatch,
                          QStringLiteral("--database needs a server address such as postgresql://user@host/dbname"));
        return value;
    }
    if (dataFolder.isEmpty())
        return {};
    QFile config(QDir(dataFolder).filePath(kConfigFileName));
    if (!config.exists())
        return {};
    if (!config.open(QIODevice::ReadOnly | QIODevice::Text))
        throw RvError(err::PermissionDenied,
                      QStringLiteral("Permission denied ") + QDir::toNativeSeparators(config.fileName()));
    QTextStream in(&config);
    static const QRegularExpression setting(QStringLiteral(R"(^\s*database\s*=\s*(\S*)\s*$)"));
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        const QString trimmed = line.trimmed();
        // The first line that is neither blank nor a comment decides: it is either a valid setting
        // or an error. Lines after it are never read.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const auto m = setting.match(line);
        if (m.hasMatch() && isServerUrl(m.captured(1)))
            return m.captured(1);
        // number counts every line read, blank and comment lines included, so the message points
        // at the line as an editor shows it.
        throw RvError(err::TypeMismatch, QDir::toNativeSeparators(config.fileName()) + QStringLiteral(", line ") +
                                             QString::number(number) +
                                             QStringLiteral(": expected \"database = postgresql://user@host/dbname\""));
    }
    return {};
}

QString shownUrl(const QString& url) {
    // A password in the user part ("user:secret@") or among the parameters ("?password=secret").
    static const QRegularExpression password(QStringLiteral(R"(^(\w+://[^:/@]*):[^@/]*@)"));
    static const QRegularExpression parameter(QStringLiteral(R"(([?&]password=)[^&]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString shown = url;
    shown.replace(password, QStringLiteral("\\1:***@"));
    return shown.replace(parameter, QStringLiteral("\\1***"));
}

}  // namespace rv
