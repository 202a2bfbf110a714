/*
 * The slider inherits the range, value and fill from the progress bar and adds the thumb geometry,
 * mouse state and thumb images. Both override SetAttribute and PaintStatusImage, handling their
 * own part and relying on the base class for the rest.
 */
#pragma once
// CProgressUI: a bar filled to its value; CSliderUI: a progress bar with a
// thumb that the user drags or clicks ("valuechanged" on release). UI thread
// only.

#include <string>

#include "ui/skin/label.h"

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  const char* GetClass() const override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int value);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int value);
  int GetValue() const { return m_nValue; }
  void SetValue(int value);  // kept within min..max
  void SetForeImage(const std::string& image);
  const std::string& GetForeImage() const { return m_sForeImage; }

  void SetAttribute(const char* name, const char* value) override;

 protected:
  void PaintStatusImage(PaintContext& ctx) override;

  bool m_bHorizontal = true;
  int m_nMin = 0;
  int m_nMax = 100;
  // Written only by SetValue, so that a change is clamped, repainted and announced together.
  int m_nValue = 0;
  SharedString m_sForeImage;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  const char* GetClass() const override;

  void SetThumbSize(SIZE size);
  SIZE GetThumbSize() const { return m_szThumb; }
  RECT GetThumbRect() const;
  void SetThumbImage(const std::string& image);
  void SetThumbHotImage(const std::string& image);
  void SetThumbPushedImage(const std::string& image);

  void SetEnabled(bool enabled = true) override;
  void SetAttribute(const char* name, const char* value) override;
  void DoEvent(TEventUI& event) override;

 protected:
  void PaintStatusImage(PaintContext& ctx) override;
  // Inverse of GetThumbRect, so both must use the same track length: control size less thumb size.
  int ValueAt(POINT pt) const;

  SIZE m_szThumb{10, 10};
  // UISTATE_* bits; the captured bit marks a drag, and disabling the control clears them all.
  UINT m_uButtonState = 0;
  SharedString m_sThumbImage;
  // If empty, the plain thumb image is drawn instead.
  SharedString m_sThumbHotImage;
  SharedString m_sThumbPushedImage;
};
