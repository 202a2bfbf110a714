#pragma once
// CListUI: a vertical list of rows with a scroll bar. Its rows are either
// children added like those of any container, or made by the list itself
// from a row source, only for the rows in view and a few beyond, as it
// scrolls: a list of ten thousand rows then holds a few dozen row controls.
// Its children are then the row controls it made, in row order, and are the
// list's own: nothing is added to or removed from it but by the list.
// UI thread only.

#include <utility>
#include <vector>

#include "ui/skin/container.h"

// What a list that makes its rows asks of their owner, which keeps what the
// rows show (their texts and check states) and shows it in whichever row
// control the list hands it.
class ListRowSource {
 public:
  virtual ~ListRowSource() = default;
  // The number of rows.
  virtual int RowCount() const = 0;
  // The kind of row `index`: a row control is made for one kind and reused
  // only for rows of that kind. Rows of one kind hold the same named controls.
  virtual int RowKind(int index) const = 0;
  // A new, empty row control of `kind`; the list owns it.
  virtual CControlUI* MakeRow(int kind) = 0;
  // Shows row `index` in `row`, a control made for its kind, fresh or shown
  // before for another row.
  virtual void ShowRow(CControlUI* row, int index) = 0;
};

class CListUI : public CVerticalLayoutUI {
 public:
  CListUI();
  ~CListUI() override;
  const char* GetClass() const override;

  // Makes the rows from `source` (null: back to children added in code),
  // each `rowHeight` pixels high across the list, with the child padding
  // between them, and scrolls to the top. The source outlives the list or
  // is replaced first.
  void SetRowSource(ListRowSource* source, int rowHeight);
  const ListRowSource* GetRowSource() const { return m_source; }
  // The source's rows changed (their number, kinds or what they show): every
  // row is shown anew at the next layout, from the top.
  void ResetRows();
  // Shows row `index` anew if it has a row control now.
  void RefreshRow(int index);
  // The row control showing row `index` now, or null.
  CControlUI* MadeRow(int index) const;
  // The row that the made row control `row` shows, or -1.
  int RowIndexOf(const CControlUI* row) const;
  // The number of rows: the source's, or the children added in code.
  int RowCount() const;
  // The row that holds `control` (a row control or a control inside one), or -1.
  int RowOf(const CControlUI* control) const;
  // Scrolls as little as needed for row `index` to be in view and returns
  // its row control, laid out; null for an index out of range. Also for
  // rows added in code.
  CControlUI* ScrollRowIntoView(int index);
  // A row control of each kind of the source's rows, showing its first row
  // of that kind, for reading which named controls that kind holds; the
  // pairs are (kind, row). Made rows are used where there are; the others
  // are spare rows outside the list, valid until the next layout.
  std::vector<std::pair<int, CControlUI*>> SampleRows();

  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  int RowStride() const { return m_rowHeight + m_iChildPadding; }
  // Makes the rows [first, end) and only those: rows that leave are kept
  // aside for reuse, rows that come are shown in a row of their kind.
  void MakeRows(int first, int end);
  // A row control of `kind` taken from the spare ones, or a new one.
  CControlUI* TakeSpare(int kind);
  void PutAside(CControlUI* row, int kind);

  ListRowSource* m_source = nullptr;
  int m_rowHeight = 0;
  std::vector<int> m_rowIndexes;  // the row each of m_items shows, ascending
  std::vector<int> m_rowKinds;    // the kind each of m_items was made for
  struct Spare {
    int kind;
    CControlUI* row;  // detached from the window, owned by the list
  };
  std::vector<Spare> m_spares;
};
