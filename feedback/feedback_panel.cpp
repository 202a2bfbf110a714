/*
 * Runs the feedback form: collects the ticked problems and the free text, sends them to the
 * service and shows how it went. Notify leads a click to Submit, which reads the controls on the
 * UI thread and leaves the request to a worker thread. The result comes back through PostToUi to
 * FinishSubmit, which closes the form or lets the user try again.
 */
#include "feedback/feedback_panel.h"

#include <json/value.h>

#include "feedback/os_name.h"
#include "feedback/warn_feedback_blank.h"
#include "net/service_requests.h"
#include "store/documents.h"
#include "ui/runtime/ui_thread.h"
#include "ui/skin/controls.h"
#include "window/close_buttons.h"

namespace {

constexpr CloseAnswer kCancel[] = {{"guanbi", 0}, {"quxiao", 0}};

constexpr const char* kNotSentText = "发送失败，请检查网络后重试";

struct Problem {
  const char* box;
  const char* text;  // as the school's support reads it, ending in one blank
};
// Texts are joined in this order: with check0 and check4 ticked the content begins "内存占用过高 其他 ".
constexpr Problem kProblems[] = {
    {"check0", "内存占用过高 "}, {"check1", "播放失败 "}, {"check2", "播放不流畅，卡 "},
    {"check3", "使用中崩溃 "},   {"check4", "其他 "},
};

}  // namespace

CFeedbackPanel::CFeedbackPanel() : SkinnedDialog("feedback.xml", "feedbackui", "FeedbackPanel") {}

void CFeedbackPanel::Notify(TNotifyUI& msg) {
  if (PostCloseAnswer(*this, msg, kCancel)) return;
  if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender->GetName() == "tijiao") Submit(*msg.pSender);
}

std::string CFeedbackPanel::Content() {
  std::string content;
  for (const Problem& problem : kProblems) {
    const auto* box = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl(problem.box));
    // The cast gives null for a control that is missing from the skin or is no check box, and that
    // problem is left out.
    if (box != nullptr && box->GetCheck()) content += problem.text;
  }
  if (const CControlUI* text = m_PaintManager.FindControl("yijianjianyi")) content += text->GetText();
  return content;
}

void CFeedbackPanel::Submit(CControlUI& button) {
  const std::string content = Content();
  // One ticked box is enough, as its text alone makes the content non-empty; the contact field is
  // not required.
  if (content.empty()) {
    CWarnFeedbackBlank warning;
    warning.ShowModalOver(GetHWND());
    return;
  }
  Json::Value document;
  document["content"] = content;
  const CControlUI* contact = m_PaintManager.FindControl("lianxifangshi");
  document["contact"] = contact ? contact->GetText() : "";

  // Keeps a second click from sending the form again while the request runs. FinishSubmit enables
  // the button again only after a failure.
  button.SetEnabled(false);
  ShowNotice(false);
  const HWND window = GetHWND();
  // The form lives as long as its window: a step that finds the window gone
  // (the form was cancelled meanwhile) is dropped.
  const bool started = StartWorkerThread([this, guard = UiGuard::ForWindow(window), document]() mutable {
    document["dperationSystem"] = GetOsName();  // reads os-release: not on the UI thread
    Json::Value answer;
    // The answer is looked at only when the request itself succeeded; an answer that reports no
    // success counts as not sent.
    const bool sent = SendServiceRequest(FeedbackRequest(StyledText(document)), answer) && IsServiceSuccess(answer);
    PostToUi(guard, [this, sent] { FinishSubmit(sent); });
  });
  // With no worker nobody would post a result, so the failure is shown from here and the button
  // does not stay disabled.
  if (!started) FinishSubmit(false);
}

void CFeedbackPanel::FinishSubmit(bool sent) {
  // The close message is posted, so it is handled after this method has returned. It carries 1,
  // where the kCancel entries carry 0.
  if (sent) {
    ::PostMessage(GetHWND(), WM_CLOSE, 1);
    return;
  }
  // The fields keep what was entered, so another click sends it again.
  if (CControlUI* button = m_PaintManager.FindControl("tijiao")) button->SetEnabled(true);
  ShowNotice(true);
}

void CFeedbackPanel::ShowNotice(bool shown) {
  CControlUI* notice = m_PaintManager.FindControl("notice");
  if (notice == nullptr) return;
  if (shown) notice->SetText(kNotSentText);
  notice->SetVisible(shown);
}
