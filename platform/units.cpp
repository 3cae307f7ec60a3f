#include "platform/units_p.h"
#include "platform/runtime.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace platform {

QColor FromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int ToBgr(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QPixmap PixmapFromBytes(const QByteArray &bytes)
{
    QPixmap pm;
    if (!bytes.isEmpty())
        pm.loadFromData(bytes);
    return pm;
}

namespace {
double ScreenDpi()
{
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

// Font sizes are read and written in points, held as a character height in pixels.
int PointsOf(const QFont &f)
{
    const int px = f.pixelSize() > 0 ? f.pixelSize() : int(std::lround(f.pointSizeF() * ScreenDpi() / 72.0));
    return int(std::lround(px * 72.0 / ScreenDpi()));
}

void SetPoints(QWidget *w, int points)
{
    QFont f = w->font();
    f.setPixelSize(std::max(1, int(std::lround(points * ScreenDpi() / 72.0))));
    w->setFont(f);
}

QString ToWindowsText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QString FromWindowsText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

Qt::Alignment ToQt(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Keeps a unit's colours when it is disabled: disabling changes input, not the look,
// except where a unit greys itself on purpose.
void SetBothGroups(QPalette &pal, QPalette::ColorRole role, const QColor &c)
{
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
    pal.setColor(QPalette::Disabled, role, c);
}

int PixelHeight(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// Top and bottom of the glyphs a line is centred on, relative to the baseline: a CJK
// ideograph in the CJK faces, capitals and descenders in a Latin face.
QRectF ReferenceInk(const QFont &font)
{
    const QFontMetricsF fm(font);
    return fm.inFont(QChar(0x56FD)) ? fm.tightBoundingRect(QStringLiteral("\u56FD")) : fm.tightBoundingRect(QStringLiteral("Hg"));
}
} // namespace

qreal LinePitch(const QFont &font)
{
    return PixelHeight(font);
}

qreal BaselineIn(const QFont &font, qreal pitch)
{
    const QRectF ink = ReferenceInk(font);
    return pitch / 2 - (ink.top() + ink.bottom()) / 2;
}

void DrawUnitText(QPainter &painter, const QRect &box, Qt::Alignment horizontal, const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(u'\n', QChar::LineSeparator);
    lines.replace(u'\r', QChar::LineSeparator);
    const QFont font = painter.font();
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lines closed up to less than a pixel apart cannot be told apart: a box shows at most
    // one line a pixel row.
    const int shown = std::max(1, box.height());
    QTextLayout layout(QString(), font, painter.device());
    layout.setTextOption(option);
    auto layOut = [&](qreal pitch, int most) {
        const qreal baseline = BaselineIn(font, pitch);
        int count = 0;
        layout.beginLayout();
        while (count < most) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, count * pitch + baseline - line.ascent()));
            ++count;
        }
        layout.endLayout();
        return count;
    };
    // A long text is laid out from a beginning long enough for two lines more than the box
    // shows: the lines before those two break where they break in the whole text (the word
    // a cut shortens starts after them and still does not fit their ends), and the line
    // breaker never walks a long run to its end for each line it fills.
    qsizetype part = 4096;
    while (true) {
        if (part >= lines.size())
            part = lines.size();
        else if (lines.at(part - 1).isHighSurrogate())
            ++part;
        layout.setText(lines.left(part));
        if (part == lines.size() || layOut(LinePitch(font), shown + 2) == shown + 2)
            break;
        part *= 2;
    }
    qreal pitch = LinePitch(font);
    int count = layOut(pitch, shown);
    // Lines that do not fit one character height apart close up to fill the box.
    if (count > 1 && count * pitch > box.height()) {
        pitch = qreal(box.height()) / count;
        count = layOut(pitch, shown);
    }
    const qreal top = box.top() + (box.height() - count * pitch) / 2;
    layout.draw(&painter, QPointF(box.left(), std::round(top)));
}

bool HasRunTooLongToWrapAtWords(const QString &text)
{
    // Below this a run costs the line breaker at most a few milliseconds, and no word of a
    // site's log comes near it: a run this long fills more than a page of any memo box.
    constexpr qsizetype LongestRunAtWords = 2000;
    if (text.size() <= LongestRunAtWords)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - from > LongestRunAtWords)
            return true;
        from = at;
    }
    return false;
}

