#pragma once
// Internal to the runtime: the Qt widget that carries a window. It turns Qt
// events into window messages for the window procedure and owns the window's
// timers.

#include <QPoint>
#include <QWidget>

#include <map>

#include "ui/runtime/win_types.h"

class HostWidget : public QWidget {
 public:
  HostWidget(HWND handle, QWidget* parent, Qt::WindowFlags flags);

  HWND Handle() const { return handle_; }

  // WM_TIMER with wParam = id every `elapseMs`; an existing id is restarted.
  void StartTimer(UINT_PTR id, UINT elapseMs);
  bool StopTimer(UINT_PTR id);
  void StopAllTimers();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool IsCaptionAt(const QPoint& globalPos);
  void SendSize();

  HWND handle_;
  std::map<int, UINT_PTR> timers_;  // Qt timer id -> window timer id
  // Caption drag done by hand where the window system cannot move windows.
  bool dragging_ = false;
  QPoint dragOffset_;
};
