/*
 * Places a container's children one after the other, downwards or to the right, with the same code
 * for both directions. LayOutLine first measures the children, then sets the scroll range, shares
 * the space left among children without a size of their own, and finally gives each visible one
 * its rectangle. It reads m_rcItem, so both SetPos methods store the new rectangle before calling
 * it.
 */
#include <algorithm>

#include "ui/skin/container.h"
#include "ui/skin/render.h"

namespace {

// The lower limit wins if the two cross: 5 with limits 10 and 8 gives 10.
int ClampSize(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }

// Reads sizes and sides of a control along the layout's main axis (the
// direction children follow each other) or across it.
struct Axis {
  bool vertical;

  int Main(SIZE s) const { return vertical ? s.cy : s.cx; }
  int Cross(SIZE s) const { return vertical ? s.cx : s.cy; }
  int MainBefore(const RECT& r) const { return vertical ? r.top : r.left; }
  int MainAfter(const RECT& r) const { return vertical ? r.bottom : r.right; }
  int CrossBefore(const RECT& r) const { return vertical ? r.left : r.top; }
  int CrossAfter(const RECT& r) const { return vertical ? r.right : r.bottom; }
  int ClampMain(const CControlUI* c, int v) const {
    return vertical ? ClampSize(v, c->GetMinHeight(), c->GetMaxHeight())
                    : ClampSize(v, c->GetMinWidth(), c->GetMaxWidth());
  }
  int ClampCross(const CControlUI* c, int v) const {
    return vertical ? ClampSize(v, c->GetMinWidth(), c->GetMaxWidth())
                    : ClampSize(v, c->GetMinHeight(), c->GetMaxHeight());
  }
  int MinMain(const CControlUI* c) const { return vertical ? c->GetMinHeight() : c->GetMinWidth(); }
  int MinCross(const CControlUI* c) const { return vertical ? c->GetMinWidth() : c->GetMinHeight(); }
  RECT Make(int mainStart, int mainSize, int crossStart, int crossSize) const {
    return vertical ? RECT{crossStart, mainStart, crossStart + crossSize, mainStart + mainSize}
                    : RECT{mainStart, crossStart, mainStart + mainSize, crossStart + crossSize};
  }
};

// Hidden children take no space or gap; floating ones are placed by SetFloatPos and do not move
// the others.
bool InLine(const CControlUI* c) { return c->IsVisible() && !c->IsFloat(); }

}  // namespace

void CContainerUI::LayOutLine(bool vertical) {
  const Axis axis{vertical};
  const RECT inner = skin::Deflate(m_rcItem, m_rcInset);
  // Every pass below asks EstimateSize with this same size, not with the content area found later,
  // so that a child is measured on the same terms each time.
  const SIZE available{inner.Width(), inner.Height()};

  // What fixed children, paddings and gaps take, and how many children share the rest.
  int fixed = 0;
  int stretchMin = 0;
  int stretchCount = 0;
  int count = 0;
  int crossNeeded = 0;
  for (CControlUI* item : m_items) {
    if (!InLine(item)) continue;
    const RECT pad = item->GetPadding();
    const SIZE size = item->EstimateSize(available);
    fixed += axis.MainBefore(pad) + axis.MainAfter(pad);
    // A size of 0 or less along the line marks a child that stretches.
    if (axis.Main(size) > 0) {
      fixed += axis.ClampMain(item, axis.Main(size));
    } else {
      ++stretchCount;
      // Stretching children count with their minimum only, so they add to the scroll range no more
      // than they cannot do without.
      stretchMin += axis.MinMain(item);
    }
    const int cross = axis.Cross(size) > 0 ? axis.ClampCross(item, axis.Cross(size)) : axis.MinCross(item);
    crossNeeded = std::max(crossNeeded, axis.CrossBefore(pad) + cross + axis.CrossAfter(pad));
    ++count;
  }
  // Gaps lie only between children: three of them with a child padding of 5 take 10.
  if (count > 1) fixed += (count - 1) * m_iChildPadding;

  // Only the height scrolls, in both directions of layout: the sum of the children in a column,
  // the tallest child with its padding in a row.
  UpdateScrollRange(vertical ? fixed + stretchMin : crossNeeded, inner.Height());
  const RECT content = ContentRect();
  const int mainSpace = axis.Main({content.Width(), content.Height()});
  const int crossSpace = axis.Cross({content.Width(), content.Height()});

  // An even share for stretching children; those that min or max size keep
  // from it take their limit and the others share what is left.
  int rest = std::max(0, mainSpace - fixed);
  int sharing = stretchCount;
  int share = sharing > 0 ? rest / sharing : 0;
  if (stretchCount > 0) {
    int pinnedSize = 0;
    int pinned = 0;
    for (CControlUI* item : m_items) {
      if (!InLine(item) || axis.Main(item->EstimateSize(available)) > 0) continue;
      const int size = axis.ClampMain(item, share);
      // For example, 300 among three children gives a share of 100. If one has a maximum of 40, it
      // is pinned there, and the other two share 260, 130 each.
      if (size != share) {
        pinnedSize += size;
        ++pinned;
      }
    }
    if (pinned > 0) {
      sharing = stretchCount - pinned;
      rest = std::max(0, rest - pinnedSize);
      share = sharing > 0 ? rest / sharing : 0;
    }
  }

  const int scroll = vertical ? m_iScrollPos : 0;
  int pos = axis.MainBefore(content) - scroll;
  // The scroll position always moves children vertically, which is across the line in a row.
  const int crossStart = axis.CrossBefore(content) - (vertical ? 0 : m_iScrollPos);
  int shared = 0;
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(item);
      continue;
    }
    const RECT pad = item->GetPadding();
    const SIZE size = item->EstimateSize(available);
    int main = 0;
    if (axis.Main(size) > 0) {
      main = axis.ClampMain(item, axis.Main(size));
    } else {
      main = axis.ClampMain(item, share);
      // The last child at the even share also takes the rounding remainder.
      if (main == share && ++shared == sharing) main = axis.ClampMain(item, rest - share * (sharing - 1));
    }
    const int crossPad = axis.CrossBefore(pad) + axis.CrossAfter(pad);
    // A child without a size across the line fills the space less its own padding, within its
    // limits.
    const int cross = axis.ClampCross(item, axis.Cross(size) > 0 ? axis.Cross(size) : crossSpace - crossPad);
    pos += axis.MainBefore(pad);
    item->SetPos(axis.Make(pos, main, crossStart + axis.CrossBefore(pad), cross), false);
    pos += main + axis.MainAfter(pad) + m_iChildPadding;
  }
}

const char* CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  LayOutLine(true);
}

const char* CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  LayOutLine(false);
}
