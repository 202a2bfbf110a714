/*
 * Fills a list with the session's history and answers the clicks on its buttons. Each row carries
 * its own entry as JSON text in its user data; a click climbs from the button to the row and
 * parses that text back, so no position in the history is kept that a removal could shift. Playing
 * hands the entry to the parent window, while removing changes both the list and the stored
 * history.
 */
#include "history/history_panel.h"

#include "history/history_rows.h"
#include "store/app_session.h"
#include "store/documents.h"
#include "store/download_store.h"
#include "store/history.h"
#include "store/json_read.h"
#include "store/play_positions.h"
#include "store/shown_text.h"
#include "window/typed_message.h"

namespace {

void SetLabel(CContainerUI* row, const char* name, const std::string& text) {
  if (CControlUI* label = row->FindSubControl(name)) label->SetText(ShownText(text));
}

// The entry a row was built from; false when its text is not an entry.
bool RowEntry(const CControlUI* row, Json::Value& entry) {
  return row != nullptr && ParseDocumentText(row->GetUserData(), entry) && entry.isObject();
}

}  // namespace

CListUI* CHistoryPanel::List() { return dynamic_cast<CListUI*>(m_PaintManager.FindControl("wholelist")); }

void CHistoryPanel::BuildHistoryList() {
  CListUI* list = List();
  if (list == nullptr) return;
  list->SetChildPadding(3);
  list->RemoveAll();
  AppSession& session = AppSession::Instance();
  const Json::Value entries = HistoryEntries(session);
  const bool online = session.loginMode == "zaixian";
  // The history keeps the oldest first; the page shows the newest first.
  for (Json::ArrayIndex i = entries.size(); i-- > 0;) {
    const Json::Value& entry = entries[i];
    // A skipped entry gets no row, so a row's place in the list need not match its entry's place
    // in the history.
    if (!entry.isObject()) continue;
    CContainerUI* row = MakeHistoryRow();
    list->Add(row);
    SetLabel(row, "label1", ReadString(entry, "classname"));
    SetLabel(row, "label2", ReadString(entry, "coursename"));
    SetLabel(row, "label3", ReadString(entry, "time"));
    const std::string courseid = ReadText(entry, "courseid");
    const std::optional<PlayPosition> left = session.playPositions.Find(courseid);
    // Without a stored position the label is still set, to empty text, because the new row shows a
    // placeholder there.
    SetLabel(row, "watched", left ? WatchedText(*left) : std::string());
    // Offline only a downloaded lesson plays (from its file); online the
    // service gives the others' video.
    const bool playable =
        online || session.downloads.DownloadedFile(courseid, ReadText(entry, "chapterid"), ReadText(entry, "classid"))
                      .has_value();
    if (CControlUI* play = row->FindSubControl("btn0")) play->SetEnabled(playable);
    // PlayRow and RemoveRow work from this text alone, so it must hold the members they need, such
    // as "courseid".
    row->SetUserData(StyledText(entry));
  }
}

void CHistoryPanel::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "shanchu") {
    RemoveAllRows();
    return;
  }
  if (name != "btn0" && name != "btn1") return;
  const CControlUI* layout = msg.pSender->GetParent();
  CControlUI* row = layout ? layout->GetParent() : nullptr;
  CListUI* list = List();
  // The row is two parents above the button; requiring the list as its parent rejects a button of
  // the same name elsewhere in the page.
  if (list == nullptr || row == nullptr || row->GetParent() != list) return;
  if (name == "btn0") {
    PlayRow(row);
  } else {
    RemoveRow(list, row);
  }
}

void CHistoryPanel::PlayRow(const CControlUI* row) {
  Json::Value entry;
  if (!RowEntry(row, entry)) return;
  SendTyped<WM_PLAY_LESSON>(::GetParent(GetHWND()), entry);
}

void CHistoryPanel::RemoveRow(CListUI* list, CControlUI* row) {
  Json::Value entry;
  // The entry is read while the row still belongs to the list. When its text cannot be parsed, the
  // row disappears but the history stays unchanged.
  const bool known = RowEntry(row, entry);
  // The row goes in any case; the list frees it after this click is done.
  list->Remove(row);
  if (known) RemoveHistoryEntry(AppSession::Instance(), ReadText(entry, "courseid"));
}

void CHistoryPanel::RemoveAllRows() {
  if (CListUI* list = List()) list->RemoveAll();
  // Runs even when the skin has no list, so the history is emptied either way.
  ClearHistory(AppSession::Instance());
}
