#pragma once
// The row of one watch history entry, built in code. The caller adds it to
// its list, which then owns it. UI thread only.

#include "ui/skin/controls.h"

// An entry: "hor0" holds the book icon "label0", the class name "label1",
// the lesson title "label2" and how far it was watched "watched"; "hor1"
// holds the time "label3", the play button "btn0" and the delete button
// "btn1". The buttons' parents' parent is the row.
CContainerUI* MakeHistoryRow();
