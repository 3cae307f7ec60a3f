// Tree box operations: items addressed by their depth-first index over the whole tree.
#include "platform/threads.h"
#include "platform/units_p.h"
#include "platform/waits.h"
#include "platform/window.h"

#include <algorithm>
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
    for (QTreeWidgetItem *next = item; next;) {
        item = next;
        const int count = TreeWidget::childCountOf(item);
        next = count > 0 ? TreeWidget::childOf(item, count - 1) : nullptr;
    }
    return item;
}

// Whether the view shows the item's row: every item above it is expanded.
bool RowShown(const QTreeWidgetItem *item)
{
    for (const QTreeWidgetItem *p = TreeWidget::parentOf(item); p; p = TreeWidget::parentOf(p))
        if (!p->isExpanded())
            return false;
    return true;
}

int DepthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item; item = TreeWidget::parentOf(item))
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
        if (auto *holder = static_cast<TreeItem *>(parentItem); holder && !holder->heldChildren.isEmpty()) {
            holder->heldChildren.push_back(item);
            item->heldBy = holder;
        } else if (parentItem) {
            parentItem->addChild(item);
        } else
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
        QTreeWidgetItem *parent = TreeWidget::parentOf(t.itemAt(index));
        return parent ? t.indexOf(parent) : -1;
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
        t.bringIntoView(item);
        t.showChildren(item);
        item->setExpanded(true);
        return true;
    });
}

namespace {

// The items of the trees that fills gave up: taken apart on a worker and then made into the
// next fill's items. Freed and taken again, their memory would come back from the system page
// by page, which costs the fill as much again in some runs and not in others; kept, it stays
// warm. At most one tree's items are kept.
struct Spares {
    std::mutex mutex;
    int takingApart = 0;
    std::vector<TreeItem *> items;
};

// Never destroyed: a worker may still be taking a tree apart when the program's statics go.
Spares &SpareItems()
{
    static auto *spares = new Spares;
    return *spares;
}

// Whether the item holds nothing but what a fill gives it (no font, flags or indicator of its
// own), so that a fill may use it again.
bool AsAFillMakesIt(const QTreeWidgetItem *item)
{
    static const QTreeWidgetItem fresh;
    return item->columnCount() == 0 && item->flags() == fresh.flags()
        && item->childIndicatorPolicy() == fresh.childIndicatorPolicy();
}

// Takes a tree that no view holds apart: every item of it leaves its parent, and those a fill
// may use again are kept, the others freed.
void TakeApart(const QList<QTreeWidgetItem *> &topLevel)
{
    std::vector<QTreeWidgetItem *> all(topLevel.cbegin(), topLevel.cend());
    for (size_t i = 0; i < all.size(); ++i)
        for (int c = 0, count = TreeWidget::childCountOf(all[i]); c < count; ++c)
            all.push_back(TreeWidget::childOf(all[i], c));
    std::vector<TreeItem *> kept;
    kept.reserve(all.size());
    // Deepest first, so that no item's children still have children of their own when it lets
    // them go.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        QTreeWidgetItem *item = *it;
        static_cast<void>(item->takeChildren());
        auto *plain = dynamic_cast<TreeItem *>(item);
        if (plain) {
            plain->heldChildren.clear();
            plain->heldBy = nullptr;
            plain->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        }
        if (plain && AsAFillMakesIt(item))
            kept.push_back(plain);
        else
            delete item;
    }
    Spares &spares = SpareItems();
    std::vector<TreeItem *> surplus;
    {
        const std::lock_guard lock(spares.mutex);
        if (spares.items.size() < kept.size())
            std::swap(spares.items, kept);
        surplus = std::move(kept);
        --spares.takingApart;
    }
    NotifyWaiters();
    qDeleteAll(surplus);
}

// Taking a tree apart takes about as long as making one; nobody waits for it but the next fill.
void TakeApartOnAWorker(const QList<QTreeWidgetItem *> &topLevel)
{
    if (topLevel.isEmpty())
        return;
    {
        Spares &spares = SpareItems();
        const std::lock_guard lock(spares.mutex);
        ++spares.takingApart;
    }
    if (!StartThread([topLevel] { TakeApart(topLevel); }))
        TakeApart(topLevel);
}

// Up to count spare items; waits for the trees still being taken apart, since making items
// while another thread frees some has the two contend for the allocator, which slows the
// making as much as threefold. A rebuild comes long after the one before, so this rarely waits.
std::vector<TreeItem *> TakeSpares(qsizetype count)
{
    Spares &spares = SpareItems();
    std::vector<TreeItem *> taken;
    WaitUntil([&] {
        const std::lock_guard lock(spares.mutex);
        if (spares.takingApart != 0)
            return false;
        const size_t n = std::min(spares.items.size(), size_t(std::max<qsizetype>(count, 0)));
        taken.assign(spares.items.end() - qsizetype(n), spares.items.end());
        spares.items.resize(spares.items.size() - n);
        return true;
    });
    return taken;
}

} // namespace

bool FillTree(const Unit &tree, const QVector<TreeFillRow> &rows)
{
    // The items and their depth-first order are made on the calling thread; the user-interface
    // thread only swaps them in, and the old ones are taken apart on a worker.
    std::vector<TreeItem *> spares = TakeSpares(rows.size());
    QVector<TreeItem *> made;
    made.reserve(rows.size());
    for (const TreeFillRow &row : rows) {
        if (spares.empty()) {
            made.push_back(new TreeItem(row.text, row.value, 0, 0));
            continue;
        }
        TreeItem *item = spares.back();
        spares.pop_back();
        item->text = row.text;
        item->value = row.value;
        item->picture = 0;
        item->selectedPicture = 0;
        made.push_back(item);
    }
    // A fill leaves every item collapsed, so every parent holds its children back: the view is
    // given the top level alone, and a month's days when it is expanded.
    QVector<QList<QTreeWidgetItem *>> children(rows.size());
    QList<QTreeWidgetItem *> topLevel;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int parent = rows[r].parentRow;
        (parent >= 0 && parent < r ? children[parent] : topLevel).push_back(made[r]);
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (!children[r].isEmpty())
            TreeWidget::holdChildren(made[r], children[r]);
    QVector<QTreeWidgetItem *> order;
    order.reserve(made.size());
    QVector<QTreeWidgetItem *> stack(topLevel.crbegin(), topLevel.crend());
    while (!stack.isEmpty()) {
        auto *item = static_cast<TreeItem *>(stack.takeLast());
        item->position = int(order.size());
        order.push_back(item);
        for (auto it = item->heldChildren.crbegin(); it != item->heldChildren.crend(); ++it)
            stack.push_back(*it);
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
    TakeApartOnAWorker(filled ? old : topLevel);
    return filled;
}

} // namespace platform
