#pragma once
// The user's commands that wait with events handled on the user-interface thread: the settings
// save and the backup (each rebuilds the tree) and closing the book (its box, slide and the
// end of a confirmed mail). A click on one of them while another waits runs right after it
// ends, in the order of the clicks, so each ends with its own line; from the moment the close
// is confirmed the clicks still waiting are dropped.
#include "platform/waits.h"

inline platform::Turn &CommandTurn()
{
    static platform::Turn turn;
    return turn;
}