void PlaceLineText(QLineEdit *edit)
{
    // The box puts the top of its text line one pixel below the top margin when aligned to
    // the top; the margin moves that line so its baseline lands where a label's would.
    const QFont font = edit->font();
    const QFontMetrics fm(font);
    const int height = edit->height();
    const qreal baseline = (height - LinePitch(font)) / 2 + BaselineIn(font, LinePitch(font));
    const int top = int(std::lround(baseline)) - fm.ascent() - 1;
    const QMargins m = edit->textMargins();
    if (m.top() != top || m.bottom() != -fm.height())
        edit->setTextMargins(m.left(), top, m.right(), -fm.height());
    const Qt::Alignment horizontal = edit->alignment() & Qt::AlignHorizontal_Mask;
    edit->setAlignment(horizontal | Qt::AlignTop);
}

// ---- UnitBase: the properties every widget unit shares ----

QVariant UnitBase::get(Prop p)
{
    QWidget *w = widget();
    if (!w)
        return {};
    switch (p) {
    case Prop::Visible: return !w->isHidden();
    case Prop::Disabled: return ownDisabled;
    case Prop::Left: return w->x();
    case Prop::Top: return w->y();
    case Prop::Width: return w->width();
    case Prop::Height: return w->height();
    case Prop::TextColor: return textColor;
    case Prop::BackColor: return backColor;
    case Prop::FontSize: return PointsOf(w->font());
    case Prop::Bold: return w->font().bold();
    default: return {};
    }
}

bool UnitBase::set(Prop p, const QVariant &v)
{
    QWidget *w = widget();
    if (!w)
        return false;
    switch (p) {
    case Prop::Visible: w->setVisible(v.toBool()); return true;
    case Prop::Disabled:
        ownDisabled = v.toBool();
        w->setEnabled(!ownDisabled);
        return true;
    case Prop::Left: w->move(v.toInt(), w->y()); return true;
    case Prop::Top: w->move(w->x(), v.toInt()); return true;
    case Prop::Width: w->resize(v.toInt(), w->height()); return true;
    case Prop::Height: w->resize(w->width(), v.toInt()); return true;
    case Prop::TextColor: textColor = v.toInt(); applyColors(); w->update(); return true;
    case Prop::BackColor: backColor = v.toInt(); applyColors(); w->update(); return true;
    case Prop::FontSize: SetPoints(w, v.toInt()); return true;
    case Prop::Bold: {
        QFont f = w->font();
        f.setBold(v.toBool());
        w->setFont(f);
        return true;
    }
    default: return false;
    }
}

// ---- edit boxes ----

EditLine::EditLine(QWidget *parent) : WidgetUnit<QLineEdit>(parent)
{
    setFrame(false);
}

QVariant EditLine::get(Prop p)
{
    switch (p) {
    case Prop::Content: return text();
    case Prop::ReadOnly: return isReadOnly();
    default: return UnitBase::get(p);
    }
}

bool EditLine::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Content:
        setText(v.toString());
        // Text set by the program shows from its start, as a record's address should.
        setCursorPosition(0);
        return true;
    case Prop::ReadOnly: setReadOnly(v.toBool()); return true;
    default: return UnitBase::set(p, v);
    }
}

void EditLine::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (!thinBorder)
        return;
    QPainter p(this);
    p.setPen(QColor(0x5a, 0x5a, 0x5a));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void EditLine::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    PlaceLineText(this);
}

void EditLine::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        PlaceLineText(this);
}

