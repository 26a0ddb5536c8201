/*
 * Provides the program's own progress display. Each DialogTask owns a busy cursor and a
 * window-modal progress dialog for as long as it lives, so destroying the task closes both. The
 * dialog appears only after a second and stays open at its maximum. It is updated at most every 40
 * ms, and cancellation is read from its Cancel state. BusyCursor touches the override cursor only
 * when a QApplication, not just a core application, exists.
 */
#include "platform/Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

namespace rv {

namespace {

class DialogTask final : public ProgressTask {
public:
    // The dialog's range is an int, so totals above 2^30 are capped there and each report is
    // scaled down. A total of 2^31 gives a scale of 0.5, so done = 2^30 shows as 2^29. A total of
    // 0 or less gives the 0..0 busy range.
    DialogTask(QWidget* owner, const QString& text, long long total)
        : dialog_(text, QStringLiteral("Cancel"), 0,
                  total > 0 ? static_cast<int>(std::min<long long>(total, 1 << 30)) : 0, owner),
          scale_(total > (1 << 30) ? static_cast<double>(1 << 30) / static_cast<double>(total) : 1.0) {
        dialog_.setWindowTitle(QStringLiteral("Quellstone's Rockvisor"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(1000);
        // With these off, the dialog does not hide or reset itself when the value reaches the
        // maximum while the task still lives.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
        since_.start();
    }
    bool advance(long long done) override {
        // The window is brought up to date (and Cancel looked at) a few times
        // a second, however often the work reports.
        if (since_.elapsed() >= 40) {
            since_.restart();
            dialog_.setValue(dialog_.maximum() > 0 ? static_cast<int>(static_cast<double>(done) * scale_) : 0);
        }
        return !dialog_.wasCanceled();
    }
    bool cancelled() const override { return dialog_.wasCanceled(); }

private:
    // Declared before the dialog, so the wait cursor is set before the dialog is made and restored
    // only after the dialog is destroyed.
    BusyCursor busy_;
    QProgressDialog dialog_;
    double scale_;
    QElapsedTimer since_;
};

}  // namespace

BusyCursor::BusyCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

std::unique_ptr<ProgressTask> DialogProgress::begin(const QString& text, long long total) {
    return std::make_unique<DialogTask>(owner_, text, total);
}

}  // namespace rv
