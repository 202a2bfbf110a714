/*
 * Shows a vertical list and, given a row source, keeps controls only for the rows near the view.
 * SetPos works out that range from the scroll position and MakeRows fills it from rows still in
 * range, then spare ones of the same kind, then new ones from the source. m_items, m_rowIndexes
 * and m_rowKinds run in parallel, so they must change together. Without a source the last two stay
 * empty and the base class lays out the children.
 */
#include "ui/skin/list.h"

#include <algorithm>

#include "ui/skin/paint_manager.h"
#include "ui/skin/render.h"

namespace {

// Rows made beyond each edge of the view, so that a short scroll shows rows
// that are ready.
constexpr int kRowsBeyondView = 4;

}  // namespace

CListUI::CListUI() { m_bVScroll = true; }

CListUI::~CListUI() {
  for (const Spare& spare : m_spares) delete spare.row;
}

const char* CListUI::GetClass() const { return "ListUI"; }

void CListUI::SetRowSource(ListRowSource* source, int rowHeight) {
  RemoveAll();
  m_rowIndexes.clear();
  m_rowKinds.clear();
  for (const Spare& spare : m_spares) delete spare.row;
  m_spares.clear();
  m_source = source;
  // At least 1, since SetPos divides by the stride built on it.
  m_rowHeight = std::max(1, rowHeight);
}

void CListUI::ResetRows() {
  if (m_source == nullptr) return;
  // The source may have changed already: each row goes aside as the kind it was made for.
  for (int i = 0; i < GetCount(); ++i) PutAside(m_items[i], m_rowKinds[i]);
  m_items.clear();
  m_rowIndexes.clear();
  m_rowKinds.clear();
  m_iScrollPos = 0;
  NeedUpdate();
}

void CListUI::RefreshRow(int index) {
  // A made row implies a source, as only MakeRows fills m_rowIndexes, so m_source needs no check.
  if (CControlUI* row = MadeRow(index)) m_source->ShowRow(row, index);
}

CControlUI* CListUI::MadeRow(int index) const {
  const auto it = std::lower_bound(m_rowIndexes.begin(), m_rowIndexes.end(), index);
  return it != m_rowIndexes.end() && *it == index ? m_items[it - m_rowIndexes.begin()] : nullptr;
}

int CListUI::RowIndexOf(const CControlUI* row) const {
  const auto it = std::find(m_items.begin(), m_items.end(), row);
  return it == m_items.end() || m_source == nullptr ? -1 : m_rowIndexes[it - m_items.begin()];
}

int CListUI::RowCount() const { return m_source ? m_source->RowCount() : GetCount(); }

int CListUI::RowOf(const CControlUI* control) const {
  while (control && control->GetParent() != this) control = control->GetParent();
  if (control == nullptr) return -1;
  const auto it = std::find(m_items.begin(), m_items.end(), control);
  if (it == m_items.end()) return -1;
  const auto at = it - m_items.begin();
  return m_source ? m_rowIndexes[at] : static_cast<int>(at);
}

CControlUI* CListUI::ScrollRowIntoView(int index) {
  if (index < 0 || index >= RowCount()) return nullptr;
  if (m_source == nullptr) {
    CControlUI* row = m_items[index];
    const RECT view = ContentRect();
    const RECT& rc = row->GetPos();
    if (rc.top < view.top) {
      SetScrollPos(m_iScrollPos - (view.top - rc.top));
    } else if (rc.bottom > view.bottom) {
      // The smaller distance keeps the top of a row taller than the view in sight: with a view
      // from 0 to 100 and a row from 90 to 220, it scrolls by 90, not 120.
      SetScrollPos(m_iScrollPos + std::min(rc.bottom - view.bottom, rc.top - view.top));
    }
    return row;
  }
  const int top = index * RowStride();
  const int view = ContentRect().Height();
  if (top < m_iScrollPos) {
    m_iScrollPos = top;
  } else if (top + m_rowHeight > m_iScrollPos + view) {
    // Puts the row's bottom on the view's lower edge: for top 200, height 20 and a view of 100 the
    // position becomes 120.
    m_iScrollPos = top + m_rowHeight - view;
  }
  SetPos(m_rcItem, false);  // clamps the position and makes the rows
  Invalidate();
  return MadeRow(index);
}

