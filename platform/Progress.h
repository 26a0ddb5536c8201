#pragma once
// Long work shown to the user: the busy cursor while it runs and, for work
// that can take longer than about a second, a progress window with Cancel.
// Tests install a scripted double that records what was begun and cancels
// where the script says.

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace rv {

// One piece of long work under way.
class ProgressTask {
public:
    virtual ~ProgressTask() = default;
    // How far the work is (0 … the total given, which may be 0 for work
    // whose length is not known); false once the user has cancelled.
    virtual bool advance(long long done) = 0;
    virtual bool cancelled() const = 0;
};

class Progress {
public:
    virtual ~Progress() = default;
    // Begins a piece of work; the window (if any) closes with the task.
    virtual std::unique_ptr<ProgressTask> begin(const QString& text, long long total) = 0;
};

// The busy cursor while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The program's own: a modal progress window with Cancel, shown when the
// work goes on for more than a second, and the busy cursor from the start.
class DialogProgress final : public Progress {
public:
    explicit DialogProgress(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    std::unique_ptr<ProgressTask> begin(const QString& text, long long total) override;

private:
    QWidget* owner_;
};

// A task of `progress`, or one that is never cancelled when there is none
// (the command-line companion, a benchmark).
std::unique_ptr<ProgressTask> beginProgress(Progress* progress, const QString& text, long long total);

// Thrown by work that stops because the user cancelled it.
struct Cancelled {};

}  // namespace rv
