/*
 * Implements the scripted doubles. ScriptedPrompts logs every call in calls_ before answering. It
 * takes answers from per-kind queues that each scripted entry leaves after one use. When a queue
 * is empty it falls back to a fixed answer. ScriptedProgress hands out tasks whose cancel point is
 * taken from cancelAt() and then reset, so a scripted cancel reaches exactly one task.
 */
#include "support/Doubles.h"

namespace rv {

namespace {

// A task that reports itself cancelled from the chosen advance on, and stays cancelled for every
// later advance.
class ScriptedTask final : public ProgressTask {
public:
    explicit ScriptedTask(int cancelAt) : cancelAt_(cancelAt) {}
    bool advance(long long) override {
        // The count is compared before it grows. With cancelAt_ 0 the first advance cancels; with
        // 2 the calls see 0, 1 and 2, so the third cancels. With -1 the check short-circuits, so
        // advances_ never counts.
        if (cancelAt_ >= 0 && advances_++ >= cancelAt_)
            cancelled_ = true;
        return !cancelled_;
    }
    bool cancelled() const override { return cancelled_; }

private:
    int cancelAt_;
    int advances_ = 0;
    bool cancelled_ = false;
};

}  // namespace

// Each entry answers exactly one prompt. An empty queue and a scripted cancel both return nullopt,
// which callers see as a cancelled dialog.
std::optional<QString> ScriptedPrompts::next(std::deque<Scripted>& queue) {
    if (queue.empty())
        return std::nullopt;
    const Scripted front = queue.front();
    queue.pop_front();
    if (!front.given)
        return std::nullopt;
    return front.text;
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const auto& c : calls_)
        out << c.text;
    return out;
}

int ScriptedPrompts::count(const QString& text) const {
    int n = 0;
    for (const auto& c : calls_)
        n += c.text == text ? 1 : 0;
    return n;
}

// The call is recorded before answering, so calls() also lists boxes answered by the fallback.
Answer ScriptedPrompts::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
                               std::optional<Answer> defaultButton) {
    calls_.push_back({Kind::Message, text, title, icon, buttons, defaultButton});
    // A scripted answer is returned as it stands, even when it is not one of the buttons shown.
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Without a script: OK for an OK-only box, No for Yes/No, Cancel for every other button set.
    switch (buttons) {
    case Buttons::OK:
        return Answer::OK;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> ScriptedPrompts::InputBox(const QString& prompt, const QString& title,
                                                 const QString& /*defaultText*/) {
    // Input and file prompts are logged with OKCancel and no icon, so every Call has the same
    // fields. Their default text, folder and filter are not recorded.
    calls_.push_back({Kind::Input, prompt, title, Icon::None, Buttons::OKCancel, std::nullopt});
    return next(inputs_);
}

std::optional<QString> ScriptedPrompts::OpenFileName(const QString& caption, const QString& /*folder*/,
                                                     const QString& /*filter*/) {
    calls_.push_back({Kind::OpenFile, caption, {}, Icon::None, Buttons::OKCancel, std::nullopt});
    return next(files_);
}

std::unique_ptr<ProgressTask> ScriptedProgress::begin(const QString& text, long long) {
    begun << text;
    auto task = std::make_unique<ScriptedTask>(cancelAt_);
    // Resetting here keeps the scripted cancel to this one task; later tasks never cancel unless
    // cancelAt is called again.
    cancelAt_ = -1;
    return task;
}

}  // namespace rv
