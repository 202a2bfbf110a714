#include "catalog/class_list_panel.h"

#include <optional>

#include "catalog/agreement_notice.h"
#include "catalog/class_rows.h"
#include "core/log.h"
#include "flow/login_session.h"
#include "net/service_requests.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/json_read.h"
#include "store/shown_text.h"
#include "ui/runtime/ui_thread.h"
#include "window/busy_mark.h"
#include "window/messages.h"
#include "window/typed_message.h"

namespace {

// Over the list when the agreement check got no answer that reads.
constexpr const char* kCheckFailedText = "协议确认失败，请检查网络后重试";

void SetLabel(CContainerUI* row, const char* name, const std::string& text) {
  if (CControlUI* label = row->FindSubControl(name)) label->SetText(ShownText(text));
}

// A class row's user data: the class id and the group's agreement id.
std::string ClassRowData(int classId, int agreementId) {
  Json::Value data(Json::objectValue);
  data["id"] = std::to_string(classId);
  data["xieyiid"] = std::to_string(agreementId);
  return StyledText(data);
}

}  // namespace

CListUI* ClassPanel0::List() { return dynamic_cast<CListUI*>(m_PaintManager.FindControl("wholelist")); }

void ClassPanel0::BuildClassList() {
  CListUI* list = List();
  if (list == nullptr) return;
  list->SetChildPadding(3);
  list->RemoveAll();
  // A copy: the list is built from what the session held at this moment.
  const Json::Value classes = AppSession::Instance().classesDoc;
  for (const Json::Value& group : ReadArray(classes, "list")) {
    if (!group.isObject()) continue;
    CContainerUI* groupRow = MakeGroupRow();
    list->Add(groupRow);
    SetLabel(groupRow, "label0", ReadString(group, "myClassName"));
    SetLabel(groupRow, "label1", "[ " + ReadString(group, "endDateTime") + " 到期 ]");
    const int agreementId = ReadNumber(group, "xieyiId");
    // A group without a list of classes is itself the one class.
    Json::Value members = group["myClassList"];
    if (!members.isArray()) {
      members = Json::Value(Json::arrayValue);
      members.append(group);
    }
    for (const Json::Value& item : members) {
      const std::optional<int> classId = ReadId(item, "myClassId");
      if (!classId) continue;  // nothing to open
      CContainerUI* classRow = MakeClassRow();
      list->Add(classRow);
      SetLabel(classRow, "label0", ReadString(item, "myClassName"));
      SetLabel(classRow, "label1", ReadString(item, "teacher"));
      classRow->SetUserData(ClassRowData(*classId, agreementId));
    }
  }
}

void ClassPanel0::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr || msg.pSender->GetName() != "goBtn") return;
  const CControlUI* row = msg.pSender->GetParent();
  Json::Value data;
  // A row whose user data does not parse opens nothing.
  if (row == nullptr || !ParseDocumentText(row->GetUserData(), data) || !data.isObject()) return;
  const std::string classId = ReadString(data, "id");
  if (classId.empty()) return;
  OpenClass(classId, ReadString(data, "xieyiid"));
}

void ClassPanel0::OpenClass(const std::string& classId, const std::string& agreementId) {
  // A failed check's message goes with the next class the student opens.
  if (!m_checkingAgreement) EndBusyMark(m_busyMark);
  if (agreementId != "0") {
    SendOpenClass(classId);
    return;
  }
  // Gated: the service must say the agreement is accepted. It is asked on a
  // worker, so the page keeps turning however long the service takes; one
  // check at a time, and its answer counts only for the login session that
  // asked.
  if (m_checkingAgreement) return;
  m_checkingAgreement = true;
  m_busyMark = BeginBusyMark(GetHWND(), BusyCover::kPanel);
  const UiGuard session = SessionGuard(CurrentSessionTicket());
  const bool started = StartWorkerThread([this, window = UiGuard::ForWindow(GetHWND()), session, classId] {
    Json::Value answer;
    SendServiceRequest(AgreementRequest(classId), answer);
    if (!IsServiceSuccess(answer)) {
      Log(LogLevel::kWarning, "catalog",
          "agreement of class " + classId + ": " +
              (IsServiceAnswer(answer) ? "refused, s=" + ReadText(answer, "s") : "no answer that reads"));
    }
    PostToUi(window, [this, session, classId, answer = std::move(answer)] {
      m_checkingAgreement = false;
      // A refusal is the school's answer; anything else says nothing of the agreement.
      const bool answered = IsServiceAnswer(answer);
      if (answered || !session.Holds()) EndBusyMark(m_busyMark);
      if (!session.Holds()) return;
      if (!answered) {
        ShowCheckFailure(classId);
      } else if (IsServiceSuccess(answer)) {
        SendOpenClass(classId);
      } else {
        CBaoguoxieyi notice;
        notice.ShowModalOver(GetHWND());
      }
    });
  });
  if (!started) {
    m_checkingAgreement = false;
    ShowCheckFailure(classId);
  }
}

void ClassPanel0::ShowCheckFailure(const std::string& classId) {
  ShowBusyFailure(m_busyMark, kCheckFailedText, [this, classId] { OpenClass(classId, "0"); });
}

void ClassPanel0::SendOpenClass(const std::string& classId) {
  SendTyped<WM_OPEN_CLASS>(::GetParent(GetHWND()), classId);
}
