#pragma once
// The small dialogs of downloading. UI thread only.

#include "window/skinned_dialog.h"

// "This lesson may not be downloaded": closes on "guanbi".
class CDays7 : public SkinnedDialog {
 public:
  CDays7();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "days7"; }
};

// The download was not granted: the school refused it, or its answer never
// came (then the notice says so and asks to check the network). Closes on
// "guanbi" or "queding".
class CDownloadFail0 : public SkinnedDialog {
 public:
  enum Reason { kRefused, kNoAnswer };
  explicit CDownloadFail0(Reason reason = kRefused);
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "downloadfail0"; }
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  const Reason m_reason;
};

// A new lesson is being downloaded: closes on "guanbi".
class CQuerenxiazaiPanel : public SkinnedDialog {
 public:
  CQuerenxiazaiPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "querenxiazai"; }
};

// Delete the chosen downloads? "queding" answers 1, "quxiao" and "guanbi" 0.
class CDelDownloadPanel : public SkinnedDialog {
 public:
  CDelDownloadPanel();
  void Notify(TNotifyUI& msg) override;

 protected:
  const char* GetWindowClassName() const override { return "deldownload"; }
};
