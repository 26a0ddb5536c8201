/*
 * Writes entries into the error log in the data folder and builds the messages the user sees when
 * a write into the database is refused or fails. WriteLog opens the file for appending on every
 * call, writes one entry and swallows any exception; LogError and TellNotStored both go through
 * it. The two TellChanged forms share changedText and kTypeAgain, so refusals of one row and of
 * several rows read alike, and every message is shown through state.prompts.
 */
#include "app/ErrorLog.h"

#include "store/Recordset.h"

#include "app/AppState.h"
#include "platform/Errors.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace rv {

QString logSeparator() { return QString(89, QLatin1Char('*')); }

QString logTimestamp(const QDateTime& at) {
    const QLocale locale = QLocale::system();
    // The time-zone token, any run of "t" with the blanks around it, is replaced by one blank and
    // the result trimmed, so a format such as "h:mm:ss AP t" becomes "h:mm:ss AP".
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long time format may name the time zone ("t"); the log keeps the clock time only.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    timeFormat.replace(zone, QStringLiteral(" "));
    timeFormat = timeFormat.trimmed();
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(at.time(), timeFormat);
}

void WriteLog(const AppState& state, const QString& message) {
    try {
        // Nothing stays open between entries; when the file cannot be opened the entry is dropped
        // without a word.
        QFile file(state.dataFile(kLogFileName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        // The leading newline gives the empty line that comes before the separator of each entry.
        const QString entry = QStringLiteral("\n") + logSeparator() + QStringLiteral("\n") +
                              logTimestamp(state.clock->now()) + QStringLiteral(" - ") + message + QStringLiteral("\n");
        file.write(entry.toUtf8());
        file.close();
    } catch (...) {
        // The log is the last resort; nothing is reported about it.
    }
}

void LogError(const AppState& state, const std::exception& e, const QString& tag) {
    WriteLog(state, errorText(e) + tag);
}

namespace {

QString changedText(const QString& what, const RecordChanged& changed) {
    // A deleted row gives one fixed sentence; a changed row names changed.by() and the changed
    // columns joined with ", ", as in "Sensor 260361001 was changed by … since it was shown
    // (Level, Purpose): your changes were not stored."
    return changed.deleted()
               ? what + QStringLiteral(" was deleted by another user since it was shown: your changes were not stored.")
               : what + QStringLiteral(" was changed by ") + changed.by() + QStringLiteral(" since it was shown (") +
                     changed.columns().join(QStringLiteral(", ")) + QStringLiteral("): your changes were not stored.");
}

const QString kTypeAgain = QStringLiteral("The stored values are shown now; type your changes again to store them.");

}  // namespace

bool TellChanged(const AppState& state, const QString& what, const RecordChanged& changed,
                 const std::function<void()>& showStored) {
    QString text = changedText(what, changed);
    // The stored values are put on screen before the message box opens, and only while the row
    // still exists; the returned flag tells the caller the row is gone.
    if (!changed.deleted()) {
        showStored();
        text += vbCrLf + kTypeAgain;
    }
    state.prompts->MsgBox(text, Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
    return changed.deleted();
}

void TellChanged(const AppState& state, const QList<std::pair<QString, RecordChanged>>& refused, bool othersStored) {
    // All refused rows go into one message, one changedText line each, with the note about other
    // changes and kTypeAgain added once at the end; no stored values are shown here.
    QStringList lines;
    for (const auto& [what, changed] : refused)
        lines << changedText(what, changed);
    if (othersStored)
        lines << QStringLiteral("Your other changes were stored.");
    lines << kTypeAgain;
    state.prompts->MsgBox(lines.join(vbCrLf), Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
}

void TellNotStored(const AppState& state, const QString& what, const std::exception& e, const QString& tag) {
    // The log gets the error text with its tag, while the user sees e.what() after "could not be
    // stored:".
    LogError(state, e, tag);
    state.prompts->MsgBox(what + QStringLiteral(" could not be stored:") + vbCrLf + QString::fromUtf8(e.what()),
                          Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
}

}  // namespace rv
