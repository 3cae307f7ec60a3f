/*
 * Reads combo box items by looking the unit up and querying its widget inside RunOnUiThread(),
 * with the result carried out through a captured local.
 */
#include "platform/combo.h"

#include "platform/threads.h"
#include "platform/units_p.h"

namespace platform {
namespace {
ComboBoxWidget *ComboOf(const Unit &combo)
{
    // Null when the unit is missing or is no combo box; callers then keep their empty text or 0.
    return dynamic_cast<ComboBoxWidget *>(FindUnit(combo.window(), combo.name()));
}
} // namespace

QString GetComboItemText(const Unit &combo, int index)
{
    QString text;
    RunOnUiThread([&] {
        ComboBoxWidget *c = ComboOf(combo);
        if (c && index >= 0 && index < c->count())
            text = c->itemText(index);
    });
    return text;
}

int GetComboItemCount(const Unit &combo)
{
    int count = 0;
    RunOnUiThread([&] {
        if (ComboBoxWidget *c = ComboOf(combo))
            count = c->count();
    });
    return count;
}

} // namespace platform