void EditLine::applyColors()
{
    QPalette pal = palette();
    if (textColor != DefaultColor)
        pal.setColor(QPalette::Text, FromBgr(textColor));
    if (backColor != DefaultColor)
        SetBothGroups(pal, QPalette::Base, FromBgr(backColor));
    setPalette(pal);
}

EditText::EditText(QWidget *parent) : WidgetUnit<QTextEdit>(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(1);
    // An empty box holds its line pitch too: lines appended to it or typed into it keep it.
    applyLineHeight();
    // A line's glyphs reach a pixel or two above the top of its fixed-height line, into the
    // line before. The box repaints only the lines an edit changed, so it repaints a line more
    // on each side as well, or typed glyphs would lose their top row until the next repaint.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this](const QRectF &changed) {
        const qreal pitch = LinePitch(font()) + 1;
        const QRectF r = changed.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value())
                             .adjusted(0, -pitch, 0, pitch)
                             .intersected(QRectF(viewport()->rect()));
        if (!r.isEmpty())
            viewport()->update(r.toAlignedRect());
    });
}

QVariant EditText::get(Prop p)
{
    switch (p) {
    case Prop::Content: return ToWindowsText(toPlainText());
    case Prop::ReadOnly: return isReadOnly();
    default: return UnitBase::get(p);
    }
}

bool EditText::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Content: {
        // Laying a long text out again costs far more than comparing it.
        const QString text = FromWindowsText(v.toString());
        if (text == toPlainText())
            return true;
        QTextDocument *doc = document();
        const bool anywhere = HasRunTooLongToWrapAtWords(text);
        if (anywhere != (doc->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere)) {
            // A new option lays out the text the box holds: take that text out first, or the
            // old text would be laid out once more the way that does not suit it. Not an edit
            // of its own: the insertion below reports the change.
            const QSignalBlocker blocker(this);
            doc->setUndoRedoEnabled(false);
            QTextCursor old(doc);
            old.select(QTextCursor::Document);
            old.removeSelectedText();
            applyTextOption(anywhere);
        }
        // The text and its line pitch in one edit, so the box lays it out once. Like
        // setPlainText, a text set by the program starts the box's undo history afresh.
        doc->setUndoRedoEnabled(false);
        QTextCursor all(doc);
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(text);
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(LineFormat());
        all.endEditBlock();
        doc->setUndoRedoEnabled(true);
        moveCursor(QTextCursor::Start);
        applyTextOption(anywhere);
        return true;
    }
    case Prop::ReadOnly: setReadOnly(v.toBool()); return true;
    default: return UnitBase::set(p, v);
    }
}

void EditText::appendText(const QString &windowsText)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QString text = FromWindowsText(windowsText);
    if (HasRunTooLongToWrapAtWords(text))
        applyTextOption(true);
    cursor.insertText(text);
    applyTextOption(document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere);
    // A status log shows its newest line.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    setTextCursor(cursor);
    ensureCursorVisible();
}

// One pixel more than the labels' pitch: a status log of 41 pixels then shows three whole
// lines when it scrolls to its newest.
QTextBlockFormat EditText::LineFormat() const
{
    QTextBlockFormat format;
    format.setLineHeight(LinePitch(font()) + 1, QTextBlockFormat::FixedHeight);
    return format;
}

void EditText::applyLineHeight()
{
    const QTextBlockFormat format = LineFormat();
    // A look, not an edit: no content change to report, and no step for Ctrl+Z to take back
    // in a box that has none yet.
    const QSignalBlocker blocker(this);
    const bool fresh = document()->availableUndoSteps() == 0;
    if (fresh)
        document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    if (fresh)
        document()->setUndoRedoEnabled(true);
}

void EditText::changeEvent(QEvent *e)
{
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        applyLineHeight();
}

