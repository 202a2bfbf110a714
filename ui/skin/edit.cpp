#include "ui/skin/edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <string_view>

#include "ui/runtime/native_host.h"
#include "ui/skin/attributes.h"
#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

constexpr DWORD kDefaultTextColor = 0xFF000000;

}  // namespace

struct CEditUI::Native {
  // Reports focus changes of the line edit; also the context of its
  // connections, so deleting it disconnects them.
  class Bridge : public QObject {
   public:
    Bridge(QLineEdit* edit, CEditUI* owner) : QObject(edit), m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
      CPaintManagerUI* manager = m_owner->m_pManager;
      if (manager == nullptr) return false;
      if (event->type() == QEvent::FocusIn) {
        manager->SetFocus(m_owner);
        manager->SendNotify(m_owner, DUI_MSGTYPE_SETFOCUS);
      } else if (event->type() == QEvent::FocusOut) {
        manager->SendNotify(m_owner, DUI_MSGTYPE_KILLFOCUS);
      }
      return false;
    }

   private:
    CEditUI* m_owner;
  };

  QPointer<QLineEdit> edit;
  QPointer<Bridge> bridge;
  // The look last applied, so it is set again only when it changes.
  DWORD textColor = 0;
  DWORD disabledTextColor = 0;
  DWORD bkColor = 0;
  int font = -2;
  UINT textStyle = 0;
};

CEditUI::CEditUI() = default;

CEditUI::~CEditUI() { DestroyNative(); }

const char* CEditUI::GetClass() const { return "EditUI"; }

std::string CEditUI::GetText() const {
  if (m_native && m_native->edit) return m_native->edit->text().toStdString();
  return m_sText;
}

void CEditUI::SetText(const std::string& text) {
  m_sText = text;
  if (m_native && m_native->edit) m_native->edit->setText(QString::fromStdString(text));
}

void CEditUI::SetPasswordMode(bool password) {
  m_bPassword = password;
  if (m_native && m_native->edit) m_native->edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void CEditUI::SetMaxChar(int max) {
  m_iMaxChar = max;
  if (m_native && m_native->edit) m_native->edit->setMaxLength(max);
}

void CEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  if (m_native && m_native->edit) m_native->edit->setReadOnly(readOnly);
}

void CEditUI::SetNativeBkColor(DWORD argb) {
  m_dwEditBkColor = argb;
  UpdateNative();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  UpdateNative();
}

void CEditUI::SetInternVisible(bool visible) {
  CLabelUI::SetInternVisible(visible);
  UpdateNative();
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  if (m_native && m_native->edit) m_native->edit->setEnabled(enabled);
}

void CEditUI::SetFocus() {
  CLabelUI::SetFocus();
  if (m_native && m_native->edit) m_native->edit->setFocus();
}

void CEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  if (manager != m_pManager) DestroyNative();
  CLabelUI::SetManager(manager, parent, init);
  if (m_native == nullptr) CreateNative();
  UpdateNative();
}

void CEditUI::SetAttribute(const char* name, const char* value) {
  const std::string_view n = name;
  if (n == "password") {
    SetPasswordMode(skin::ParseBool(value));
  } else if (n == "maxchar") {
    SetMaxChar(skin::ParseInt(value));
  } else if (n == "readonly") {
    SetReadOnly(skin::ParseBool(value));
  } else if (n == "nativebkcolor") {
    DWORD argb = 0;
    if (skin::ParseColor(value, argb)) SetNativeBkColor(argb);
  } else {
    CLabelUI::SetAttribute(name, value);
    UpdateNative();
  }
}

void CEditUI::CreateNative() {
  const HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  QWidget* host = hWnd ? NativeWidgetOf(hWnd) : nullptr;
  if (host == nullptr) return;
  m_native = std::make_unique<Native>();
  auto* edit = new QLineEdit(host);
  edit->hide();
  edit->setFrame(false);
  edit->setText(QString::fromStdString(m_sText));
  edit->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  edit->setMaxLength(m_iMaxChar);
  edit->setReadOnly(m_bReadOnly);
  edit->setEnabled(IsEnabled());
  auto* bridge = new Native::Bridge(edit, this);
  edit->installEventFilter(bridge);
  QObject::connect(edit, &QLineEdit::returnPressed, bridge, [this] {
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
  });
  QObject::connect(edit, &QLineEdit::textEdited, bridge, [this](const QString& text) {
    m_sText = text.toStdString();
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
  });
  m_native->edit = edit;
  m_native->bridge = bridge;
}

void CEditUI::DestroyNative() {
  if (m_native == nullptr) return;
  if (QLineEdit* edit = m_native->edit) {
    m_sText = edit->text().toStdString();
    delete m_native->bridge.data();
    edit->hide();
    // Later: this may run inside one of the line edit's own signals.
    edit->deleteLater();
  }
  m_native.reset();
}

void CEditUI::UpdateNative() {
  QLineEdit* edit = m_native ? m_native->edit.data() : nullptr;
  if (edit == nullptr) return;
  // Shown while this control and every parent are visible, and only the
  // part inside the parents' rectangles (a scrolled list).
  const RECT box = skin::Deflate(m_rcItem, m_rcTextPadding);
  RECT shown = box;
  bool visible = true;
  for (const CControlUI* c = this; c; c = c->GetParent()) {
    visible = visible && c->IsVisible();
    if (c != this) shown = skin::Intersection(shown, c->GetPos());
  }
  visible = visible && !shown.IsEmpty();
  if (visible) {
    edit->setGeometry(skin::ToQRect(box));
    if (shown == box) {
      edit->clearMask();
    } else {
      edit->setMask(QRegion(skin::ToQRect(shown).translated(-box.left, -box.top)));
    }
  }
  edit->setVisible(visible);

  Native& look = *m_native;
  if (look.textColor == m_dwTextColor && look.disabledTextColor == m_dwDisabledTextColor &&
      look.bkColor == m_dwEditBkColor && look.font == m_iFont && look.textStyle == m_uTextStyle) {
    return;
  }
  look.textColor = m_dwTextColor;
  look.disabledTextColor = m_dwDisabledTextColor;
  look.bkColor = m_dwEditBkColor;
  look.font = m_iFont;
  look.textStyle = m_uTextStyle;
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Text, QColor::fromRgba(m_dwTextColor ? m_dwTextColor : kDefaultTextColor));
  if (m_dwDisabledTextColor)
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(m_dwDisabledTextColor));
  palette.setColor(QPalette::Base, QColor::fromRgba(m_dwEditBkColor));  // 0: transparent
  edit->setPalette(palette);
  edit->setFont(skin::FontFor(m_pManager, m_iFont));
  const Qt::Alignment horizontal = (m_uTextStyle & DT_CENTER)  ? Qt::AlignHCenter
                                   : (m_uTextStyle & DT_RIGHT) ? Qt::AlignRight
                                                               : Qt::AlignLeft;
  edit->setAlignment(horizontal | Qt::AlignVCenter);
}
