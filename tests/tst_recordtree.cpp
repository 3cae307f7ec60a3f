// Months and days in the tree, their rows and pictures, the chosen day on the page, adding
// and deleting records.
#include "app/entry.h"
#include "app/globals.h"
#include "logbook/record_commands.h"
#include "logbook/record_page.h"
#include "logbook/record_tree.h"
#include "logbook/tree_text.h"
#include "platform/gbk.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/units_p.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <cmath>
#include <QStringDecoder>
#include <QTest>
#include <QProcess>
#include <QSet>
#include <QTreeView>
#include <QTreeWidget>

using namespace platform;
using testenv::Shape;
using testenv::StoredRecords;

namespace {
// One handle serves all the tests, although the window is loaded anew for each.
const Unit Tree(MainWindowName, u"树型框1"_qs);

// Most rows need a title, a parent and an id; the defaults stand for a record not yet mailed. In a
// braced list mailed comes before weather.
struct Rec {
    QString title;
    QString parent;
    int id;
    QString mailed = u"0"_qs;
    QString weather = u"晴"_qs;
};

// The work and problem texts are made from the title, so a check of the page can tell which record
// it shows. The date is the same in each record, 5 March 2024, which is where the day name
// 2024.3.5 in later tests comes from.
void Store(const QVector<Rec> &records)
{
    for (const Rec &r : records)
        QVERIFY(AddRecord({r.title, r.parent, u"work "_qs + r.title, u"problem "_qs + r.title, u"张三"_qs,
                           u"2024年3月5日"_qs, r.id, r.weather, u"21°C"_qs, u"a@b.cn"_qs, r.mailed}));
}

void Select(int index)
{
    Tree.setCurrentIndex(index);
}

QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

// Every stored record, all eleven fields, in file order.
QStringList AllFields()
{
    // GoToRecord moves the current record and ReadField reads from it, so the lock is held for the
    // whole walk. Otherwise another thread could move the record between the two. Records and
    // fields are both numbered from 1.
    RecordDatabaseLock lock;
    QStringList out;
    for (int n = 1; n <= RecordCount(); ++n) {
        GoToRecord(n);
        QStringList fields;
        for (int f = 1; f <= 11; ++f)
            fields << ReadField(f).toString();
        out << fields.join(u'|');
    }
    return out;
}

// The current record's fields, or "none".
QString CurrentFields(bool found)
{
    if (!found)
        return u"none"_qs;
    QStringList fields;
    for (int f = 1; f <= 11; ++f)
        fields << ReadField(f).toString();
    return fields.join(u'|');
}

// The tree as the rebuild's steps give it, one platform call at a time: every record read at
// its number, its parent found by scanning the items from the last one back.
QStringList PlainTree()
{
    ClearTree(Tree);
    {
        RecordDatabaseLock lock;
        const int count = RecordCount();
        for (int n = 1; n <= count; ++n) {
            GoToRecord(n);
            const double number = ToNumber(ReadField(2).toString());
            // Cutting towards zero makes "-1.9" the top-level mark -1, and a text that is no
            // number comes out as 0, so "abc" names the item with id 0.
            const int parent = int(std::trunc(number));
            const QString text = TreeItemText(ReadField(1).toString(), ReadField(7).toInt());
            const int id = ReadField(7).toInt();
            if (parent == -1) {
                AddTreeItem(Tree, -1, text, 0, {}, id);
                continue;
            }
            // The scan runs backwards, so of two items with the same id the one with the higher
            // index becomes the parent. A record whose parent isn't in the tree yet matches
            // nothing and is left out, and so are its own children later.
            for (int i = GetTreeItemCount(Tree) - 1; i >= 0; --i)
                if (GetTreeItemData(Tree, i) == parent) {
                    AddTreeItem(Tree, i, text, 0, {}, id);
                    break;
                }
        }
    }
    QStringList shape = Shape();
    // Shape() gives depth and id, such as "2:1"; the text is added so that titles are compared
    // too.
    for (int i = 0; i < GetTreeItemCount(Tree); ++i)
        shape[i] += u' ' + GetTreeItemText(Tree, i);
    return shape;
}

// Finds the widget by its object name, and gives null when no top-level window holds one.
QTreeView *TreeView()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *view = top->findChild<QTreeView *>(Tree.name()))
            return view;
    return nullptr;
}

// The rows the view holds, depth-first, those under collapsed items included.
QVector<QModelIndex> InIndexOrder(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QVector<QModelIndex> out;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        out << index << InIndexOrder(model, index);
    }
    return out;
}

QVector<int> Pictures()
{
    QVector<int> out;
    for (int i = 0; i < GetTreeItemCount(Tree); ++i)
        out << GetTreeItemImage(Tree, i);
    return out;
}

// The plain refresh: every item, one call each, its picture from its depth.
void PlainRefresh()
{
    const int count = GetTreeItemCount(Tree);
    for (int i = 0; i < count; ++i)
        SetTreeItemImage(Tree, i, GetTreeItemDepth(Tree, i) <= 4 ? 1 : 2);
}

// Months holding chains one to six levels deep: every depth from 1 to 6, twice over.
void StoreChains()
{
    RecordDatabaseLock lock;
    int id = 0;
    for (int month = 0; month < 3; ++month) {
        const int top = id++;
        QVERIFY(AddRecord({u"月"_qs + QString::number(month), u"-1"_qs, u"w"_qs, u"p"_qs, u"r"_qs,
                           u"2024年3月5日"_qs, top}));
        for (int length = 1; length <= 5; ++length) {
            // Each chain starts again at the month, so a month has five children.
            int parent = top;
            for (int level = 0; level < length; ++level) {
                QVERIFY(AddRecord({u"日"_qs, QString::number(parent), u"w"_qs, u"p"_qs, u"r"_qs,
                                   u"2024年3月5日"_qs, id}));
                // The record just stored becomes the parent of the next one, and id moves on.
                parent = id++;
            }
        }
    }
}