void EditText::applyTextOption(bool wrapAnywhere)
{
    // A new option lays the whole text out again, so only a change sets one.
    QTextOption option = document()->defaultTextOption();
    const QTextOption::WrapMode wrap = wrapAnywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.alignment() == ToQt(align) && option.wrapMode() == wrap)
        return;
    option.setAlignment(ToQt(align));
    option.setWrapMode(wrap);
    document()->setDefaultTextOption(option);
}

// Qt 6.4's paste takes the first of the clipboard's formats without asking whether there is
// one; an empty clipboard (nobody owns it) crashes it. Data without formats holds nothing
// to paste.
bool EditText::canInsertFromMimeData(const QMimeData *source) const
{
    return source && !source->formats().isEmpty() && QTextEdit::canInsertFromMimeData(source);
}

void EditText::insertFromMimeData(const QMimeData *source)
{
    if (!source || source->formats().isEmpty())
        return;
    if (source->hasText() && HasRunTooLongToWrapAtWords(source->text()))
        applyTextOption(true);
    QTextEdit::insertFromMimeData(source);
}

void EditText::applyColors()
{
    QPalette pal = palette();
    if (UnitBase::textColor != DefaultColor)
        pal.setColor(QPalette::Text, FromBgr(UnitBase::textColor));
    if (backColor != DefaultColor)
        SetBothGroups(pal, QPalette::Base, FromBgr(backColor));
    setPalette(pal);
}

// ---- picture box ----

PicBoxWidget::PicBoxWidget(QWidget *parent) : WidgetUnit<QWidget>(parent) {}

QVariant PicBoxWidget::get(Prop p)
{
    switch (p) {
    case Prop::Picture: return bytes_;
    case Prop::Animation: return animate_;
    default: return UnitBase::get(p);
    }
}

bool PicBoxWidget::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Picture: setPictureBytes(v.toByteArray()); return true;
    case Prop::Animation:
        animate_ = v.toBool();
        if (movie_) {
            if (animate_)
                movie_->start();
            else
                movie_->stop();
        }
        update();
        return true;
    default: return UnitBase::set(p, v);
    }
}

void PicBoxWidget::setPictureBytes(const QByteArray &bytes)
{
    // The same still picture again keeps the one already decoded.
    if (!movie_ && !bytes.isEmpty() && bytes == bytes_)
        return;
    bytes_ = bytes;
    movie_.reset();
    movieData_.reset();
    pixmap_ = QPixmap();
    if (bytes.startsWith("GIF8")) {
        movieData_ = std::make_unique<QBuffer>();
        movieData_->setData(bytes_);
        movieData_->open(QIODevice::ReadOnly);
        movie_ = std::make_unique<QMovie>(movieData_.get());
        QObject::connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
        movie_->jumpToFrame(0);
        if (animate_)
            movie_->start();
    } else {
        pixmap_ = PixmapFromBytes(bytes);
    }
    update();
}

void PicBoxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (backColor != DefaultColor)
        painter.fillRect(rect(), FromBgr(backColor));
    if (movie_)
        painter.drawPixmap(0, 0, movie_->currentPixmap());
    else if (!pixmap_.isNull())
        painter.drawPixmap(0, 0, pixmap_);
}

// ---- shape box ----

ShapeWidget::ShapeWidget(QWidget *parent) : WidgetUnit<QWidget>(parent) {}

QVariant ShapeWidget::get(Prop p)
{
    return UnitBase::get(p);
}

bool ShapeWidget::set(Prop p, const QVariant &v)
{
    return UnitBase::set(p, v);
}

void ShapeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (line) {
        painter.fillRect(rect(), FromBgr(lineColor == DefaultColor ? 0x000000 : lineColor));
        return;
    }
    if (backColor != DefaultColor)
        painter.fillRect(rect(), FromBgr(backColor));
    if (lineColor != DefaultColor && width() > 0 && height() > 0) {
        painter.setPen(FromBgr(lineColor));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- labels ----

LabelWidget::LabelWidget(QWidget *parent, bool transparent)
    : WidgetUnit<QWidget>(parent), transparent_(transparent)
{
}

QVariant LabelWidget::get(Prop p)
{
    switch (p) {
    case Prop::Caption: return caption_;
    case Prop::Picture: return pictureBytes_;
    default: return UnitBase::get(p);
    }
}

bool LabelWidget::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Caption: caption_ = v.toString(); update(); return true;
    case Prop::Picture:
        pictureBytes_ = v.toByteArray();
        picture_ = PixmapFromBytes(pictureBytes_);
        update();
        return true;
    default: return UnitBase::set(p, v);
    }
}

void LabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!transparent_ && backColor != DefaultColor)
        painter.fillRect(rect(), FromBgr(backColor));
    if (!picture_.isNull())
        painter.drawPixmap(rect(), picture_);
    painter.setFont(font());
    painter.setPen(textColor == DefaultColor ? QColor(Qt::black) : FromBgr(textColor));
    DrawUnitText(painter, rect(), ToQt(align), caption_);
}

// ---- picture button ----

PicButton::PicButton(QWidget *parent) : WidgetUnit<QAbstractButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QVariant PicButton::get(Prop p)
{
    switch (p) {
    case Prop::Picture:
    case Prop::NormalPicture: return normal_;
    case Prop::HoverPicture: return hover_;
    case Prop::PressedPicture: return pressed_;
    default: return UnitBase::get(p);
    }
}

bool PicButton::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Picture:
    case Prop::NormalPicture:
        normal_ = v.toByteArray();
        normalPix_ = PixmapFromBytes(normal_);
        break;
    case Prop::HoverPicture:
        hover_ = v.toByteArray();
        hoverPix_ = PixmapFromBytes(hover_);
        break;
    case Prop::PressedPicture:
        pressed_ = v.toByteArray();
        pressedPix_ = PixmapFromBytes(pressed_);
        break;
    default: return UnitBase::set(p, v);
    }
    update();
    return true;
}

bool PicButton::event(QEvent *e)
{
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(e);
}

void PicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap *pm = &normalPix_;
    if (!isEnabled())
        painter.setOpacity(0.35);
    else if (isDown() && !pressedPix_.isNull())
        pm = &pressedPix_;
    else if (underMouse() && !hoverPix_.isNull())
        pm = &hoverPix_;
    if (!pm->isNull())
        painter.drawPixmap(rect(), *pm);
}

// ---- date picker ----

DatePickerWidget::DatePickerWidget(QWidget *parent) : WidgetUnit<QDateTimeEdit>(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/M/d"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
}

QVariant DatePickerWidget::get(Prop p)
{
    if (p == Prop::DateTime)
        return dateTime();
    return UnitBase::get(p);
}

void DatePickerWidget::resizeEvent(QResizeEvent *e)
{
    QDateTimeEdit::resizeEvent(e);
    placeDigits();
}

void DatePickerWidget::changeEvent(QEvent *e)
{
    QDateTimeEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        placeDigits();
}

// The style keeps a margin round the field that leaves too little height for the digits.
void DatePickerWidget::placeDigits()
{
    lineEdit()->setGeometry(rect());
    PlaceLineText(lineEdit());
}

bool DatePickerWidget::set(Prop p, const QVariant &v)
{
    if (p == Prop::DateTime) {
        setDateTime(v.toDateTime());
        return true;
    }
    return UnitBase::set(p, v);
}

// ---- tree box ----

TreeWidget::TreeWidget(QWidget *parent) : WidgetUnit<QTreeWidget>(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 15));
    setIndentation(16);
    header()->setStretchLastSection(true);
    ApplyClassicTreeLook(this);
    // Connected before any handler of the window's, so that they see the children in the view.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { showChildren(item); });
}

TreeItem::~TreeItem()
{
    qDeleteAll(heldChildren);
}