std::vector<std::pair<int, CControlUI*>> CListUI::SampleRows() {
  std::vector<std::pair<int, CControlUI*>> samples;
  if (m_source == nullptr) return samples;
  for (int i = 0; i < m_source->RowCount(); ++i) {
    const int kind = m_source->RowKind(i);
    if (std::any_of(samples.begin(), samples.end(), [kind](const auto& sample) { return sample.first == kind; })) {
      continue;
    }
    CControlUI* row = MadeRow(i);
    if (row == nullptr) {
      row = TakeSpare(kind);
      m_source->ShowRow(row, i);
      // The row goes straight back to the spares, so the list still owns it while the caller reads
      // it.
      m_spares.push_back({kind, row});
    }
    samples.emplace_back(kind, row);
  }
  return samples;
}

CControlUI* CListUI::TakeSpare(int kind) {
  const auto it = std::find_if(m_spares.rbegin(), m_spares.rend(), [kind](const Spare& s) { return s.kind == kind; });
  if (it == m_spares.rend()) return m_source->MakeRow(kind);
  CControlUI* row = it->row;
  // A reverse iterator's base is one element further on, so the step before base() makes it point
  // at the found row itself.
  m_spares.erase(std::next(it).base());
  return row;
}

void CListUI::PutAside(CControlUI* row, int kind) {
  if (m_pManager) {
    m_pManager->ReapObjects(row);  // which detaches it
  } else {
    row->SetManager(nullptr, nullptr, false);
  }
  m_spares.push_back({kind, row});
}

void CListUI::MakeRows(int first, int end) {
  std::vector<CControlUI*> items;
  std::vector<int> indexes;
  std::vector<int> kinds;
  std::size_t kept = 0;
  // Leaving rows go aside first, so that the loop below can reuse them: going from rows 0-9 to
  // rows 3-12, the controls of 0, 1 and 2 can serve 10, 11 and 12 if the kinds match.
  for (int i = 0; i < GetCount(); ++i) {
    if (m_rowIndexes[i] < first || m_rowIndexes[i] >= end) PutAside(m_items[i], m_rowKinds[i]);
  }
  for (int index = first; index < end; ++index) {
    while (kept < m_rowIndexes.size() && m_rowIndexes[kept] < index) ++kept;
    const bool made = kept < m_rowIndexes.size() && m_rowIndexes[kept] == index;
    CControlUI* row = made ? m_items[kept] : nullptr;
    const int kind = made ? m_rowKinds[kept] : m_source->RowKind(index);
    if (row == nullptr) {
      // Shown while detached, so that what it changes asks no new layout of the window.
      row = TakeSpare(kind);
      m_source->ShowRow(row, index);
      if (m_pManager) {
        m_pManager->InitControls(row, this);
      } else {
        row->SetManager(nullptr, this, false);
      }
      row->SetInternVisible(IsVisible());
    }
    items.push_back(row);
    indexes.push_back(index);
    kinds.push_back(kind);
  }
  m_items.swap(items);
  m_rowIndexes.swap(indexes);
  m_rowKinds.swap(kinds);
}

void CListUI::SetPos(RECT rc, bool needInvalidate) {
  if (m_source == nullptr) {
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    return;
  }
  CControlUI::SetPos(rc, needInvalidate);
  const int count = m_source->RowCount();
  const int stride = RowStride();
  const RECT inner = skin::Deflate(rc, m_rcInset);
  // No padding follows the last row: 10 rows of 20 with padding 2 take 10 * 22 - 2 = 218 pixels.
  // This comes before the range is worked out because it may change the scroll position.
  UpdateScrollRange(count > 0 ? count * stride - m_iChildPadding : 0, inner.Height());
  const RECT content = ContentRect();
  const int first = std::max(0, m_iScrollPos / stride - kRowsBeyondView);
  // Rounds up so that a partly visible last row counts: scrolled to 50 with height 100 and stride
  // 22, (50 + 100 + 21) / 22 = 7, and with 4 more the end is 11 if there are that many rows.
  const int end = std::min(count, (m_iScrollPos + content.Height() + stride - 1) / stride + kRowsBeyondView);
  MakeRows(first, std::max(first, end));
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const int top = content.top + m_rowIndexes[i] * stride - m_iScrollPos;
    m_items[i]->SetPos({content.left, top, content.right, top + m_rowHeight}, false);
  }
}