// The first item of the given depth at or after from, else the first of that depth, else -1.
int ItemOfDepth(int depth, int from)
{
    for (int i = from; i < GetTreeItemCount(Tree); ++i)
        if (GetTreeItemDepth(Tree, i) == depth)
            return i;
    return from > 0 ? ItemOfDepth(depth, 0) : -1;
}
} // namespace

// The responders set in initTestCase() answer message boxes and menus from these members, so no
// test waits for a user. A test sets answer_ or menuChoice_ before the action that asks.
class RecordTreeTest : public QObject {
    Q_OBJECT

    int answer_ = MsgOk;
    QString menuChoice_;
    int menusShown_ = 0;

    // The rebuild called directly. Tests that want it on a worker thread start
    // LoadRecordTreeThread instead.
    void rebuild()
    {
        LoadRecordTree();
    }

    void waitForRebuilds()
    {
        WaitForWorkers();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        // Has to come before init() loads the main window by its name.
        RegisterWindowTemplates();
        SetMessageBoxResponder([this](const QString &, int, const QString &) { return answer_; });
        // An empty menuChoice_ stands for a menu closed without a choice. The count shows whether
        // a menu was opened at all.
        SetPopupMenuResponder([this](const QString &, const QString &) {
            ++menusShown_;
            return menuChoice_;
        });
    }

    // The responders capture this object, so they are taken out before it goes.
    void cleanupTestCase()
    {
        SetMessageBoxResponder({});
        SetPopupMenuResponder({});
    }

    void init()
    {
        testenv::FreshRunDirectory();
        // A fixed clock makes the titles of new days predictable: a day added without another date
        // chosen is called 2021.3.5.
        SetClockForTest([] { return QDateTime(QDate(2021, 3, 5), QTime(8, 0)); });
        InitGlobals();
        answer_ = MsgOk;
        menuChoice_.clear();
        menusShown_ = 0;
        QVERIFY(LoadWindow(MainWindowName));
        // Loading the window can set off a rebuild on a worker, which must be over before a test
        // stores records of its own.
        waitForRebuilds();
        // Takes the cover away and waits for its window to be gone, so that it can't get in the
        // way of the clicks and keys sent later.
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    // The order counts: the workers finish first, then the window goes, then the databases are
    // closed and the globals freed. Freeing earlier would pull the data from under a running
    // rebuild.
    void cleanup()
    {
        waitForRebuilds();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    // A missing bracket gives the failure text, while brackets with nothing between them give an
    // empty string, so callers can tell the two apart. With two pairs the first one wins.
    void textBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("x[12]") << u"x[12]"_qs << u"12"_qs;
        QTest::newRow("x[]") << u"x[]"_qs << QString();
        QTest::newRow("x[12") << u"x[12"_qs << u"获取失败"_qs;
        QTest::newRow("x12]") << u"x12]"_qs << u"获取失败"_qs;
        QTest::newRow("empty") << QString() << u"获取失败"_qs;
        QTest::newRow("a[1]b[2]") << u"a[1]b[2]"_qs << u"1"_qs;
        // 乕 is 0x81 0x5B in GBK: its second byte is "[" and must not count as one.
        const QString trap = QStringDecoder("GB18030").decode(QByteArray("\x81\x5B", 2));
        // The real id follows the title, so the answer must be 37 and not something read from
        // inside the first character.
        QTest::newRow("trail byte") << TreeItemText(trap + u"日"_qs, 37) << u"37"_qs;
    }

    void textBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(TextBetween(text, u"["_qs, u"]"_qs, 0), key);
    }

    void itemTextAndTitle()
    {
        const QString text = TreeItemText(u" 2021.5.12 "_qs, 37);
        // The item text keeps the title's own blanks, then adds 35 spaces and the id in brackets.
        QCOMPARE(text, u" 2021.5.12 "_qs + QString(35, u' ') + u"[37]"_qs);
        QCOMPARE(TreeItemTitle(text), u"2021.5.12"_qs);
        // Without the long run of spaces there is no id part to cut off, so the whole text is
        // trimmed and returned.
        QCOMPARE(TreeItemTitle(u"  no run here "_qs), u"no run here"_qs);
        QCOMPARE(TreeItemTitle(QString()), QString());
    }

    void emptyDatabaseGivesEmptyTree()
    {
        rebuild();
        QCOMPARE(GetTreeItemCount(Tree), 0);
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共0记录"_qs);
        // The captions come from the settings file of the first start.
        QCOMPARE(Main(u"编辑框a"_qs).content(), u"施工日志"_qs);
        QCOMPARE(Main(u"标签1"_qs).caption(), u"工作情况"_qs);
        QCOMPARE(Main(u"编辑框4"_qs).content(), u"******工程"_qs);
        // The global must hold the same text as the edit box above it.
        QCOMPARE(*ProjectName, u"******工程"_qs);
        QCOMPARE(*MailPassword, u"填发件人邮箱密码"_qs);
    }

