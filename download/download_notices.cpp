#include "download/download_notices.h"

#include "window/close_buttons.h"

namespace {
constexpr CloseAnswer kCloseOrConfirm[] = {{"guanbi", 1}, {"queding", 1}};
}  // namespace

CDays7::CDays7() : SkinnedDialog("days7.xml", "days7", "CDays7") {}
void CDays7::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }

CDownloadFail0::CDownloadFail0() : SkinnedDialog("downloadfail.xml", "downloadfail", "CDownloadFail0") {}
void CDownloadFail0::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kCloseOrConfirm); }

CQuerenxiazaiPanel::CQuerenxiazaiPanel() : SkinnedDialog("querenxiazai.xml", "querenxiazai", "CQuerenxiazaiPanel") {}
void CQuerenxiazaiPanel::Notify(TNotifyUI& msg) { CloseOnGuanbi(*this, msg); }

CDelDownloadPanel::CDelDownloadPanel() : SkinnedDialog("deldownload.xml", "deldownload", "CDelDownloadPanel") {}
void CDelDownloadPanel::Notify(TNotifyUI& msg) { PostCloseAnswer(*this, msg, kConfirmOrCancel); }
