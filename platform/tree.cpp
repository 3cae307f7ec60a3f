// Tree box operations: items addressed by their depth-first index over the whole tree.
#include "platform/threads.h"
#include "platform/units_p.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr int ValueRole = Qt::UserRole;
constexpr int PictureRole = Qt::UserRole + 1;
constexpr int SelectedPictureRole = Qt::UserRole + 2;

template <class R, class F>
R OnTree(const Unit &tree, R fallback, F fn)
{
    R result = fallback;
    RunOnUiThread([&] {
        if (auto *t = dynamic_cast<TreeWidget *>(FindUnit(tree.window(), tree.name())))
            result = fn(*t);
    });
    return result;
}

QIcon ItemIcon(const TreeWidget &t, int picture, int selectedPicture)
{
    QIcon icon;
    auto addMode = [&](int index, QIcon::Mode mode) {
        if (index >= 0 && index < t.images.size())
            icon.addPixmap(t.images.at(index).pixmap(QSize(16, 15)), mode);
    };
    addMode(picture, QIcon::Normal);
    addMode(selectedPicture, QIcon::Selected);
    return icon;
}

// The last item of the subtree under item (the item itself when it has no children).
QTreeWidgetItem *LastDescendant(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *next = item; next;
         next = next->childCount() > 0 ? next->child(next->childCount() - 1) : nullptr)
        item = next;
    return item;
}

// Whether the view shows the item's row: every item above it is expanded.
bool RowShown(const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

} // namespace

bool ClearTree(const Unit &tree)
{
    return OnTree(tree, false, [](TreeWidget &t) {
        const QSignalBlocker blocker(&t);
        t.clearOrder();
        t.clear();
        return true;
    });
}

int AddTreeItem(const Unit &tree, int parent, const QString &text, int picture, std::optional<int> selectedPicture,
                int value, bool bold)
{
    return OnTree(tree, -1, [&](TreeWidget &t) {
        QTreeWidgetItem *parentItem = parent < 0 ? nullptr : t.itemAt(parent);
        if (parent >= 0 && !parentItem)
            return -1;
        // Depth-first position: right after the parent's current subtree.
        const int at = parentItem ? t.indexOf(LastDescendant(parentItem)) + 1 : int(t.order.size());
        auto *item = new QTreeWidgetItem(QStringList{text});
        const int selected = selectedPicture.value_or(picture);
        item->setData(0, ValueRole, value);
        item->setData(0, PictureRole, picture);
        item->setData(0, SelectedPictureRole, selected);
        item->setIcon(0, ItemIcon(t, picture, selected));
        if (bold) {
            QFont f = t.font();
            f.setBold(true);
            item->setFont(0, f);
        }
        // Adding an item must not make it current or fire a selection change.
        const QSignalBlocker blocker(&t);
        if (parentItem)
            parentItem->addChild(item);
        else
            t.addTopLevelItem(item);
        t.insertOrdered(at, item);
        return at;
    });
}

int GetTreeItemCount(const Unit &tree)
{
    return OnTree(tree, 0, [](TreeWidget &t) { return int(t.order.size()); });
}

QString GetTreeItemText(const Unit &tree, int index)
{
    return OnTree(tree, QString(), [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        return item ? item->text(0) : QString();
    });
}

int GetTreeItemData(const Unit &tree, int index)
{
    return OnTree(tree, 0, [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        return item ? item->data(0, ValueRole).toInt() : 0;
    });
}

int GetTreeItemDepth(const Unit &tree, int index)
{
    return OnTree(tree, 0, [&](TreeWidget &t) {
        int depth = 0;
        for (QTreeWidgetItem *item = t.itemAt(index); item; item = item->parent())
            ++depth;
        return depth;
    });
}

int GetTreeParentItem(const Unit &tree, int index)
{
    return OnTree(tree, -1, [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        return item && item->parent() ? t.indexOf(item->parent()) : -1;
    });
}

bool SetTreeItemImage(const Unit &tree, int index, int picture)
{
    return OnTree(tree, false, [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        if (!item)
            return false;
        // A row under a collapsed item is laid out afresh when it is shown. Telling the view
        // now costs it a search through every shown row, which made a pass over all items
        // grow with the square of their number.
        std::optional<QSignalBlocker> quiet;
        if (!RowShown(item))
            quiet.emplace(t.model());
        item->setData(0, PictureRole, picture);
        item->setIcon(0, ItemIcon(t, picture, item->data(0, SelectedPictureRole).toInt()));
        return true;
    });
}

int GetTreeItemImage(const Unit &tree, int index)
{
    return OnTree(tree, -1, [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        return item ? item->data(0, PictureRole).toInt() : -1;
    });
}

bool ExpandTreeItem(const Unit &tree, int index)
{
    return OnTree(tree, false, [&](TreeWidget &t) {
        QTreeWidgetItem *item = t.itemAt(index);
        if (!item)
            return false;
        item->setExpanded(true);
        return true;
    });
}

bool FillTree(const Unit &tree, const QVector<TreeFillRow> &rows)
{
    return OnTree(tree, false, [&](TreeWidget &t) {
        const QSignalBlocker blocker(&t);
        t.clearOrder();
        t.clear();
        QVector<QTreeWidgetItem *> made;
        made.reserve(rows.size());
        QList<QTreeWidgetItem *> topLevel;
        const QIcon icon = ItemIcon(t, 0, 0);
        for (const TreeFillRow &row : rows) {
            auto *item = new QTreeWidgetItem(QStringList{row.text});
            item->setData(0, ValueRole, row.value);
            item->setData(0, PictureRole, 0);
            item->setData(0, SelectedPictureRole, 0);
            item->setIcon(0, icon);
            if (row.parentRow >= 0 && row.parentRow < made.size())
                made[row.parentRow]->addChild(item);
            else
                topLevel.push_back(item);
            made.push_back(item);
        }
        t.addTopLevelItems(topLevel);
        // Depth-first order over the finished tree.
        QVector<QTreeWidgetItem *> stack;
        for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it)
            stack.push_back(*it);
        int index = 0;
        while (!stack.isEmpty()) {
            QTreeWidgetItem *item = stack.takeLast();
            t.insertOrdered(index++, item);
            for (int c = item->childCount() - 1; c >= 0; --c)
                stack.push_back(item->child(c));
        }
        return true;
    });
}

} // namespace platform