    // Shapes are written as depth:id in index order, so "2:3" is the item with id 3 directly under
    // a month.
    void treeShape_data()
    {
        QTest::addColumn<QVector<Rec>>("records");
        QTest::addColumn<QStringList>("shape");
        QTest::newRow("A then B") << QVector<Rec>{{u"New"_qs, u"-1"_qs, 0}, {u"B"_qs, u"0"_qs, 1}}
                                  << QStringList{u"1:0"_qs, u"2:1"_qs};
        // The day comes while item 5 doesn't exist yet and is left out. The record under it then
        // finds no item 6, so one month remains of three records.
        QTest::newRow("child before parent")
            << QVector<Rec>{{u"day"_qs, u"5"_qs, 6}, {u"under day"_qs, u"6"_qs, 7}, {u"month"_qs, u"-1"_qs, 5}}
            << QStringList{u"1:5"_qs};
        QTest::newRow("-1.9 is top level") << QVector<Rec>{{u"m"_qs, u"-1.9"_qs, 3}} << QStringList{u"1:3"_qs};
        // Both "abc" and the empty parent count as 0 and land under the item with id 0. In the
        // next row no such item exists, and the record is dropped.
        QTest::newRow("non-numeric parent counts as 0")
            << QVector<Rec>{{u"m"_qs, u"-1"_qs, 0}, {u"d"_qs, u"abc"_qs, 1}, {u"e"_qs, QString(), 2}}
            << QStringList{u"1:0"_qs, u"2:1"_qs, u"2:2"_qs};
        QTest::newRow("non-numeric parent without item 0")
            << QVector<Rec>{{u"m"_qs, u"-1"_qs, 4}, {u"d"_qs, u"abc"_qs, 1}} << QStringList{u"1:4"_qs};
        // The day goes under index 1, the second month, as its place at the end of the shape
        // shows.
        QTest::newRow("two items with one value: the higher index wins")
            << QVector<Rec>{{u"m1"_qs, u"-1"_qs, 9}, {u"m2"_qs, u"-1"_qs, 9}, {u"d"_qs, u"9"_qs, 10}}
            << QStringList{u"1:9"_qs, u"1:9"_qs, u"2:10"_qs};
        // Indexes follow the tree and not the order of adding: the two later records push month 2
        // from index 1 to index 3.
        QTest::newRow("days added to an earlier month")
            << QVector<Rec>{{u"m1"_qs, u"-1"_qs, 1}, {u"m2"_qs, u"-1"_qs, 2}, {u"d"_qs, u"1"_qs, 3},
                            {u"dd"_qs, u"3"_qs, 4}}
            << QStringList{u"1:1"_qs, u"2:3"_qs, u"3:4"_qs, u"1:2"_qs};
    }

    void treeShape()
    {
        QFETCH(QVector<Rec>, records);
        QFETCH(QStringList, shape);
        Store(records);
        rebuild();
        QCOMPARE(Shape(), shape);
        // The caption counts the items in the tree and not the stored records: the
        // child-before-parent row stores three and shows 1.
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共"_qs + QString::number(shape.size()) + u"记录"_qs);
        for (int i = 0; i < GetTreeItemCount(Tree); ++i) {
            QVERIFY(GetTreeItemText(Tree, i).endsWith(u"["_qs + QString::number(GetTreeItemData(Tree, i)) + u"]"_qs));
            // A rebuild leaves picture 0 everywhere; pictures by depth come with the first
            // expansion or refresh.
            QCOMPARE(GetTreeItemImage(Tree, i), 0);
        }
    }

    void picturesByDepthAfterExpansion()
    {
        // Ids 0 to 5 form one chain with depths 1 to 6, and a second month follows at index 6.
        QVector<Rec> chain{{u"m"_qs, u"-1"_qs, 0}};
        for (int id = 1; id < 6; ++id)
            chain.push_back({u"d"_qs, QString::number(id - 1), id});
        chain.push_back({u"m2"_qs, u"-1"_qs, 6});
        Store(chain);
        rebuild();
        QCOMPARE(Shape(), (QStringList{u"1:0"_qs, u"2:1"_qs, u"3:2"_qs, u"4:3"_qs, u"5:4"_qs, u"6:5"_qs, u"1:6"_qs}));
        // Opening one item refreshes the whole tree, so items above it and the other month get
        // their picture too.
        ExpandTreeItem(Tree, 2);
        const QVector<int> expected{1, 1, 1, 1, 2, 2, 1};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(GetTreeItemImage(Tree, i), expected[i]);
        // The pictures must not survive into the new tree.
        rebuild();
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(GetTreeItemImage(Tree, i), 0);
    }

