#pragma once
// Widget classes behind the unit types. Private to the platform layer.
#include "platform/window.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHash>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

class QPainter;
class QTreeView;

namespace platform {

class WindowInstance;

QColor FromBgr(int bgr);
int ToBgr(const QColor &c);
QPixmap PixmapFromBytes(const QByteArray &bytes);

// Lines of text are set one character height apart and centred on the CJK glyphs, as the
// Windows faces of the templates set them; the replacement faces carry half as much again
// of ascent and descent, which cut the templates' small boxes.
qreal LinePitch(const QFont &font);
// Distance from a line's top to its baseline when lines are `pitch` apart.
qreal BaselineIn(const QFont &font, qreal pitch);
// Draws wrapped text in the box, lines LinePitch apart, the block centred vertically.
void DrawUnitText(QPainter &painter, const QRect &box, Qt::Alignment horizontal, const QString &text);
// Whether the text holds a run without a break opportunity so long that laying it out at
// word boundaries would stall the window: the line breaker measures the rest of the run
// again for every line it fills from it.
bool HasRunTooLongToWrapAtWords(const QString &text);
// Places a single-line box's text on the same baseline a label of its height would use.
void PlaceLineText(QLineEdit *edit);
// Classic tree look: dotted lines, lines at the root and boxed +/- buttons in the view's colours,
// and the record number's run of spaces drawn wide enough to stay out of sight.
void ApplyClassicTreeLook(QTreeView *view);

// What every unit has: its name, its window, and property access by role.
class UnitBase {
public:
    virtual ~UnitBase() = default;
    virtual QWidget *widget() { return nullptr; }
    virtual QVariant get(Prop p);
    virtual bool set(Prop p, const QVariant &v);

