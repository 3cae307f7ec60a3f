#pragma once
// Combo box items by position.
#include "platform/window.h"

namespace platform {

// The text of the item at index (0-based); the empty text when there is no such item.
QString GetComboItemText(const Unit &combo, int index);
int GetComboItemCount(const Unit &combo);

} // namespace platform
