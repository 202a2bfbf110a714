/*
 * Four small skinned dialogs that differ in their skin file and in how a click closes them. Two
 * close through CloseOnGuanbi, while the other two post an answer looked up from a table of button
 * names. The failure notice can also replace its skin's wording once the window is created.
 */
#include "download/download_notices.h"

#include "window/close_buttons.h"

namespace {
// Both buttons give 1, so the caller cannot tell from the answer which one was pressed.
constexpr CloseAnswer kCloseOrConfirm[] = {{"guanbi", 1}, {"queding", 1}};
constexpr const char* kNoAnswerHeadline = "下载请求未完成";
constexpr const char* kNoAnswerDetail = "没有收到服务器的答复，可能是网络中断或服务器繁忙，请检查网络后重试。";
}  // namespace

CDays7::CDays7() : SkinnedDialog("days7.xml", "days7", "CDays7") {}
void CDays7::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }

CDownloadFail0::CDownloadFail0(Reason reason)
    : SkinnedDialog("downloadfail.xml", "downloadfail", "CDownloadFail0"), m_reason(reason) {}

LRESULT CDownloadFail0::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The base class goes first, so that the controls looked up below exist; its result is returned
  // unchanged.
  const LRESULT result = SkinnedDialog::OnCreate(uMsg, wParam, lParam, bHandled);
  // The skin words the refusal.
  if (m_reason == kNoAnswer) {
    if (CControlUI* headline = m_PaintManager.FindControl("headline")) headline->SetText(kNoAnswerHeadline);
    if (CControlUI* detail = m_PaintManager.FindControl("detail")) detail->SetText(kNoAnswerDetail);
  }
  return result;
}
void CDownloadFail0::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kCloseOrConfirm); }

CQuerenxiazaiPanel::CQuerenxiazaiPanel() : SkinnedDialog("querenxiazai.xml", "querenxiazai", "CQuerenxiazaiPanel") {}
void CQuerenxiazaiPanel::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }

CDelDownloadPanel::CDelDownloadPanel() : SkinnedDialog("deldownload.xml", "deldownload", "CDelDownloadPanel") {}
void CDelDownloadPanel::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kConfirmOrCancel); }