    WindowInstance *owner = nullptr;
    QString unitName;
    UnitType type = UnitType::Label;
    int textColor = DefaultColor;
    int backColor = DefaultColor;
    bool ownDisabled = false;

protected:
    virtual void applyColors() {}
};

// The unit is the widget itself.
template <class W>
class WidgetUnit : public W, public UnitBase {
public:
    using W::W;
    QWidget *widget() override { return this; }
};

class EditLine : public WidgetUnit<QLineEdit> {
public:
    explicit EditLine(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
    // A thin single-line border drawn over the box; the palette keeps the colours.
    bool thinBorder = false;

protected:
    void applyColors() override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
};

class EditText : public WidgetUnit<QTextEdit> {
public:
    explicit EditText(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
    void appendText(const QString &windowsText);
    Align align = Align::Left;

protected:
    void applyColors() override;
    // Sets the alignment and the wrap mode the text needs; a change lays the whole text out.
    void applyTextOption(bool wrapAnywhere);
    QTextBlockFormat LineFormat() const;
    void applyLineHeight();
    void changeEvent(QEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

class PicBoxWidget : public WidgetUnit<QWidget> {
public:
    explicit PicBoxWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setPictureBytes(const QByteArray &bytes);
    QByteArray bytes_;
    QPixmap pixmap_;
    std::unique_ptr<QMovie> movie_;
    std::unique_ptr<QBuffer> movieData_;
    bool animate_ = false;
};

class ShapeWidget : public WidgetUnit<QWidget> {
public:
    explicit ShapeWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
    int lineColor = DefaultColor;
    bool line = false;

protected:
    void paintEvent(QPaintEvent *) override;
};

class LabelWidget : public WidgetUnit<QWidget> {
public:
    LabelWidget(QWidget *parent, bool transparent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
    Align align = Align::Left;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool transparent_;
    QString caption_;
    QByteArray pictureBytes_;
    QPixmap picture_;
};

class PicButton : public WidgetUnit<QAbstractButton> {
public:
    explicit PicButton(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    QByteArray normal_, hover_, pressed_;
    QPixmap normalPix_, hoverPix_, pressedPix_;
};

class DatePickerWidget : public WidgetUnit<QDateTimeEdit> {
public:
    explicit DatePickerWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void placeDigits();
};

// A tree item keeps its text, value, pictures and depth-first position itself; its icon is
// the tree's, made once per pair of pictures. Items can be made off the user-interface thread.
class TreeItem : public QTreeWidgetItem {
public:
    TreeItem(const QString &itemText, int itemValue, int itemPicture, int itemSelectedPicture)
        : text(itemText), value(itemValue), picture(itemPicture), selectedPicture(itemSelectedPicture)
    {
    }
    ~TreeItem() override;
    QVariant data(int column, int role) const override;
    QString text;
    int value = 0;
    int picture = 0;
    int selectedPicture = 0;
    mutable int position = -1;
    // Children the view has not been given yet (TreeWidget::showChildren): their parent() is
    // null and heldBy names this item.
    QList<QTreeWidgetItem *> heldChildren;
    TreeItem *heldBy = nullptr;
};

class TreeWidget : public WidgetUnit<QTreeWidget> {
public:
    explicit TreeWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;

    // Items in depth-first pre-order, kept as the tree changes.
    QVector<QTreeWidgetItem *> order;
    QVector<QIcon> images;
    const QIcon &iconFor(int picture, int selectedPicture) const;
    int indexOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemAt(int index) const;
    void insertOrdered(int at, QTreeWidgetItem *item);
    void clearOrder();
    // Takes an order made elsewhere, each item's position already set.
    void adoptOrder(QVector<QTreeWidgetItem *> items)
    {
        order = std::move(items);
        positionsValid_ = true;
    }

    // A collapsed item may hold its children back from the view until it is expanded or one of
    // them is chosen: a fill then hands the view only the top level, and the view walks no row
    // it does not show. These see held children as the item's own.
    static QTreeWidgetItem *parentOf(const QTreeWidgetItem *item);
    static int childCountOf(const QTreeWidgetItem *item);
    static QTreeWidgetItem *childOf(const QTreeWidgetItem *item, int index);
    // Gives an item not yet in the view children to hold back; it shows a + meanwhile.
    static void holdChildren(TreeItem *item, const QList<QTreeWidgetItem *> &children);
    // Hands the item's held children to the view.
    void showChildren(QTreeWidgetItem *item);
    // Hands the view the held children of every item above this one, so that it holds the item.
    void bringIntoView(QTreeWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void applyColors() override;

private:
    // Whether each item's position is its index in `order`; renumbered lazily after an
    // insertion in the middle.
    mutable bool positionsValid_ = true;
    mutable QHash<QPair<int, int>, QIcon> icons_;
};

class CheckBoxWidget : public WidgetUnit<QCheckBox> {
public:
    explicit CheckBoxWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;

protected:
    void applyColors() override;
};

class ComboBoxWidget : public WidgetUnit<QComboBox> {
public:
    explicit ComboBoxWidget(QWidget *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
};

// Non-visual units.
class TimerUnit : public QObject, public UnitBase {
public:
    explicit TimerUnit(QObject *parent);
    QVariant get(Prop p) override;
    bool set(Prop p, const QVariant &v) override;
    QTimer timer;

private:
    int interval_ = 0;
};

class BalloonUnit : public QObject, public UnitBase {
public:
    explicit BalloonUnit(QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QHash<QObject *, QString> tips;
};

class PlainObjectUnit : public QObject, public UnitBase {
public:
    using QObject::QObject;
};

// A window loaded from its template.
class WindowInstance : public QWidget {
public:
    WindowInstance(const WindowTemplate &tpl);
    ~WindowInstance() override;

    const WindowTemplate &tpl() const { return tpl_; }
    QString templateName() const { return tpl_.window.name; }
    UnitBase *unit(const QString &name) const;
    QObject *unitObject(const QString &name) const { return units_.value(name); }
    bool fire(const QString &unit, Event event, const EventArgs &args = {});
    void build();
    void destroyNow();
    bool destroying = false;
    bool closePosted = false;
    bool dragAnywhere() const { return tpl_.window.dragAnywhere; }
    void makeDraggable(QWidget *w);
    bool moveFocusOn() { return focusNextPrevChild(true); }
    int backColor = DefaultColor;
    int windowState() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    UnitBase *createUnit(const UnitSpec &spec, QWidget *parent);
    WindowTemplate tpl_;
    QHash<QString, QObject *> units_;
    QHash<QObject *, QString> namesOf_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

WindowInstance *FindWindowInstance(const QString &name);
UnitBase *FindUnit(const QString &window, const QString &unit);

} // namespace platform
