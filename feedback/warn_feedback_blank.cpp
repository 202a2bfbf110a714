/*
 * Hands every notification to PostCloseAnswer with a table that pairs the closing button with its
 * answer.
 */
#include "feedback/warn_feedback_blank.h"

#include "window/close_buttons.h"

namespace {
constexpr CloseAnswer kDismiss[] = {{"guanbi", 0}};
}  // namespace

CWarnFeedbackBlank::CWarnFeedbackBlank()
    : SkinnedDialog("warnfeedbackblank.xml", "warnfeedbackblank", "WarnFeedbackBlank") {}

void CWarnFeedbackBlank::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kDismiss); }
