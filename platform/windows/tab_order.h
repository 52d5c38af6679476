#pragma once
// The order in which Tab goes through a window's controls: the order its layouts show them, top to
// bottom and, within a row, left to right, each column of a side-by-side part gone through before
// the next; the pages of a tab widget follow its tab bar. Qt's own order is the order the controls
// were made in, which a window that fills a row's parts in another order (a value before the boxes
// to its left) or inserts a row above others gets wrong.

#include <vector>

class QWidget;

namespace ptl {

// The window's controls that take the focus with Tab, in their layouts' order. Controls placed
// outside any layout are left out.
std::vector<QWidget*> layoutTabOrder(QWidget* window);

// Makes Tab follow layoutTabOrder().
void setTabOrderFromLayout(QWidget* window);

} // namespace ptl