QTreeWidgetItem *TreeWidget::parentOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    if (QTreeWidgetItem *parent = item->parent())
        return parent;
    return static_cast<const TreeItem *>(item)->heldBy;
}

int TreeWidget::childCountOf(const QTreeWidgetItem *item)
{
    return int(item->childCount() + static_cast<const TreeItem *>(item)->heldChildren.size());
}

QTreeWidgetItem *TreeWidget::childOf(const QTreeWidgetItem *item, int index)
{
    // An item holds its children back only while it has none in the view.
    const QList<QTreeWidgetItem *> &held = static_cast<const TreeItem *>(item)->heldChildren;
    return held.isEmpty() ? item->child(index) : held.value(index);
}

void TreeWidget::holdChildren(TreeItem *item, const QList<QTreeWidgetItem *> &children)
{
    item->heldChildren = children;
    for (QTreeWidgetItem *child : children)
        static_cast<TreeItem *>(child)->heldBy = item;
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TreeWidget::showChildren(QTreeWidgetItem *item)
{
    auto *holder = static_cast<TreeItem *>(item);
    if (!holder || holder->heldChildren.isEmpty())
        return;
    const QList<QTreeWidgetItem *> children = std::exchange(holder->heldChildren, {});
    for (QTreeWidgetItem *child : children)
        static_cast<TreeItem *>(child)->heldBy = nullptr;
    // Inserting rows makes neither a current item nor a selection change.
    const QSignalBlocker blocker(this);
    holder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    holder->addChildren(children);
}

void TreeWidget::bringIntoView(QTreeWidgetItem *item)
{
    QVector<QTreeWidgetItem *> above;
    for (QTreeWidgetItem *p = parentOf(item); p; p = parentOf(p))
        above.push_back(p);
    for (auto it = above.crbegin(); it != above.crend(); ++it)
        showChildren(*it);
}

QVariant TreeItem::data(int column, int role) const
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return text;
    if (column == 0 && role == Qt::DecorationRole)
        if (const auto *tree = dynamic_cast<const TreeWidget *>(treeWidget()))
            return tree->iconFor(picture, selectedPicture);
    return QTreeWidgetItem::data(column, role);
}

const QIcon &TreeWidget::iconFor(int picture, int selectedPicture) const
{
    const QPair<int, int> key{picture, selectedPicture};
    auto found = icons_.constFind(key);
    if (found == icons_.constEnd()) {
        QIcon icon;
        auto addMode = [&](int index, QIcon::Mode mode) {
            if (index >= 0 && index < images.size())
                icon.addPixmap(images.at(index).pixmap(QSize(16, 15)), mode);
        };
        addMode(picture, QIcon::Normal);
        addMode(selectedPicture, QIcon::Selected);
        found = icons_.insert(key, icon);
    }
    return *found;
}

int TreeWidget::indexOf(QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    if (!positionsValid_) {
        for (int i = 0; i < order.size(); ++i)
            static_cast<TreeItem *>(order.at(i))->position = i;
        positionsValid_ = true;
    }
    const int at = static_cast<TreeItem *>(item)->position;
    return at >= 0 && at < order.size() && order.at(at) == item ? at : -1;
}

void TreeWidget::insertOrdered(int at, QTreeWidgetItem *item)
{
    if (at >= order.size()) {
        order.push_back(item);
        static_cast<TreeItem *>(item)->position = int(order.size()) - 1;
    } else {
        order.insert(at, item);
        positionsValid_ = false;
    }
}

void TreeWidget::clearOrder()
{
    order.clear();
    positionsValid_ = true;
}

QTreeWidgetItem *TreeWidget::itemAt(int index) const
{
    return index >= 0 && index < order.size() ? order.at(index) : nullptr;
}

QVariant TreeWidget::get(Prop p)
{
    if (p == Prop::CurrentIndex)
        return indexOf(currentItem());
    return UnitBase::get(p);
}

