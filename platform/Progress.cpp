/*
 * Hands out a progress task: the given Progress's own, or, when there is none, a quiet task that
 * accepts every report and never reports cancellation.
 */
#include "platform/Progress.h"

namespace rv {

namespace {

class QuietTask final : public ProgressTask {
public:
    bool advance(long long) override { return true; }
    bool cancelled() const override { return false; }
};

}  // namespace

std::unique_ptr<ProgressTask> beginProgress(Progress* progress, const QString& text, long long total) {
    if (progress)
        return progress->begin(text, total);
    return std::make_unique<QuietTask>();
}

}  // namespace rv
