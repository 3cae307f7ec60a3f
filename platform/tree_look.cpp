// How the tree box draws: the classic tree of the templates rather than the style's arrows.
#include "platform/units_p.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace platform {
namespace {

QColor Mix(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Dotted lines every other pixel, drawn pixel by pixel so that no pen width or dash pattern
// blurs them.
void DottedLine(QPainter &p, QPoint from, QPoint to)
{
    if (from.y() == to.y()) {
        for (int x = from.x(); x <= to.x(); ++x)
            if ((x + from.y()) % 2 == 0)
                p.drawPoint(x, from.y());
    } else {
        for (int y = from.y(); y <= to.y(); ++y)
            if ((from.x() + y) % 2 == 0)
                p.drawPoint(from.x(), y);
    }
}

// The first item of the tree is where the root line starts.
bool FirstRoot(const QStyleOption *option, const QWidget *widget)
{
    const auto *view = qobject_cast<const QTreeView *>(widget);
    if (!view || option->rect.left() >= view->indentation())
        return false;
    const QModelIndex index = view->indexAt(QPoint(option->rect.right() + 2, option->rect.center().y()));
    return index.isValid() && !index.parent().isValid() && index.row() == 0;
}

class ClassicTreeStyle : public QProxyStyle {
public:
    // The selection covers the item, not the lines and buttons beside it.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        const QColor back = option->palette.color(QPalette::Base);
        const QColor text = option->palette.color(QPalette::Text);
        const QColor line = Mix(Mix(text, back), back);
        const QPoint centre(r.left() + r.width() / 2, r.top() + r.height() / 2);
        painter->save();
        painter->setPen(line);
        if (option->state & (State_Item | State_Sibling)) {
            const bool first = (option->state & State_Item) && FirstRoot(option, widget);
            DottedLine(*painter, QPoint(centre.x(), first ? centre.y() : r.top()),
                       QPoint(centre.x(), (option->state & State_Sibling) ? r.bottom() : centre.y()));
        }
        if (option->state & State_Item)
            DottedLine(*painter, centre, QPoint(r.right(), centre.y()));
        if (option->state & State_Children) {
            const QRect box(centre.x() - 4, centre.y() - 4, 8, 8);
            painter->fillRect(box, back);
            painter->setPen(Mix(text, back));
            painter->drawRect(box);
            painter->setPen(text);
            painter->drawLine(box.left() + 2, centre.y(), box.right() - 2, centre.y());
            if (!(option->state & State_Open))
                painter->drawLine(centre.x(), box.top() + 2, centre.x(), box.bottom() - 2);
        }
        painter->restore();
    }
};

// Item texts push the record number out of sight with a run of 35 spaces sized for the
// half-width spaces of the Windows CJK faces; the faces here have far narrower spaces, so that
// run, and only that run, is drawn in en spaces. A title's line breaks are drawn as spaces,
// as the classic tree draws them: every row is one line high.
class TreeItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        for (QChar &c : option->text)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        const QString run(35, u' ');
        const qsizetype at = option->text.lastIndexOf(run);
        if (at >= 0)
            option->text.replace(at, run.size(), QString(run.size(), QChar(0x2002)));
    }
};

} // namespace

void ApplyClassicTreeLook(QTreeView *view)
{
    auto *style = new ClassicTreeStyle;
    style->setParent(view);
    view->setStyle(style);
    view->setItemDelegate(new TreeItemDelegate(view));
    // Every row holds one line of the tree's font beside a picture of one size, so the rows
    // share one height; told so, the view finds any row without measuring every row above it.
    view->setUniformRowHeights(true);
}

} // namespace platform