bool TreeWidget::set(Prop p, const QVariant &v)
{
    if (p == Prop::CurrentIndex) {
        QTreeWidgetItem *item = itemAt(v.toInt());
        bringIntoView(item);
        setCurrentItem(item);
        return true;
    }
    return UnitBase::set(p, v);
}

void TreeWidget::applyColors()
{
    QPalette pal = palette();
    if (textColor != DefaultColor)
        SetBothGroups(pal, QPalette::Text, FromBgr(textColor));
    if (backColor != DefaultColor) {
        SetBothGroups(pal, QPalette::Base, FromBgr(backColor));
        SetBothGroups(pal, QPalette::Window, FromBgr(backColor));
    }
    setPalette(pal);
}

void TreeWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        // A right click makes the item current first, then tells the handler.
        if (QTreeWidgetItem *item = QTreeWidget::itemAt(e->position().toPoint())) {
            setCurrentItem(item);
            if (owner)
                owner->fire(unitName, Event::ItemRightClicked, EventArgs{indexOf(item), 0, 0, 0});
        }
        e->accept();
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

void TreeWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        const QPoint pos = e->position().toPoint();
        if (owner)
            owner->fire(unitName, Event::RightButtonUp, EventArgs{-1, pos.x(), pos.y(), int(e->modifiers())});
        e->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

// ---- check box, combo box ----

CheckBoxWidget::CheckBoxWidget(QWidget *parent) : WidgetUnit<QCheckBox>(parent) {}

QVariant CheckBoxWidget::get(Prop p)
{
    switch (p) {
    case Prop::Checked: return isChecked();
    case Prop::Caption: return text();
    default: return UnitBase::get(p);
    }
}

bool CheckBoxWidget::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::Checked: setChecked(v.toBool()); return true;
    case Prop::Caption: setText(v.toString()); return true;
    default: return UnitBase::set(p, v);
    }
}

void CheckBoxWidget::applyColors()
{
    QPalette pal = palette();
    if (textColor != DefaultColor)
        SetBothGroups(pal, QPalette::WindowText, FromBgr(textColor));
    if (backColor != DefaultColor) {
        SetBothGroups(pal, QPalette::Window, FromBgr(backColor));
        SetBothGroups(pal, QPalette::Button, FromBgr(backColor)); // a button's background role
    }
    setAutoFillBackground(backColor != DefaultColor);
    setPalette(pal);
}

ComboBoxWidget::ComboBoxWidget(QWidget *parent) : WidgetUnit<QComboBox>(parent) {}

QVariant ComboBoxWidget::get(Prop p)
{
    switch (p) {
    case Prop::CurrentIndex: return currentIndex();
    case Prop::Content: return currentText();
    default: return UnitBase::get(p);
    }
}

bool ComboBoxWidget::set(Prop p, const QVariant &v)
{
    switch (p) {
    case Prop::CurrentIndex: setCurrentIndex(v.toInt()); return true;
    case Prop::Content: setCurrentText(v.toString()); return true;
    default: return UnitBase::set(p, v);
    }
}

// ---- timer ----

TimerUnit::TimerUnit(QObject *parent) : QObject(parent)
{
    timer.setTimerType(Qt::PreciseTimer);
}

QVariant TimerUnit::get(Prop p)
{
    if (p == Prop::Interval)
        return interval_;
    return {};
}

bool TimerUnit::set(Prop p, const QVariant &v)
{
    if (p != Prop::Interval)
        return false;
    interval_ = v.toInt();
    if (interval_ <= 0) {
        timer.stop();
        return true;
    }
    const int scaled = int(std::lround(interval_ * TimeScale()));
    const int period = std::max({scaled, MinimumTimerPeriod(), 1});
    if (!timer.isActive() || timer.interval() != period)
        timer.start(period);
    return true;
}


} // namespace platform
