#pragma once
// The test doubles of the platform layers: prompts answered from a script,
// a clock that stands still, a shell that records what it was asked to open,
// and progress that cancels where the script says. Tests and benchmarks use
// them; the program never does.

#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace rv {

// Test double: records every prompt and answers from a queue. When the
// queue is empty a message box gets its cautious answer (OK, No or Cancel),
// an input box and a file dialog are cancelled.
class ScriptedPrompts final : public Prompts {
public:
    enum class Kind { Message, Input, OpenFile };
    struct Call {
        Kind kind = Kind::Message;
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::OK;
        std::optional<Answer> defaultButton;
    };

    void answer(Answer a) { answers_.push_back(a); }
    // A typed text; cancelInput() scripts a cancelled input box.
    void input(const QString& text) { inputs_.push_back({true, text}); }
    void cancelInput() { inputs_.push_back({false, {}}); }
    void file(const QString& path) { files_.push_back({true, path}); }
    void cancelFile() { files_.push_back({false, {}}); }

    const std::vector<Call>& calls() const { return calls_; }
    QStringList texts() const;
    int count(const QString& text) const;
    void clear() { calls_.clear(); }

    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
                  std::optional<Answer> defaultButton) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;

private:
    std::vector<Call> calls_;
    std::deque<Answer> answers_;
    struct Scripted {
        bool given = false;
        QString text;
    };
    static std::optional<QString> next(std::deque<Scripted>& queue);
    std::deque<Scripted> inputs_;
    std::deque<Scripted> files_;
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(const QDateTime& at) { at_ = at; }
    void advance(int seconds) { at_ = at_.addSecs(seconds); }

private:
    QDateTime at_;
};

// Test double: records the texts begun; cancels at the given advance of the
// next task (0: at its first report), or never (-1).
class ScriptedProgress final : public Progress {
public:
    std::unique_ptr<ProgressTask> begin(const QString& text, long long total) override;
    void cancelAt(int advance) { cancelAt_ = advance; }
    QStringList begun;

private:
    int cancelAt_ = -1;
};

// A shell that records the requests instead of opening anything.
class RecordingShell final : public Shell {
public:
    bool open(const QString& pathOrUrl) override {
        opened << pathOrUrl;
        return !noProgram;
    }
    QStringList opened;
    bool noProgram = false;  // as on a machine without a program for the file
};

}  // namespace rv