    // Steps, one letter each: R rebuild, E expand a collapsed item (the user's way to the
    // refresh), F refresh, A add items at depths 1, 3, 6 and 7 (the middle of the tree
    // included), M add more items than the tree held, S give some items a wrong picture,
    // C clear the tree and build a small one by hand. After every E and F the pictures
    // must be exactly what the plain refresh leaves; after every R they are all 0.
    void picturesAreThePlainRefreshs_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("after a rebuild") << u"RE"_qs;
        QTest::newRow("refreshed again") << u"REFF"_qs;
        QTest::newRow("items added since") << u"REAF"_qs;
        QTest::newRow("added before the first refresh") << u"RAE"_qs;
        QTest::newRow("pictures set since") << u"RESF"_qs;
        QTest::newRow("set, added, set again") << u"RESASE"_qs;
        QTest::newRow("rebuilt after a refresh") << u"RERE"_qs;
        QTest::newRow("rebuilt, then added") << u"RERAF"_qs;
        QTest::newRow("cleared and built by hand") << u"RECF"_qs;
        QTest::newRow("built by hand, then added") << u"RCFAF"_qs;
        QTest::newRow("more added than the tree held") << u"RCFMF"_qs;
    }

    void picturesAreThePlainRefreshs()
    {
        QFETCH(QString, steps);
        StoreChains();
        // Steps that end in continue only change the tree. Those that end in break, E and F, go on
        // to the comparison below the switch.
        for (const QChar step : steps) {
            switch (step.unicode()) {
            case u'R':
                LoadRecordTree();
                QCOMPARE(Pictures(), QVector<int>(GetTreeItemCount(Tree), 0));
                continue;
            case u'E': {
                // The first item with children that is not expanded yet.
                auto *view = static_cast<platform::TreeWidget *>(TreeView());
                // Collects each index that some item names as its parent. The months add -1, which
                // the loop below never asks for because it starts at 0.
                QSet<int> parents;
                for (int i = 0; i < GetTreeItemCount(Tree); ++i)
                    parents.insert(GetTreeParentItem(Tree, i));
                int item = -1;
                for (int i = 0; i < GetTreeItemCount(Tree) && item < 0; ++i)
                    if (parents.contains(i) && !view->itemAt(i)->isExpanded())
                        item = i;
                QVERIFY(item >= 0);
                QVERIFY(ExpandTreeItem(Tree, item));
                QVERIFY(view->itemAt(item)->isExpanded());
                break;
            }
            case u'F':
                RefreshTreeImages(0);
                break;
            case u'A':
                // The order lets depth 7 work: the stored chains end at depth 6, and the search
                // for a parent starts a third of the way in, so the indexes behind the new item
                // shift.
                for (const int depth : {1, 3, 6, 7}) {
                    const int parent = depth == 1 ? -1 : ItemOfDepth(depth - 1, GetTreeItemCount(Tree) / 3);
                    QVERIFY(depth == 1 || parent >= 0);
                    // depth % 3 gives the pictures 1, 0, 0 and 1, while the depths call for 1, 1,
                    // 2 and 2, so a refresh has something to correct.
                    QVERIFY(AddTreeItem(Tree, parent, u"added"_qs, depth % 3) >= 0);
                }
                continue;
            case u'M': {
                // The count is taken before adding, as it grows with each item. The loop then adds
                // count + 1 items, by turns under item 0 and at the top level.
                const int count = GetTreeItemCount(Tree);
                for (int i = 0; i <= count; ++i)
                    QVERIFY(AddTreeItem(Tree, i % 2 ? -1 : 0, u"more"_qs) >= 0);
                continue;
            }
            case u'S':
                // Every fourth item gets picture 0, 1 or 2 in turn: index 0 gets 0, index 4 gets
                // 1, index 8 gets 2.
                for (int i = 0; i < GetTreeItemCount(Tree); i += 4)
                    QVERIFY(SetTreeItemImage(Tree, i, i % 3));
                continue;
            case u'C': {
                QVERIFY(ClearTree(Tree));
                int parent = -1;
                // Each new item is the parent of the next, giving depths 1 to 6. All start with
                // picture 2, which is wrong for the first four.
                for (int depth = 1; depth <= 6; ++depth)
                    parent = AddTreeItem(Tree, parent, u"hand"_qs, 2);
                QVERIFY(AddTreeItem(Tree, -1, u"second"_qs, 0) >= 0);
                continue;
            }
            default:
                QFAIL("no such step");
            }
            const QVector<int> left = Pictures();
            // Both pictures must occur, or the comparison would prove little about the limit
            // between depths 4 and 5.
            QVERIFY(left.contains(1) && left.contains(2));
            // This overwrites the pictures, so the ones to be judged were copied first.
            PlainRefresh();
            QCOMPARE(left, Pictures());
        }
    }

    // After a rebuild the view is given the months alone, each with its +; an item's children
    // reach it when the item is opened, whichever way the user opens it, or when one of them is
    // chosen, and every item the view holds stands under its parent in the tree's order.
    void heldChildrenReachTheViewWhenOpened_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"click on +", "Right key", "* key", "ExpandTreeItem", "choose the deepest"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    void heldChildrenReachTheViewWhenOpened()
    {
        QFETCH(QString, way);
        StoreChains();
        LoadRecordTree();
        waitForRebuilds();
        auto *view = static_cast<platform::TreeWidget *>(TreeView());
        QVERIFY(view);
        const QAbstractItemModel *model = view->model();
        QCOMPARE(model->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // No child rows, yet hasChildren() is true: that is what makes the view draw the + for
            // children it doesn't hold.
            QCOMPARE(model->rowCount(model->index(row, 0)), 0);
            QVERIFY(model->hasChildren(model->index(row, 0)));
        }

        // The second month: 16 items from index 16, its deepest (depth 6) at 31.
        constexpr int month = 16, deepest = 31;
        QTreeWidgetItem *monthItem = view->itemAt(month);
        // itemAt() takes an index in the whole tree, topLevelItem() a row among the months. Both
        // must lead to the same item.
        QCOMPARE(monthItem, view->topLevelItem(1));
        const QRect row = view->visualItemRect(monthItem);
        if (way == u"click on +"_qs) {
            // The + is drawn in the indentation to the left of the item's own rectangle, so the
            // click goes half an indentation outside it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              QPoint(row.left() - view->indentation() / 2, row.center().y()));
        } else if (way == u"Right key"_qs || way == u"* key"_qs) {
            view->setCurrentItem(monthItem);
            // In a Qt tree view the Right key opens the current item, and the asterisk opens it
            // with everything below it.
            QTest::keyClick(view, way == u"Right key"_qs ? Qt::Key_Right : Qt::Key_Asterisk);
        } else if (way == u"ExpandTreeItem"_qs) {
            QVERIFY(ExpandTreeItem(Tree, month));
        } else {
            // The chosen item is five levels below its month and not in the view yet, so choosing
            // it has to bring in its ancestors first.
            Tree.setCurrentIndex(deepest);
            QCOMPARE(view->currentItem(), view->itemAt(deepest));
            QCOMPARE(Tree.currentIndex(), deepest);
        }
        waitForRebuilds();

        QVector<int> shown;
        QList<QTreeWidgetItem *> items;
        // The list is used as a stack. Items are pushed last to first and taken from the end, so
        // they are visited depth-first from the top.
        for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
            items << view->topLevelItem(i);
        while (!items.isEmpty()) {
            QTreeWidgetItem *item = items.takeLast();
            const int index = view->indexOf(item);
            QVERIFY(index >= 0);
            QCOMPARE(GetTreeParentItem(Tree, index), item->parent() ? view->indexOf(item->parent()) : -1);
            QCOMPARE(item->text(0), GetTreeItemText(Tree, index));
            shown << index;
            for (int c = item->childCount() - 1; c >= 0; --c)
                items << item->child(c);
        }
        // Rising indexes in a depth-first walk show that the view's order agrees with the tree's,
        // even when part of the items is missing from the view.
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        // The three months are in the view whichever way is used.
        QSet<int> expected{0, month, 32};
        if (way == u"* key"_qs) {
            for (int i = month; i < 32; ++i)
                expected.insert(i);
        } else if (way == u"choose the deepest"_qs) {
            // Climbs from item 31 to its month and adds all the siblings at each level, because an
            // opened item hands over all its children. At the level below the month these are 17,
            // 18, 20, 23 and 27.
            for (int i = deepest; i >= 0; i = GetTreeParentItem(Tree, i))
                for (int j = 0; j < GetTreeItemCount(Tree); ++j)
                    if (GetTreeParentItem(Tree, j) == GetTreeParentItem(Tree, i))
                        expected.insert(j);
        } else {
            for (int j = 0; j < GetTreeItemCount(Tree); ++j)
                if (GetTreeParentItem(Tree, j) == month)
                    expected.insert(j);
        }
        // The view may hold more than expected, but not less.
        QVERIFY2(QSet<int>(shown.cbegin(), shown.cend()).contains(expected), qPrintable(way));
        // For the deepest item the test asks that it is chosen and in the view, not that the month
        // stands open.
        if (way != u"choose the deepest"_qs)
            QVERIFY(monthItem->isExpanded());
        // Items without children can't be expanded, so they are let through by their child count.
        if (way == u"* key"_qs)
            for (int i = month; i < 32; ++i)
                QVERIFY(view->itemAt(i)->isExpanded() || view->itemAt(i)->childCount() == 0);
    }

    // Every row has the height of the first, whatever picture, weight or text it holds, so the
    // view may take that height for all of them without measuring each.
    void rowsShareOneHeight()
    {
        QTreeView *view = TreeView();
        QVERIFY(view);
        // The window itself must have set this; the test switches it off and on again further
        // down.
        QVERIFY(view->uniformRowHeights());
        // In the run started by the next test, this makes sure that the scale took effect.
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2"_qs)
            QCOMPARE(view->devicePixelRatio(), 2.0);
        QVERIFY(ClearTree(Tree));
        const int month = AddTreeItem(Tree, -1, TreeItemText(u"2024年3月"_qs, 0));
        QVERIFY(month >= 0);
        struct Item {
            QString text;
            int picture;
            bool bold;
        };
        const Item items[] = {
            {TreeItemText(u"2024.3.5"_qs, 1), 1, false},
            {TreeItemText(u"2024.3.6"_qs, 2), 2, false},
            {TreeItemText(u"New"_qs, 3), 0, true},
            {QString(), 1, false},
            {u"no picture at all"_qs, 9, false},
            {u"ÄÅgjpqy|[]{}"_qs, 2, true},
            {u"上完工程部 隶书 楷体"_qs, 1, false},
            {u"two\r\nlines"_qs, 1, false},
            {u"two\nlines"_qs, 2, true},
            {QString(300, u'宽'), 1, false},
        };
        int parent = month;
        // Bold items hang under the month, the others under the item before them, so the rows also
        // differ in depth.
        for (const Item &item : items)
            parent = AddTreeItem(Tree, item.bold ? month : parent, item.text, item.picture, 0, 0, item.bold);
        // The walk below sees just the rows that are visible, so each item has to be open.
        for (int i = 0; i < GetTreeItemCount(Tree); ++i)
            ExpandTreeItem(Tree, i);
        QApplication::processEvents();

        // Measured row by row, as the view would without being told.
        view->setUniformRowHeights(false);
        view->doItemsLayout();
        QVector<int> heights;
        for (QModelIndex index = view->model()->index(0, 0); index.isValid(); index = view->indexBelow(index))
            heights << view->visualRect(index).height();
        view->setUniformRowHeights(true);
        view->doItemsLayout();
        // Without this a row left out of the walk would go unnoticed.
        QCOMPARE(heights.size(), GetTreeItemCount(Tree));
        // Taken with the flag on again, so the height the view uses for all rows is compared with
        // those it measured singly.
        const int first = view->visualRect(view->model()->index(0, 0)).height();
        QVERIFY(first >= 15);
        QCOMPARE(heights, QVector<int>(heights.size(), first));
    }

    // The same at twice the scale, in a process of its own.
    void rowsShareOneHeightAtTwiceTheScale()
    {
        // When the whole test program is run at scale 2, this keeps it from starting a copy of
        // itself for nothing.
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2"_qs)
            QSKIP("already at twice the scale");
        QProcess child;
        // Qt reads the scale factor when the application starts, so it has to be in the child's
        // environment and can't be changed in this process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_SCALE_FACTOR"_qs, u"2"_qs);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // A function name as argument makes Qt Test run that one test, with init() and cleanup()
        // around it.
        child.start(QCoreApplication::applicationFilePath(), {u"rowsShareOneHeight"_qs});
        QVERIFY(child.waitForFinished(120000));
        // A crash shows in the exit status, a failed check in the exit code, so both are looked
        // at.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // "0" and an empty field mean not mailed; other text, such as "yes", shows the stamp.
    void selectionShowsTheRecord_data()
    {
        QTest::addColumn<QString>("mailed");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("1") << u"1"_qs << true;
        QTest::newRow("0") << u"0"_qs << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other") << u"yes"_qs << true;
    }

    void selectionShowsTheRecord()
    {
        QFETCH(QString, mailed);
        QFETCH(bool, stamp);
        Store({{u"New"_qs, u"-1"_qs, 0}, {u"2021.3.5"_qs, u"0"_qs, 1, mailed, u"多云"_qs}, {u"x"_qs, u"0"_qs, 2}});
        rebuild();
        Select(1);
        // The key is the id as text, taken from the chosen item.
        QCOMPARE(*CurrentRecordKey, u"1"_qs);
        QCOMPARE(Main(u"编辑框1_工作情况"_qs).content(), u"work 2021.3.5"_qs);
        QCOMPARE(Main(u"编辑框1_问题"_qs).content(), u"problem 2021.3.5"_qs);
        QCOMPARE(Main(u"编辑框1_天气"_qs).content(), u"多云"_qs);
        QCOMPARE(Main(u"编辑框2_收件人"_qs).content(), u"a@b.cn"_qs);
        QCOMPARE(*CurrentRecipient, u"a@b.cn"_qs);
        // The date box has turned the stored text 2024年3月5日 into a date.
        QCOMPARE(Main(u"日期框1"_qs).dateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(Main(u"图片框2"_qs).visible(), stamp);
        QCOMPARE(Main(u"图片框1_天气"_qs).picture(), AssetBytes(u"weather_cloudy_normal.png"_qs));
        // The first number is the index plus one, the second the number of items: index 1 of three
        // gives 2/3.
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共2/3记录"_qs);
    }

    void selectionWithoutItemOrRecord()
    {
        Store({{u"a"_qs, u"-1"_qs, 0}, {u"b"_qs, u"-1"_qs, 1}, {u"c"_qs, u"-1"_qs, 2}});
        rebuild();
        Select(0);
        // Nothing is chosen now, so the key becomes the failure text and the caption counts from
        // 0. The page keeps the record shown before.
        Select(-1);
        QCOMPARE(*CurrentRecordKey, u"获取失败"_qs);
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共0/3记录"_qs);
        QCOMPARE(Main(u"编辑框1_工作情况"_qs).content(), u"work a"_qs);
    }

    void keyMatchesOnlyTheWholeId_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("found"); // -1: none
        QTest::newRow("12") << u"12"_qs << 12;
        // Keys are compared as text, so a blank in front is enough to miss the record.
        QTest::newRow("leading space") << u" 12"_qs << -1;
        QTest::newRow("120") << u"120"_qs << 120;
        QTest::newRow("failure text") << u"获取失败"_qs << -1;
    }

    void keyMatchesOnlyTheWholeId()
    {
        QFETCH(QString, key);
        QFETCH(int, found);
        // Id 120 is stored before 12, so a search content with a matching beginning would stop at
        // the wrong record.
        Store({{u"a"_qs, u"-1"_qs, 120}, {u"b"_qs, u"-1"_qs, 1}, {u"c"_qs, u"-1"_qs, 12}});
        CurrentRecordKey = key;
        // The search leaves the current record at its find and ReadField reads from there, so one
        // lock covers both.
        RecordDatabaseLock lock;
        QCOMPARE(FindSelectedRecord(), found >= 0);
        if (found >= 0)
            QCOMPARE(ReadField(7).toInt(), found);
    }

    void bracketsInATitleCannotSteerTheDelete()
    {
        // The first title holds the id of the other record in brackets. Its item text ends in [3],
        // and the key must come from there; taking the first brackets would give 0 and delete the
        // wrong record.
        Store({{u"see [0] here"_qs, u"-1"_qs, 3}, {u"other"_qs, u"-1"_qs, 0}});
        rebuild();
        Select(0);
        QCOMPARE(*CurrentRecordKey, u"3"_qs);
        OnDeleteRecord();
        waitForRebuilds();
        QCOMPARE(StoredRecords(), QStringList{u"other|-1|0"_qs});
    }

    // With no item or a month chosen the button makes a new month. With a day chosen it makes a
    // sibling: the day with id 8 has parent 7, and the new record gets parent 7 too.
    void createButton_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("log");
        QTest::newRow("no item") << -1 << u"New|-1|"_qs << u"\r\n添加记录完成！"_qs;
        QTest::newRow("a month") << 0 << u"New|-1|"_qs << u"\r\n添加记录完成！"_qs;
        QTest::newRow("a day") << 1 << u"2024.3.5|7|"_qs << u"\r\n添加子记录完成！"_qs;
        QTest::newRow("a nested day") << 2 << u"2024.3.5|8|"_qs << u"\r\n添加子记录完成！"_qs;
    }

    void createButton()
    {
        QFETCH(int, current);
        QFETCH(QString, stored);
        QFETCH(QString, log);
        Store({{u"m"_qs, u"-1"_qs, 7}, {u"d"_qs, u"7"_qs, 8}, {u"dd"_qs, u"8"_qs, 9}});
        rebuild();
        // Choosing a day puts its date on the page, which is why the new record is called 2024.3.5
        // and not after the test clock.
        Select(current);
        OnCreateRecord();
        waitForRebuilds();
        QVERIFY(Log().endsWith(log));
        const QStringList records = StoredRecords();
        QCOMPARE(records.size(), 4);
        // Only title and parent are compared here; the new id follows them.
        QVERIFY2(records.last().startsWith(stored), qPrintable(records.last()));
        QCOMPARE(GetTreeItemCount(Tree), 4);
    }

    void menuFollowsTheMode()
    {
        Store({{u"m"_qs, u"-1"_qs, 0}});
        rebuild();
        Select(0);
        OnTreeItemRightClicked();
        QCOMPARE(menusShown_, 1);
        // The menu opened once before the caption was set. With either of these two captions it
        // stays shut, so the count remains 1.
        Main(u"标签2"_qs).setCaption(u"锁定模式"_qs);
        OnTreeItemRightClicked();
        Main(u"标签2"_qs).setCaption(u"解锁模式"_qs);
        OnTreeItemRightClicked();
        QCOMPARE(menusShown_, 1);
        // The button released over a tree with items opens nothing.
        OnTreeRightButtonUp();
        QCOMPARE(menusShown_, 1);
    }

    void addDayOnEmptyTreeAndConsecutiveIds()
    {
        rebuild();
        menuChoice_ = u"AddDayMenuItem"_qs;
        Main(u"标签2"_qs).setCaption(u"锁定模式"_qs); // the empty tree's menu opens in any mode
        OnTreeRightButtonUp();
        waitForRebuilds();
        QCOMPARE(menusShown_, 1);
        // A day needs a month to be filed under: nothing is stored.
        QVERIFY(StoredRecords().isEmpty());
        menuChoice_ = u"AddMonthMenuItem"_qs;
        OnTreeRightButtonUp();
        AddMonthRecord();
        waitForRebuilds();
        // The ids start at 0, so the refused day used up no number.
        QCOMPARE(StoredRecords(), (QStringList{u"New|-1|0"_qs, u"New|-1|1"_qs}));
        QCOMPARE(Shape(), (QStringList{u"1:0"_qs, u"1:1"_qs}));
    }

    void dateChangeSetsDayName()
    {
        Main(u"日期框1"_qs).setDateTime(QDateTime(QDate(2021, 3, 5), QTime(14, 30)));
        // Month and day are written without leading zeros, and the time of day doesn't appear.
        QCOMPARE(*DayName, u"2021.3.5"_qs);
        Main(u"日期框1"_qs).setDateTime(QDateTime(QDate(2022, 11, 25), QTime(14, 30)));
        QCOMPARE(*DayName, u"2022.11.25"_qs);
    }

    // The rows held in memory, the index by id and the tree made off the user-interface thread
    // give what the plain steps give, on a book with duplicate ids, parents that are no whole
    // number, flagged and purged rows and records whose parent is missing or comes later.
    void fastPathsMatchThePlainWalk()
    {
        // The parent " 7" comes before the record with id 7, the id 1 occurs twice, and 99 exists
        // nowhere. These are cases in which a quick look-up by id could easily differ from a walk.
        Store({{u"New"_qs, u"-1"_qs, 0},        {u"2021.3.1"_qs, u"0"_qs, 1},  {u"dup"_qs, u"-1"_qs, 1},
               {u"under dup"_qs, u"1"_qs, 2},    {u"abc"_qs, u"abc"_qs, 3},     {u"minus"_qs, u"-1.9"_qs, 4},
               {u"later"_qs, u" 7"_qs, 5},       {u"seven"_qs, u"-1"_qs, 7},    {u"orphan"_qs, u"99"_qs, 6},
               {u"purged"_qs, u"4"_qs, 8},       {u"under purged"_qs, u"8"_qs, 9},
               {u"flagged"_qs, u"-1"_qs, 10},    {u"negative"_qs, u"-1"_qs, -5}});
        {
            // Changes made once the rows are held: a write, a flag and purge, a flag alone, an add.
            RecordDatabaseLock lock;
            QVERIFY(GoToRecord(2) && WriteField(u"时间"_qs, u"2021.3.2"_qs) && WriteField(u"已电邮"_qs, u"1"_qs));
            QVERIFY(GoToRecord(10) && DeleteRecord() && PurgeDeletedRecords());
            // Purging record 10 closes the gap, so the record titled "flagged" has moved from
            // number 12 to 11. It stays flagged without being purged.
            QVERIFY(GoToRecord(11) && DeleteRecord());
        }
        // Added after the changes, so the held rows must take in an add that follows a purge.
        Store({{u"after"_qs, u"2"_qs, 11, u"1"_qs, u"多云"_qs}});

        // Copied before the database is closed, to be compared with the rows read again from the
        // file.
        const QStringList held = AllFields();
        const std::optional<qint64> largestId = LargestNumberInField(u"id"_qs);
        const std::optional<qint64> largestParent = LargestNumberInField(u"父级别"_qs);
        // Read afresh from the file, the rows are the same.
        CloseAllDatabases();
        QVERIFY(OpenDatabase(RecordDatabasePath(), RecordDatabaseAlias, DatabasePassword()));
        QCOMPARE(AllFields(), held);
        QCOMPARE(LargestNumberInField(u"id"_qs), largestId);
        QCOMPARE(LargestNumberInField(u"父级别"_qs), largestParent);
        // The largest parent is 99 from the orphan, although that record never gets into the tree.
        QCOMPARE(largestParent, qint64(99));

        rebuild();
        QStringList fast = Shape();
        for (int i = 0; i < GetTreeItemCount(Tree); ++i)
            fast[i] += u' ' + GetTreeItemText(Tree, i);
        const QStringList plain = PlainTree();
        QCOMPARE(fast, plain);
        // Two empty or nearly empty trees would be equal too, so the size is checked as well.
        QVERIFY(plain.size() >= 8);

        // A rebuild makes the items of the tree it gives up into the next one's: from the plain
        // tree's items (one of them bold, some pictured) and then from its own.
        QVERIFY(AddTreeItem(Tree, 0, u"bold"_qs, 2, 1, 99, true) >= 0);
        RefreshTreeImages(0);
        for (int round = 0; round < 2; ++round) {
            rebuild();
            waitForRebuilds();
            QStringList again = Shape();
            for (int i = 0; i < GetTreeItemCount(Tree); ++i)
                again[i] += u' ' + GetTreeItemText(Tree, i);
            QCOMPARE(again, plain);
            QCOMPARE(Pictures(), QVector<int>(plain.size(), 0));
            // Brings all items into the view; without it the count of rows would fall short.
            testenv::ExpandEveryItem(static_cast<QTreeWidget *>(TreeView()));
            const QVector<QModelIndex> shown = InIndexOrder(TreeView()->model());
            QCOMPARE(shown.size(), GetTreeItemCount(Tree));
            for (const QModelIndex &index : shown)
                QVERIFY(!index.data(Qt::FontRole).isValid());
            // Gives the items pictures again, so the second round has something to reset to 0.
            RefreshTreeImages(0);
        }

        // Several keys have the value of an existing id but are written differently, such as "01"
        // or "+1". 2147483648 is one above the largest int. The look-up through the index must
        // treat each the way the text comparison does.
        QStringList keys{u"01"_qs, u"+1"_qs, u" 1"_qs, u"1 "_qs, u"-0"_qs, u"0"_qs, u"-5"_qs, u"获取失败"_qs,
                         QString(), u"2147483648"_qs, u"99"_qs, u"1.0"_qs};
        for (int i = 0; i < GetTreeItemCount(Tree); ++i)
            keys << ToText(GetTreeItemData(Tree, i));
        for (const QString &key : std::as_const(keys)) {
            CurrentRecordKey = key;
            RecordDatabaseLock lock;
            // The fields are read before the next search moves the current record.
            const QString indexed = CurrentFields(FindSelectedRecord());
            // The walk starts from the first record, so its result doesn't depend on where the
            // indexed search stopped.
            GoToFirstRecord();
            const QString walked = CurrentFields(FindRecord(MatchesSelectedRecordId));
            QCOMPARE(indexed, walked);
        }

        rebuild();
        for (int i = 0; i < GetTreeItemCount(Tree); ++i) {
            Select(i);
            CurrentRecordKey = ToText(GetTreeItemData(Tree, i));
            RecordDatabaseLock lock;
            // With the id 1 stored twice the first record in file order is the one found, so both
            // items are expected to show the same page.
            GoToFirstRecord();
            QVERIFY(FindRecord(MatchesSelectedRecordId));
            const QStringList page{Main(u"编辑框1_工作情况"_qs).content(), Main(u"编辑框1_问题"_qs).content(),
                                   Main(u"编辑框1_天气"_qs).content(),
                                   Main(u"图片框2"_qs).visible() ? u"1"_qs : u"0"_qs};
            const QStringList record{ReadField(3).toString(), ReadField(4).toString(), ReadField(8).toString(),
                                     IsMailedFlag(ReadField(11).toString()) ? u"1"_qs : u"0"_qs};
            QCOMPARE(page, record);
        }
    }

    void deleteCancelAndMonth()
    {
        Store({{u"m"_qs, u"-1"_qs, 0}, {u"d1"_qs, u"0"_qs, 1}, {u"d2"_qs, u"0"_qs, 2}, {u"m2"_qs, u"-1"_qs, 3}});
        rebuild();
        Select(0);
        const QString logBefore = Log();
        // Cancelling must leave the log, the stored records and the tree as they were.
        answer_ = MsgCancel;
        OnDeleteRecord();
        waitForRebuilds();
        QCOMPARE(Log(), logBefore);
        QCOMPARE(StoredRecords().size(), 4);
        QCOMPARE(GetTreeItemCount(Tree), 4);
        answer_ = MsgOk;
        OnDeleteRecord();
        waitForRebuilds();
        QVERIFY(Log().endsWith(u"\r\n删除记录完成！"_qs));
        // Deleting a month removes that one record. Its two days stay stored but no longer find a
        // parent, so the tree shows just the other month.
        QCOMPARE(StoredRecords(), (QStringList{u"d1|0|1"_qs, u"d2|0|2"_qs, u"m2|-1|3"_qs}));
        QCOMPARE(Shape(), QStringList{u"1:3"_qs});
        // The page still shows the deleted month; deleting it again finds nothing.
        OnDeleteRecord();
        waitForRebuilds();
        QVERIFY(Log().endsWith(u"\r\n删除记录失败"_qs));
        QCOMPARE(StoredRecords().size(), 3);
    }

    void rebuildsNeverInterleave()
    {
        QVector<Rec> many;
        for (int m = 0; m < 30; ++m) {
            many.push_back({u"month"_qs, u"-1"_qs, m * 100});
            for (int d = 1; d <= 20; ++d)
                many.push_back({u"day"_qs, QString::number(m * 100), m * 100 + d});
        }
        Store(many);
        // Four rebuilds start at once. If two of them mixed their steps, items would appear twice
        // or be missing, and the count at the end would be off.
        for (int i = 0; i < 4; ++i)
            StartThread(LoadRecordTreeThread);
        // Meanwhile the user-interface thread looks records up and adds some.
        for (int i = 0; i < 5; ++i) {
            Select(i);
            AddMonthRecord();
        }
        // A last rebuild after the adds, so that the five new months are in the tree whatever the
        // workers had read.
        rebuild();
        waitForRebuilds();
        // 30 months with 20 days each make 630 items, and the five added months bring it to 635.
        QCOMPARE(GetTreeItemCount(Tree), 30 * 21 + 5);
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共635记录"_qs);
    }

    void rebuildOutlivesTheWindow()
    {
        Store({{u"m"_qs, u"-1"_qs, 0}});
        StartThread(LoadRecordTreeThread);
        // The window goes while the rebuild may still be running. The worker has to finish without
        // it, and waiting for it afterwards must not hang.
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        waitForRebuilds();
        QVERIFY(LoadWindow(MainWindowName)); // for cleanup()
    }

    void drivenAsAUser()
    {
        // Right-click the empty tree, add a month, add days under it, select one, delete it.
        menuChoice_ = u"AddMonthMenuItem"_qs;
        OnTreeRightButtonUp();
        waitForRebuilds();
        QCOMPARE(GetTreeItemCount(Tree), 1);
        auto *tree = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == MainWindowName)
                    return w->findChild<QTreeWidget *>(u"树型框1"_qs);
            return static_cast<QTreeWidget *>(nullptr);
        }();
        QVERIFY(tree);
        // Index 0 is the month, index n its n-th child. The item is looked up at each click
        // because a rebuild may have changed it in between. Press and release are both sent, as
        // the program has handlers for each stage.
        auto rightClick = [&](int index) {
            QTreeWidgetItem *item = index == 0 ? tree->topLevelItem(0) : tree->topLevelItem(0)->child(index - 1);
            tree->scrollToItem(item);
            const QPoint at = tree->visualItemRect(item).center();
            QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
        };
        menuChoice_ = u"AddDayMenuItem"_qs;
        rightClick(0);
        waitForRebuilds();
        rightClick(0);
        waitForRebuilds();
        QCOMPARE(Shape(), (QStringList{u"1:0"_qs, u"2:1"_qs, u"2:2"_qs}));
        // The days are not in the view while the month is closed, so there would be no child item
        // to click on.
        testenv::ExpandEveryItem(tree);
        Main(u"编辑框1_工作情况"_qs).setContent(u"浇筑混凝土"_qs);
        // With no menu choice the right click just chooses the item, which shows that the key
        // follows the click before anything is deleted.
        menuChoice_.clear();
        rightClick(2);
        QCOMPARE(*CurrentRecordKey, u"2"_qs);
        menuChoice_ = u"DeleteRecordMenuItem"_qs;
        rightClick(2);
        waitForRebuilds();
        QCOMPARE(Shape(), (QStringList{u"1:0"_qs, u"2:1"_qs}));
        QCOMPARE(StoredRecords(), (QStringList{u"New|-1|0"_qs, u"2021.3.5|0|1"_qs}));

        // A restart shows the same tree.
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        waitForRebuilds();
        // Closing the databases makes the next load read the records from the file, as a real
        // restart would.
        CloseAllDatabases();
        QVERIFY(LoadWindow(MainWindowName));
        waitForRebuilds();
        QCOMPARE(Shape(), (QStringList{u"1:0"_qs, u"2:1"_qs}));
    }
};

QTEST_MAIN(RecordTreeTest)
#include "tst_recordtree.moc"
