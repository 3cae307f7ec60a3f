// Tree box operations: items addressed by their depth-first index over the whole tree.
#include "platform/threads.h"
#include "platform/units_p.h"
#include "platform/window.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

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

TreeItem *ItemAt(const TreeWidget &t, int index)
{
    return static_cast<TreeItem *>(t.itemAt(index));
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

int DepthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item; item = item->parent())
        ++depth;
    return depth;
}

// What the last picturing by depth left: the pictures it gave, and the items whose picture may
// differ from them since then (added or given a picture one by one, or every item after a
// fill). Items leave a tree only all at once (a clear or a fill), which starts this afresh, so
// every item listed is still in the tree.
class DepthPictures : public QObject {
public:
    using QObject::QObject;
    QVector<int> byDepth; // empty: never pictured
    bool wholeTree = false;
    QVector<TreeItem *> since;

    void changed(TreeItem *item, qsizetype itemCount)
    {
        if (wholeTree)
            return;
        // Past the tree's size a list would cost more than looking at every item again.
        if (since.size() >= itemCount) {
            wholeTree = true;
            since.clear();
            return;
        }
        since.push_back(item);
    }
    void restart(bool allChanged)
    {
        wholeTree = allChanged;
        since.clear();
    }
};

DepthPictures &DepthPicturesOf(TreeWidget &t)
{
    for (QObject *child : t.children())
        if (auto *state = dynamic_cast<DepthPictures *>(child))
            return *state;
    return *new DepthPictures(&t);
}

} // namespace

bool ClearTree(const Unit &tree)
{
    return OnTree(tree, false, [](TreeWidget &t) {
        const QSignalBlocker blocker(&t);
        t.clearOrder();
        t.clear();
        DepthPicturesOf(t).restart(false);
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
        auto *item = new TreeItem(text, value, picture, selectedPicture.value_or(picture));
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
        DepthPicturesOf(t).changed(item, t.order.size());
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
        const TreeItem *item = ItemAt(t, index);
        return item ? item->value : 0;
    });
}

int GetTreeItemDepth(const Unit &tree, int index)
{
    return OnTree(tree, 0, [&](TreeWidget &t) { return DepthOf(t.itemAt(index)); });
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
        TreeItem *item = ItemAt(t, index);
        if (!item)
            return false;
        // The view asks for the icon when it paints a row; a row under a collapsed item is
        // not painted, so only a shown row needs a repaint.
        if (item->picture != picture) {
            item->picture = picture;
            DepthPicturesOf(t).changed(item, t.order.size());
            if (RowShown(item))
                t.viewport()->update();
        }
        return true;
    });
}

bool SetTreeItemImagesByDepth(const Unit &tree, const QVector<int> &pictureOfDepth)
{
    if (pictureOfDepth.isEmpty())
        return false;
    return OnTree(tree, false, [&](TreeWidget &t) {
        DepthPictures &state = DepthPicturesOf(t);
        bool changed = false;
        auto picture = [&](TreeItem *item) {
            const int p = pictureOfDepth[std::min(qsizetype(DepthOf(item)), pictureOfDepth.size()) - 1];
            changed = changed || item->picture != p;
            item->picture = p;
        };
        if (state.wholeTree || state.byDepth != pictureOfDepth) {
            for (QTreeWidgetItem *item : std::as_const(t.order))
                picture(static_cast<TreeItem *>(item));
        } else {
            for (TreeItem *item : std::as_const(state.since))
                picture(item);
        }
        state.byDepth = pictureOfDepth;
        state.restart(false);
        if (changed)
            t.viewport()->update();
        return true;
    });
}

int GetTreeItemImage(const Unit &tree, int index)
{
    return OnTree(tree, -1, [&](TreeWidget &t) {
        const TreeItem *item = ItemAt(t, index);
        return item ? item->picture : -1;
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

namespace {

// The trees given up by a fill and still being freed on a worker.
struct Freeing {
    std::mutex mutex;
    std::condition_variable ended;
    int pending = 0;
};

// Never destroyed: a worker may still be freeing a tree when the program's statics go.
Freeing &TreesBeingFreed()
{
    static auto *freeing = new Freeing;
    return *freeing;
}

// Freeing a tree while the next one is made has the two threads contend for the allocator,
// which makes the making up to four times slower and its time vary from run to run; the
// making waits for the freeing instead. A rebuild comes long after the one before, so this
// rarely waits at all.
void WaitUntilTreesFreed()
{
    Freeing &f = TreesBeingFreed();
    std::unique_lock lock(f.mutex);
    f.ended.wait(lock, [&f] { return f.pending == 0; });
}

// Freeing a large tree takes about as long as making it; nobody waits for it but the next fill.
void FreeOnAWorker(const QList<QTreeWidgetItem *> &items)
{
    if (items.isEmpty())
        return;
    Freeing &f = TreesBeingFreed();
    {
        const std::lock_guard lock(f.mutex);
        ++f.pending;
    }
    auto freeItems = [items, &f] {
        qDeleteAll(items);
        const std::lock_guard lock(f.mutex);
        --f.pending;
        f.ended.notify_all();
    };
    if (!StartThread(freeItems))
        freeItems();
}

} // namespace

bool FillTree(const Unit &tree, const QVector<TreeFillRow> &rows)
{
    WaitUntilTreesFreed();
    // The items and their depth-first order are made on the calling thread; the user-interface
    // thread only swaps them in, and the old ones are freed on a worker.
    QVector<TreeItem *> made;
    made.reserve(rows.size());
    for (const TreeFillRow &row : rows)
        made.push_back(new TreeItem(row.text, row.value, 0, 0));
    // Each parent takes its children in one step, parents before their children, so that
    // nothing below a child is walked when it is placed.
    QVector<QList<QTreeWidgetItem *>> children(rows.size());
    QList<QTreeWidgetItem *> topLevel;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int parent = rows[r].parentRow;
        (parent >= 0 && parent < r ? children[parent] : topLevel).push_back(made[r]);
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (!children[r].isEmpty())
            made[r]->addChildren(children[r]);
    QVector<QTreeWidgetItem *> order;
    order.reserve(made.size());
    QVector<QTreeWidgetItem *> stack;
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it)
        stack.push_back(*it);
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        static_cast<TreeItem *>(item)->position = int(order.size());
        order.push_back(item);
        for (int c = item->childCount() - 1; c >= 0; --c)
            stack.push_back(item->child(c));
    }

    QList<QTreeWidgetItem *> old;
    const bool filled = OnTree(tree, false, [&](TreeWidget &t) {
        const QSignalBlocker blocker(&t);
        old = t.invisibleRootItem()->takeChildren();
        t.clearOrder();
        t.addTopLevelItems(topLevel);
        t.adoptOrder(std::move(order));
        DepthPicturesOf(t).restart(true);
        return true;
    });
    FreeOnAWorker(filled ? old : topLevel);
    return filled;
}

} // namespace platform
