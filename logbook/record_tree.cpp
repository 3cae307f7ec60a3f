#include "logbook/record_tree.h"

#include "app/globals.h"
#include "logbook/tree_text.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/waits.h"
#include "platform/window.h"
#include "settings/mail_password.h"
#include "settings/settings_file.h"
#include "app/window_units.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <functional>

using namespace platform;

namespace {

// One rebuild at a time. A rebuild asked for on the user-interface thread while that thread's
// own rebuild waits (a settings save inside a backup's rebuild) runs right after it.
Turn &RebuildTurn()
{
    static Turn turn;
    return turn;
}

struct StoredItem {
    QString title;
    int parent = 0;
    bool topLevel = false;
    int id = 0;
};

int CutTowardZero(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::trunc(std::clamp(v, lo, hi)));
}

// Every record's title, parent number and id, in storage order, read in one pass so that
// no other thread moves the position in between.
QVector<StoredItem> ReadStoredItems()
{
    QVector<StoredItem> items;
    RecordDatabaseLock lock;
    GoToFirstRecord();
    const int count = RecordCount();
    items.reserve(count);
    for (int n = 1; n <= count; ++n) {
        if (!GoToRecord(n))
            continue;
        StoredItem item;
        item.title = ReadField(1).toString();
        const int parent = CutTowardZero(ToNumber(ReadField(2).toString()));
        item.topLevel = parent == -1;
        item.parent = parent;
        item.id = ReadField(7).toInt();
        items.push_back(item);
    }
    return items;
}

// Places the records as the tree does: a month at the top, every other record under the
// item of highest index whose value is its parent number, or nowhere when there is none yet.
QVector<TreeFillRow> PlaceItems(const QVector<StoredItem> &items)
{
    QVector<TreeFillRow> rows;
    rows.reserve(items.size());
    // The row of each value, and every row of a value that several rows carry.
    QHash<int, int> rowOfValue;
    rowOfValue.reserve(items.size());
    QHash<int, QVector<int>> rowsOfShared;

    // Several items share the value: rank them by depth-first position.
    auto highestIndexOf = [&](const QVector<int> &candidates) {
        QVector<QVector<int>> children(rows.size());
        QVector<int> stack;
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].parentRow >= 0)
                children[rows[r].parentRow].push_back(r);
        for (int r = int(rows.size()) - 1; r >= 0; --r)
            if (rows[r].parentRow < 0)
                stack.push_back(r);
        QVector<int> position(rows.size(), -1);
        int next = 0;
        while (!stack.isEmpty()) {
            const int r = stack.takeLast();
            position[r] = next++;
            for (auto it = children[r].crbegin(); it != children[r].crend(); ++it)
                stack.push_back(*it);
        }
        int best = candidates.first();
        for (int c : candidates)
            if (position[c] > position[best])
                best = c;
        return best;
    };

    for (const StoredItem &item : items) {
        int parentRow = -1;
        if (!item.topLevel) {
            const auto found = rowOfValue.constFind(item.parent);
            if (found == rowOfValue.constEnd())
                continue;
            const auto shared = rowsOfShared.constFind(item.parent);
            parentRow = shared == rowsOfShared.constEnd() ? *found : highestIndexOf(*shared);
        }
        const int row = int(rows.size());
        rows.push_back({parentRow, TreeItemText(item.title, item.id), item.id});
        const auto held = rowOfValue.constFind(item.id);
        if (held == rowOfValue.constEnd()) {
            rowOfValue.insert(item.id, row);
        } else {
            QVector<int> &all = rowsOfShared[item.id];
            if (all.isEmpty())
                all.push_back(*held);
            all.push_back(row);
        }
    }
    return rows;
}

void PlayAnimation(const QString &picture, int milliseconds)
{
    const Unit box = Main(picture);
    box.setVisible(true);
    SetZOrder(box, 1);
    box.setAnimation(true);
    Delay(milliseconds);
    box.setAnimation(false);
    SetZOrder(box, 2);
    box.setVisible(false);
}

void RebuildRecordTree()
{
    const Unit tree = Main(u"树型框1"_qs);

    const QString project = ReadSetting(u"1.0"_qs, u"工程名称"_qs);
    const QString server = ReadSetting(u"1.0"_qs, u"服务器地址"_qs);
    const QString sender = ReadSetting(u"1.0"_qs, u"发件人地址"_qs);
    const QString password = StoredMailPasswordToPlain(ReadSetting(u"1.0"_qs, u"登录密码"_qs));
    // The program-wide texts are read on the user-interface thread; replace them there.
    RunOnUiThread([&] {
        ProjectName = project;
        SmtpServer = server;
        SenderAddress = sender;
        MailPassword = password;
    });

    Main(u"编辑框a"_qs).setContent(ReadSetting(u"界面"_qs, u"表头"_qs));
    Main(u"透明标签2"_qs).setCaption(ReadSetting(u"界面"_qs, u"项目部"_qs));
    Main(u"标签1"_qs).setCaption(ReadSetting(u"界面"_qs, u"sz1"_qs));
    Main(u"透明标签3"_qs).setCaption(ReadSetting(u"界面"_qs, u"sz2"_qs));
    Main(u"透明标签4"_qs).setCaption(ReadSetting(u"界面"_qs, u"sz3"_qs));
    Main(u"透明标签8"_qs).setCaption(ReadSetting(u"界面"_qs, u"sz4"_qs));
    Main(u"透明标签9"_qs).setCaption(ReadSetting(u"界面"_qs, u"sz5"_qs));
    Main(u"编辑框4"_qs).setContent(project);

    // The walk and the making of the items run off the user-interface thread, which only
    // swaps the finished items in; called on that thread, it keeps handling events meanwhile.
    RunOffUiThread([&tree] { FillTree(tree, PlaceItems(ReadStoredItems())); });
    Main(u"透明标签6"_qs).setCaption(u"共"_qs + ToText(GetTreeItemCount(tree)) + u"记录"_qs);

    PlayTallAnimation();
    PlaySmallAnimation();
}

} // namespace

void LoadRecordTree()
{
    RebuildTurn().Run(RebuildRecordTree);
}

void LoadRecordTreeThread()
{
    LoadRecordTree();
}

void PlayTallAnimation()
{
    PlayAnimation(u"图片框6"_qs, 800);
}

void PlaySmallAnimation()
{
    PlayAnimation(u"图片框5"_qs, 700);
}

bool RefreshTreeImages(int)
{
    // Depth 1 to 4 shows picture 1, deeper items picture 2. Between rebuilds no item changes
    // depth, so after the first expansion only items added or repictured since are looked at.
    SetTreeItemImagesByDepth(Main(u"树型框1"_qs), {1, 1, 1, 1, 2});
    return true;
}
