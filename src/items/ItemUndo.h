#pragma once

#include <QtGlobal>

class WindowControls;
class ItemListModel;
class QUndoStack;

namespace items {

// Removes count items from position (counting from 1). With the window's undo
// stack the removal goes on it, so that Edit ▸ Undo puts the texts and their
// file names back where they were; without one they are simply removed. The
// status line says what went.
void removeItems(WindowControls& form, qsizetype position, qsizetype count);

// Edit ▸ Undo: puts back the latest removal still on the stack. Nothing while
// a batch run reads the list.
void undoRemoval(WindowControls& form);

// The most removals the stack keeps.
inline constexpr int kUndoLimit = 100;

} // namespace items
