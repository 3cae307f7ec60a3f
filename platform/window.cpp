/*
 * Turns window templates into live Qt windows and lets callers read, change and destroy them by
 * name. LoadWindow makes a WindowInstance from a registered factory; the instance builds its units
 * and connects their signals to fire, which calls the template's handlers. The free functions look
 * a window or unit up in the Loaded registry inside a call carried to the user-interface thread,
 * so that thread does the widget work. Destruction is posted and ends in destroyNow. Message boxes
 * and popup menus take the same route, with a responder able to answer in the user's place.
 */
#include "platform/handles.h"
#include "platform/text.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/units_p.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {
namespace {
std::map<QString, TemplateFactory> &Templates()
{
    // Built on the first call, so a registration made during the static initialisation of another
    // source file finds the map ready.
    static std::map<QString, TemplateFactory> templates;
    return templates;
}

// The guarded pointers turn null when Qt deletes a window as the child of its host, so a lookup
// then gives null and not a dangling pointer. destroyNow sweeps such entries out.
QHash<QString, QPointer<WindowInstance>> &Loaded()
{
    static QHash<QString, QPointer<WindowInstance>> loaded;
    return loaded;
}

// When set, it answers message boxes in place of showing them. It is read on the user-interface
// thread without a lock, so it has to be set there or before other threads run.
std::function<int(const QString &, int, const QString &)> messageBoxResponder;
// Free boxes open now, and whether new ones are answered at once; user-interface thread only.
QList<QPointer<QMessageBox>> openFreeBoxes;
bool freeBoxesRefused = false;
std::function<QString(const QString &, const QString &)> popupResponder;

// Brings a result back from the user-interface thread. The result is a local captured by
// reference, so RunOnUiThread must be done with the function when it returns; if the function was
// not run, the caller gets the fallback.
template <class R>
R OnUi(const std::function<R()> &fn, R fallback = R())
{
    R result = fallback;
    RunOnUiThread([&] { result = fn(); });
    return result;
}

// An empty unit name stands for the window itself, which lets the move, order, focus and handle
// calls below serve windows and units alike. Null comes back for an unknown name and for a unit
// without a widget, such as a timer.
QWidget *UnitWidget(const Unit &unit)
{
    if (unit.name().isEmpty())
        return FindWindowInstance(unit.window());
    UnitBase *u = FindUnit(unit.window(), unit.name());
    return u ? u->widget() : nullptr;
}
} // namespace

// A handler without a result counts as consent: it yields true, and the tree undoes an expansion
// only on false.
Handler Bind(void (*handler)())
{
    return [handler](const EventArgs &) {
        handler();
        return true;
    };
}

Handler Bind(bool (*handler)(int))
{
    // Only the item index is passed on. The handler's result travels back through fire, so a
    // handler for ItemExpanding can refuse by returning false.
    return [handler](const EventArgs &args) { return handler(args.item); };
}

Handler Bind(std::function<void()> handler)
{
    return [handler = std::move(handler)](const EventArgs &) {
        handler();
        return true;
    };
}

WindowEventHub &WindowEvents()
{
    static WindowEventHub hub;
    return hub;
}

void RegisterWindowTemplate(const QString &name, TemplateFactory factory)
{
    // Assignment, not insertion: registering a name again replaces its factory, and windows
    // already loaded keep the template they copied.
    Templates()[name] = factory;
}

// Reads from the program's Qt resources. An empty name and an asset that can't be opened both give
// empty bytes, so callers can't tell the two apart.
QByteArray AssetBytes(const QString &assetName)
{
    if (assetName.isEmpty())
        return {};
    QFile file(QStringLiteral(":/assets/") + assetName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {
// An icon file holds each size in several colour depths; a window shows one image per size,
// the deepest.
QIcon IconFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    std::map<std::pair<int, int>, QImage> best;
    // Depth decides first, then the number of colours; an image without a colour table counts as 1
    // << 24. Of two 8-bit images with 16 and 256 colours, (8, 256) beats (8, 16), and a 32-bit
    // image without a table, (32, 16777216), beats both.
    auto rank = [](const QImage &image) { return std::pair(image.depth(), image.colorCount() == 0 ? 1 << 24 : image.colorCount()); };
    // At least one read is tried, because a reader may report a count of 0 for a format that holds
    // a single image. The first image needs no jump.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        QImage &kept = best[{image.width(), image.height()}];
        // The comparison is strict, so of two images equal in size and rank the one read first
        // stays.
        if (kept.isNull() || rank(image) > rank(kept))
            kept = image;
    }
    QIcon icon;
    for (const auto &[size, image] : best)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
} // namespace

// For use on the user-interface thread, since it reads the registry without a lock. The pointer
// may dangle once events have been handled; code that runs handlers in between keeps a QPointer.
WindowInstance *FindWindowInstance(const QString &name)
{
    return Loaded().value(name).data();
}

UnitBase *FindUnit(const QString &window, const QString &unit)
{
    WindowInstance *w = FindWindowInstance(window);
    return w ? w->unit(unit) : nullptr;
}

// ---- WindowInstance ----

WindowInstance::WindowInstance(const WindowTemplate &tpl) : tpl_(tpl)
{
    const WindowSpec &ws = tpl_.window;
    setObjectName(ws.name);
    setWindowTitle(ws.title);
    Qt::WindowFlags flags = Qt::Window;
    if (ws.borderless)
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    backColor = ws.backColor;
    if (!ws.icon.isEmpty())
        setWindowIcon(IconFromBytes(AssetBytes(ws.icon)));
    resize(ws.width, ws.height);
    move(ws.left, ws.top);
    // Centring overrides the left and top set just above. On a 1920 by 1080 screen at the origin,
    // an 800 by 600 window goes to ((1920 - 800) / 2, (1080 - 600) / 2) = (560, 240).
    if (ws.centred) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.x() + (area.width() - ws.width) / 2, area.y() + (area.height() - ws.height) / 2);
        }
    }
    // The window filters its own events too, so a press on its bare background reaches the
    // dragging code in eventFilter.
    installEventFilter(this);
}

// The children are deleted by the QWidget destructor, which runs after units_, namesOf_ and tpl_
// are gone, so no event of theirs may reach eventFilter by then.
WindowInstance::~WindowInstance()
{
    // Units may still hold event filters on each other; drop them before the children go.
    for (QObject *o : std::as_const(units_))
        o->removeEventFilter(this);
}

// Hides QWidget::windowState, hence the qualified call. Minimized is tested first because Qt can
// hold the minimized and maximized flags together, and such a window is reported as minimized.
int WindowInstance::windowState() const
{
    const Qt::WindowStates s = QWidget::windowState();
    if (s & Qt::WindowMinimized)
        return int(WindowState::Minimized);
    if (s & Qt::WindowMaximized)
        return int(WindowState::Maximized);
    return int(WindowState::Normal);
}

// The cast goes sideways from QObject to UnitBase. It gives null for an unknown name and also for
// the popup menu, which is kept in units_ but is no UnitBase; unitObject reaches that one.
UnitBase *WindowInstance::unit(const QString &name) const
{
    return dynamic_cast<UnitBase *>(units_.value(name));
}

// The first binding that matches event and unit and has a handler wins; later ones are not called.
// The window's own events use an empty unit name. With no binding the result is true, so an event
// nobody handles is never a refusal.
bool WindowInstance::fire(const QString &unitName, Event event, const EventArgs &args)
{
    for (const Binding &b : tpl_.bindings)
        if (b.event == event && b.unit == unitName && b.handler)
            return b.handler(args);
    return true;
}

// Makes the widget or plain object for one unit, then gives it what all units share: owner, name,
// geometry, font, colours and event filter. The signal lambdas copy the unit's name and call fire,
// so the binding is looked up at the time of the event.
UnitBase *WindowInstance::createUnit(const UnitSpec &s, QWidget *parent)
{
    UnitBase *u = nullptr;
    QObject *object = nullptr;
    switch (s.type) {
    case UnitType::EditBox:
        if (s.multiLine) {
            auto *e = new EditText(parent);
            e->align = s.align;
            e->setVerticalScrollBarPolicy(s.vScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (s.border)
                e->setFrameStyle(QFrame::Box | QFrame::Plain);
            e->setReadOnly(s.readOnly);
            // Set before textChanged is connected, so the template's own text doesn't fire
            // ContentChanged while the window is being built. The single-line box below keeps the
            // same order.
            e->set(Prop::Content, s.text);
            QObject::connect(e, &QTextEdit::textChanged, this, [this, name = s.name] { fire(name, Event::ContentChanged); });
            u = e;
        } else {
            auto *e = new EditLine(parent);
            e->setAlignment(s.align == Align::Center ? Qt::AlignCenter : s.align == Align::Right ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
            e->setFrame(false);
            e->thinBorder = s.border;
            if (s.border)
                e->setTextMargins(2, 0, 2, 0);
            e->setReadOnly(s.readOnly);
            if (s.password) {
                e->setEchoMode(QLineEdit::Password);
                e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
            }
            e->setText(s.text);
            QObject::connect(e, &QLineEdit::textChanged, this, [this, name = s.name] { fire(name, Event::ContentChanged); });
            u = e;
        }
        // A negative tab order still lets a click give the box the focus; it only takes the box
        // out of the Tab chain.
        u->widget()->setFocusPolicy(s.tabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    case UnitType::PicBox: {
        auto *p = new PicBoxWidget(parent);
        p->set(Prop::Animation, s.animate);
        p->set(Prop::Picture, AssetBytes(s.picture));
        u = p;
        break;
    }
    case UnitType::ShapeBox: {
        auto *sh = new ShapeWidget(parent);
        sh->lineColor = s.lineColor;
        sh->line = s.line;
        u = sh;
        break;
    }
    case UnitType::Label:
    case UnitType::TransLabel: {
        auto *l = new LabelWidget(parent, s.type == UnitType::TransLabel);
        l->align = s.align;
        l->set(Prop::Caption, s.text);
        if (!s.picture.isEmpty())
            l->set(Prop::Picture, AssetBytes(s.picture));
        if (s.type == UnitType::TransLabel)
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        u = l;
        break;
    }
    case UnitType::DatePicker: {
        auto *d = new DatePickerWidget(parent);
        // Also set before the connection, so the starting date fires no DateChanged.
        d->setDateTime(Now());
        d->setFocusPolicy(s.tabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
        QObject::connect(d, &QDateTimeEdit::dateChanged, this, [this, name = s.name] { fire(name, Event::DateChanged); });
        u = d;
        break;
    }
    case UnitType::PicBtn: {
        auto *b = new PicButton(parent);
        b->set(Prop::NormalPicture, AssetBytes(s.picture));
        // A state without a picture of its own uses the normal one, so the button doesn't go blank
        // when hovered or pressed.
        b->set(Prop::HoverPicture, AssetBytes(s.hoverPicture.isEmpty() ? s.picture : s.hoverPicture));
        b->set(Prop::PressedPicture, AssetBytes(s.pressedPicture.isEmpty() ? s.picture : s.pressedPicture));
        QObject::connect(b, &QAbstractButton::clicked, this, [this, name = s.name] { fire(name, Event::Clicked); });
        u = b;
        break;
    }
    case UnitType::Timer: {
        auto *t = new TimerUnit(this);
        QObject::connect(&t->timer, &QTimer::timeout, this, [this, name = s.name] { fire(name, Event::Tick); });
        t->set(Prop::Interval, s.interval);
        u = t;
        // A unit without a widget must hand over its object here, because the common part below
        // takes it from widget() only when there is one. The window is its parent and deletes it.
        object = t;
        break;
    }
    case UnitType::TreeBox: {
        auto *t = new TreeWidget(parent);
        for (const QString &image : s.images)
            t->images.push_back(QIcon(PixmapFromBytes(AssetBytes(image))));
        t->setFocusPolicy(Qt::ClickFocus);
        if (s.handCursor)
            t->viewport()->setCursor(Qt::PointingHandCursor);
        QObject::connect(t, &QTreeWidget::currentItemChanged, this,
                         [this, t, name = s.name](QTreeWidgetItem *current) {
                             fire(name, Event::CurrentItemChanged, EventArgs{t->indexOf(current), 0, 0, 0});
                         });
        // This signal comes after the item has opened, so a refusal closes it again. The handler
        // may thus already see the item expanded.
        QObject::connect(t, &QTreeWidget::itemExpanded, this, [this, t, name = s.name](QTreeWidgetItem *item) {
            if (!fire(name, Event::ItemExpanding, EventArgs{t->indexOf(item), 0, 0, 0}))
                item->setExpanded(false);
        });
        u = t;
        break;
    }
    case UnitType::CheckBox: {
        auto *c = new CheckBoxWidget(parent);
        c->setText(s.text);
        c->setFocusPolicy(s.tabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
        QObject::connect(c, &QCheckBox::clicked, this, [this, name = s.name] { fire(name, Event::Clicked); });
        u = c;
        break;
    }
    case UnitType::ComboBox: {
        auto *c = new ComboBoxWidget(parent);
        c->addItems(s.items);
        c->setFocusPolicy(s.tabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
        u = c;
        break;
    }
    case UnitType::BalloonTip: {
        auto *b = new BalloonUnit(this);
        u = b;
        object = b;
        break;
    }
    case UnitType::WordApp:
    case UnitType::WordDocuments: {
        auto *o = new PlainObjectUnit(this);
        u = o;
        object = o;
        break;
    }
    }
    if (!u)
        return nullptr;
    u->owner = this;
    u->unitName = s.name;
    u->type = s.type;
    if (QWidget *w = u->widget()) {
        object = w;
        w->setObjectName(s.name);
        w->setGeometry(s.left, s.top, s.width, s.height);
        // Bold and underline are applied only together with a face or a pixel height; otherwise
        // the widget keeps the font it has.
        if (!s.font.face.isEmpty() || s.font.pixelHeight > 0) {
            QFont f = w->font();
            if (!s.font.face.isEmpty())
                f.setFamily(s.font.face);
            if (s.font.pixelHeight > 0)
                f.setPixelSize(s.font.pixelHeight);
            f.setBold(s.font.bold);
            f.setUnderline(s.font.underline);
            w->setFont(f);
        }
        if (s.textColor != DefaultColor)
            u->set(Prop::TextColor, s.textColor);
        if (s.backColor != DefaultColor)
            u->set(Prop::BackColor, s.backColor);
        w->setVisible(s.shown);
        w->installEventFilter(this);
        // A text edit receives its mouse events on the viewport, so the box's own filter would not
        // see them.
        if (s.type == UnitType::EditBox && s.multiLine)
            static_cast<EditText *>(u)->viewport()->installEventFilter(this);
        // The property is what eventFilter looks for when a press arrives. Transparent labels are
        // left out because they let the mouse through to whatever lies beneath them.
        if (dragAnywhere() && (s.type == UnitType::PicBox || s.type == UnitType::ShapeBox || s.type == UnitType::Label))
            w->setProperty("dragsWindow", true);
    } else {
        object->setObjectName(s.name);
    }
    // The two maps are inverses: name to object for lookups, object to name for eventFilter. If a
    // name occurs twice, units_ keeps the later unit.
    units_.insert(s.name, object);
    namesOf_.insert(object, s.name);
    return u;
}

void WindowInstance::build()
{
    for (const UnitSpec &s : tpl_.units) {
        QWidget *parent = this;
        if (!s.parent.isEmpty()) {
            // Units are made in template order, so a parent has to be listed before its children.
            // If it is not there yet, or has no widget, the child is placed directly on the
            // window.
            UnitBase *p = unit(s.parent);
            if (p && p->widget())
                parent = p->widget();
        }
        createUnit(s, parent);
    }
    if (!tpl_.window.popupMenu.isEmpty()) {
        auto *menu = new QMenu(this);
        menu->setObjectName(tpl_.window.popupMenu);
        for (const MenuItemSpec &item : tpl_.window.menuItems) {
            QAction *action = menu->addAction(item.caption);
            action->setObjectName(item.name);
            // Menu items fire under their own names, so the template binds them like units
            // although units_ has no entry for them.
            QObject::connect(action, &QAction::triggered, this, [this, name = item.name] { fire(name, Event::Clicked); });
        }
        // Registered only after the units, so that PopupMenu can find it through unitObject.
        units_.insert(tpl_.window.popupMenu, menu);
    }
    // Tab order follows the template's numbers; only units with one are tab stops.
    QVector<const UnitSpec *> stops;
    // The pointers refer into tpl_.units, which does not change while they are in use.
    for (const UnitSpec &s : tpl_.units)
        if (s.tabOrder >= 0)
            stops.push_back(&s);
    // Equal numbers keep their template order. Stops numbered 2, 0, 1 sort to 0, 1, 2 and are then
    // chained in pairs: 0 to 1, 1 to 2. A unit without a widget breaks the chain on both its
    // sides.
    std::stable_sort(stops.begin(), stops.end(), [](auto *a, auto *b) { return a->tabOrder < b->tabOrder; });
    for (qsizetype i = 1; i < stops.size(); ++i) {
        auto *a = unit(stops[i - 1]->name);
        auto *b = unit(stops[i]->name);
        if (a && b && a->widget() && b->widget())
            QWidget::setTabOrder(a->widget(), b->widget());
    }
}

void WindowInstance::makeDraggable(QWidget *w)
{
    w->setProperty("dragsWindow", true);
}

// Sees the events of the window, its units and the multi-line viewports before they do. Returning
// true keeps an event from its target, which happens for the steps of a drag and for an Enter key
// that moved the focus.
bool WindowInstance::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The viewport of a multi-line edit box speaks for its box.
    QString name = namesOf_.value(watched);
    if (name.isEmpty() && w && w->parentWidget())
        name = namesOf_.value(w->parentWidget());
    switch (event->type()) {
    case QEvent::FocusIn:
        // The name may have been borrowed from the parent for a viewport, so the object is
        // compared as well: only the unit itself reports focus, and not its viewport a second
        // time.
        if (!name.isEmpty() && watched == units_.value(name))
            fire(name, Event::GotFocus);
        break;
    case QEvent::FocusOut:
        if (!name.isEmpty() && watched == units_.value(name))
            fire(name, Event::LostFocus);
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // For the window's background the template decides; for other widgets it is the property
        // set by createUnit or makeDraggable.
        const bool drags = watched == this ? dragAnywhere() : (w && w->property("dragsWindow").toBool());
        if (drags && me->button() == Qt::LeftButton) {
            dragging_ = true;
            // The offset from window corner to pointer stays fixed during the drag. With the
            // pointer at (500, 300) and the window at (420, 260) it is (80, 40); moving the
            // pointer to (510, 305) puts the window at (430, 265). window() is the top-level
            // window, so dragging an embedded window moves its host.
            dragOffset_ = me->globalPosition().toPoint() - window()->pos();
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->buttons() & Qt::LeftButton) {
                window()->move(me->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            // The left button came up without this filter seeing the release, so the drag ends
            // here and the move goes on to the widget.
            dragging_ = false;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_ && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            dragging_ = false;
            return true;
        }
        break;
    case QEvent::KeyPress: {
        if (!tpl_.window.enterMovesFocus || watched == this)
            break;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            break;
        // The cast gives null for units of other kinds, so they go on to the focus move, as does a
        // read-only multi-line box.
        auto *text = dynamic_cast<EditText *>(units_.value(name));
        if (text && !text->isReadOnly())
            break; // a line break in a multi-line box
        if (watched == units_.value(name)) {
            moveFocusOn();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowInstance::closeEvent(QCloseEvent *e)
{
    // A close request from outside the program goes the way every destruction goes.
    e->ignore();
    // With the close ignored Qt leaves the window alone; it stays visible and registered until the
    // posted destroyNow runs.
    DestroyWindowOrUnit(templateName());
}

void WindowInstance::paintEvent(QPaintEvent *)
{
    if (backColor != DefaultColor) {
        QPainter painter(this);
        painter.fillRect(rect(), FromBgr(backColor));
    }
}

// The one place that deletes a WindowInstance directly. The order matters: handlers for
// AboutToBeDestroyed and for lost focus run while the window is still registered and its units
// exist, then it leaves the registry, then it is deleted.
void WindowInstance::destroyNow()
{
    if (destroying)
        return;
    // Set before any handler runs, so a handler that asks for destruction again doesn't start a
    // second one, and IsCreated answers false from here on.
    destroying = true;
    fire(QString(), Event::AboutToBeDestroyed);
    // Hiding moves the focus out; its LostFocus handlers may still read this window's units.
    hide();
    // Copied now, because the name is needed after the handlers have run. One of them may have
    // loaded a new window under the same name; the comparison below then leaves the new one
    // registered.
    const QString name = templateName();
    if (Loaded().value(name) == this)
        Loaded().remove(name);
    // No member may be touched after this; the rest works on the registry alone.
    delete this;
    // Embedded windows went with their host.
    for (auto it = Loaded().begin(); it != Loaded().end();) {
        if (it.value().isNull())
            it = Loaded().erase(it);
        else
            ++it;
    }
    if (Loaded().isEmpty())
        Q_EMIT WindowEvents().lastWindowGone();
}

// ---- window commands ----

bool LoadWindow(const QString &windowName, const QString &parentWindow, bool modal)
{
    Q_UNUSED(modal);
    return OnUi<bool>([&] {
        if (WindowInstance *existing = FindWindowInstance(windowName)) {
            // A window whose destruction is only posted goes now, so it can be loaded afresh.
            if (!existing->closePosted) {
                // Loading a loaded window brings it to the front instead.
                existing->raise();
                return false;
            }
            // The call already posted for the old window does no harm later: it holds a guarded
            // pointer, which is null by then.
            existing->destroyNow();
        }
        auto it = Templates().find(windowName);
        if (it == Templates().end())
            return false;
        auto *instance = new WindowInstance(it->second());
        // Passing the flags again keeps it a separate window that is owned by the other one; with
        // a parent alone Qt would clear the window flag and embed it. The owner deletes it when it
        // goes.
        if (WindowInstance *owner = FindWindowInstance(parentWindow))
            instance->setParent(owner, instance->windowFlags());
        instance->build();
        // Registered before Created fires, because the handler finds its window and units by name
        // through this registry.
        Loaded().insert(windowName, instance);
        QPointer<WindowInstance> guard(instance);
        instance->fire(QString(), Event::Created);
        // The Created handler may have destroyed the window already.
        if (WindowInstance *created = guard.data(); created && !created->destroying && created->isHidden())
            created->show();
        // True means the window was built, even if its Created handler has destroyed it since.
        // False covers an unknown template as well as a window already loaded.
        return true;
    });
}

void DestroyWindowOrUnit(const QString &windowName)
{
    RunOnUiThread([&] {
        WindowInstance *w = FindWindowInstance(windowName);
        if (!w || w->destroying)
            return;
        // Marks the window as on its way out: LoadWindow then replaces it instead of raising it.
        w->closePosted = true;
        QPointer<WindowInstance> guard(w);
        // Posted rather than run here, so a handler that destroys its own window normally returns
        // before the window is deleted under it. It runs when events are next handled, which can
        // be inside a wait of that same handler.
        QMetaObject::invokeMethod(w, [guard] {
            if (guard)
                guard->destroyNow();
        }, Qt::QueuedConnection);
    });
}

bool IsCreated(const QString &windowName)
{
    // A window whose destruction is merely posted still counts as created; the answer changes once
    // destroyNow has started.
    return OnUi<bool>([&] {
        WindowInstance *w = FindWindowInstance(windowName);
        return w && !w->destroying;
    });
}

int LoadedWindowCount()
{
    return OnUi<int>([] {
        int n = 0;
        // Null entries, left by windows deleted along with their host, are not counted.
        for (const auto &w : std::as_const(Loaded()))
            if (w)
                ++n;
        return n;
    });
}

bool SetParentWindow(const QString &windowName, const QString &hostWindow, const QString &hostUnit)
{
    return OnUi<bool>([&] {
        WindowInstance *w = FindWindowInstance(windowName);
        QWidget *host = UnitWidget(Unit(hostWindow, hostUnit));
        if (!w || !host)
            return false;
        // Changing the parent hides a widget, so its visibility is noted first and restored
        // afterwards. An empty host unit embeds the window in the host window itself, and from
        // then on the host's deletion takes it along.
        const bool wasShown = w->isVisible();
        w->setParent(host, Qt::Widget);
        w->move(0, 0);
        if (wasShown)
            w->show();
        return true;
    });
}

int GetWindowHandle(const QString &windowName, const QString &unitName)
{
    return OnUi<int>([&] { return HandleOfWidget(UnitWidget(Unit(windowName, unitName))); });
}

QVariant GetProperty(const QString &window, const QString &unit, Prop prop)
{
    // An unknown window or unit, or a property a window doesn't have, gives an invalid QVariant.
    // Converted by the caller that reads as 0, false or an empty string, so a missing window looks
    // the same as a hidden one.
    return OnUi<QVariant>([&]() -> QVariant {
        if (unit.isEmpty()) {
            WindowInstance *w = FindWindowInstance(window);
            if (!w)
                return {};
            switch (prop) {
            case Prop::Visible: return w->isVisible();
            case Prop::Left: return w->x();
            case Prop::Top: return w->y();
            case Prop::Width: return w->width();
            case Prop::Height: return w->height();
            case Prop::Caption: return w->windowTitle();
            case Prop::WindowStateProp: return w->windowState();
            default: return {};
            }
        }
        UnitBase *u = FindUnit(window, unit);
        return u ? u->get(prop) : QVariant();
    });
}

bool SetProperty(const QString &window, const QString &unit, Prop prop, const QVariant &value)
{
    return OnUi<bool>([&] {
        if (unit.isEmpty()) {
            WindowInstance *w = FindWindowInstance(window);
            if (!w)
                return false;
            // Fewer properties can be set on a window than read from it: Width and Height end in
            // the default branch and return false. MoveUnit with an empty unit name sets the size.
            switch (prop) {
            case Prop::Visible: w->setVisible(value.toBool()); return true;
            case Prop::Left: w->move(value.toInt(), w->y()); return true;
            case Prop::Top: w->move(w->x(), value.toInt()); return true;
            case Prop::Caption: w->setWindowTitle(value.toString()); return true;
            case Prop::WindowStateProp:
                switch (WindowState(value.toInt())) {
                // Adds the flag to those present, so a maximized window that is minimized keeps
                // its maximized flag. The call is qualified because WindowInstance::windowState
                // returns a plain number and not Qt's flags.
                case WindowState::Minimized: w->setWindowState(w->QWidget::windowState() | Qt::WindowMinimized); break;
                case WindowState::Maximized: w->setWindowState(Qt::WindowMaximized); break;
                case WindowState::Normal: w->setWindowState(Qt::WindowNoState); break;
                }
                return true;
            default: return false;
            }
        }
        UnitBase *u = FindUnit(window, unit);
        return u && u->set(prop, value);
    });
}

bool UnitExists(const QString &window, const QString &unit)
{
    return OnUi<bool>([&] { return FindUnit(window, unit) != nullptr; });
}

bool MoveUnit(const Unit &unit, std::optional<int> left, std::optional<int> top, std::optional<int> width,
              std::optional<int> height)
{
    return OnUi<bool>([&] {
        QWidget *w = UnitWidget(unit);
        if (!w)
            return false;
        // A value left out is taken from the widget as it is now: a unit at (10, 20) sized 100 by
        // 30, given only a width of 150, becomes 150 by 30 at the same place.
        w->setGeometry(left.value_or(w->x()), top.value_or(w->y()), width.value_or(w->width()),
                       height.value_or(w->height()));
        return true;
    });
}

bool SetZOrder(const Unit &unit, int level)
{
    return OnUi<bool>([&] {
        QWidget *w = UnitWidget(unit);
        if (!w)
            return false;
        // Level 1 is the front and 2 the back among siblings. Other levels change nothing, yet the
        // call still returns true because the widget exists.
        if (level == 1)
            w->raise();
        else if (level == 2)
            w->lower();
        return true;
    });
}

bool FocusUnit(const Unit &unit)
{
    return OnUi<bool>([&] {
        QWidget *w = UnitWidget(unit);
        if (!w)
            return false;
        w->setFocus(Qt::OtherFocusReason);
        // True says that the widget was found, not that it took the focus; HasFocus tells that.
        return true;
    });
}

bool HasFocus(const Unit &unit)
{
    return OnUi<bool>([&] {
        QWidget *w = UnitWidget(unit);
        return w && w->hasFocus();
    });
}

bool AppendEditText(const Unit &editBox, const QString &text)
{
    return OnUi<bool>([&] {
        UnitBase *u = FindUnit(editBox.window(), editBox.name());
        // Only the two kinds of edit box accept text; a missing unit or one of another kind falls
        // through both casts to false.
        if (auto *t = dynamic_cast<EditText *>(u)) {
            t->appendText(text);
            return true;
        }
        if (auto *l = dynamic_cast<EditLine *>(u)) {
            l->setText(l->text() + text);
            return true;
        }
        return false;
    });
}

// ---- message boxes ----

void SetMessageBoxResponder(std::function<int(const QString &, int, const QString &)> responder)
{
    messageBoxResponder = std::move(responder);
}

namespace {

// A box with its buttons and what each one answers; closing it counts as Cancel where
// there is one.
struct MessageBox {
    // Not owned by this struct, which is copied into a signal handler below; whoever shows the box
    // sees to its deletion.
    QMessageBox *box = nullptr;
    QHash<QAbstractButton *, int> results;
    int closed = MsgOk;

    // Reads the box, so it must be called while the box exists. Without a clicked button the
    // lookup misses and gives `closed`.
    int answer() const { return results.value(box->clickedButton(), closed); }
};

MessageBox BuildMessageBox(const QString &text, int flags, const QString &caption, QWidget *owner)
{
    MessageBox m;
    m.box = new QMessageBox(owner);
    m.box->setWindowTitle(caption);
    m.box->setText(text);
    // The second hexadecimal digit of the flags picks the icon and the lowest one the buttons.
    // Flags of 0x34 give 0x30, a warning icon, and 4, the buttons 是 and 否 with the answers 5 and
    // 6.
    switch (flags & 0xF0) {
    case 0x10: m.box->setIcon(QMessageBox::Critical); break;
    case 0x20: m.box->setIcon(QMessageBox::Question); break;
    case 0x30: m.box->setIcon(QMessageBox::Warning); break;
    case 0x40: m.box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        const char16_t *label;
        int result;
        QMessageBox::ButtonRole role;
    };
    QVector<Choice> choices;
    switch (flags & 0x0F) {
    case 1: choices = {{u"确定", MsgOk, QMessageBox::AcceptRole}, {u"取消", MsgCancel, QMessageBox::RejectRole}}; break;
    case 2: choices = {{u"中止", 2, QMessageBox::RejectRole}, {u"重试", 3, QMessageBox::AcceptRole}, {u"忽略", 4, QMessageBox::AcceptRole}}; break;
    case 3: choices = {{u"是", 5, QMessageBox::YesRole}, {u"否", 6, QMessageBox::NoRole}, {u"取消", MsgCancel, QMessageBox::RejectRole}}; break;
    case 4: choices = {{u"是", 5, QMessageBox::YesRole}, {u"否", 6, QMessageBox::NoRole}}; break;
    case 5: choices = {{u"重试", 3, QMessageBox::AcceptRole}, {u"取消", MsgCancel, QMessageBox::RejectRole}}; break;
    default: choices = {{u"确定", MsgOk, QMessageBox::AcceptRole}}; break;
    }
    for (const Choice &c : choices)
        m.results.insert(m.box->addButton(QString::fromUtf16(c.label), c.role), c.result);
    // Used only when no button is recorded as clicked. Button set 0 has nothing but its confirming
    // button, so it falls back to MsgOk; the others fall back to MsgCancel.
    m.closed = (flags & 0x0F) == 0 ? MsgOk : MsgCancel;
    return m;
}

// Shown for a worker with no owner: the box blocks no window, and only the worker waits for
// the answer while the user-interface thread goes on serving every window.
int ShowFreeMessageBox(const QString &text, int flags, const QString &caption)
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<int> result;
        void give(int r)
        {
            const std::lock_guard lock(mutex);
            // The first answer stays. A box that is closed gives one through finished and another
            // when it is destroyed, and the second must not replace the user's choice.
            if (!result)
                result = r;
            given.notify_all();
        }
    };
    // Shared because the destroyed handler can run after the worker has its answer and has left
    // this function; the mutex must still exist then.
    const auto answer = std::make_shared<Answer>();
    const bool shown = RunOnUiThread([&] {
        if (freeBoxesRefused) {
            answer->give((flags & 0x0F) == 0 ? MsgOk : MsgCancel);
            return;
        }
        if (messageBoxResponder) {
            answer->give(messageBoxResponder(text, flags, caption));
            return;
        }
        const MessageBox m = BuildMessageBox(text, flags, caption, nullptr);
        m.box->setAttribute(Qt::WA_DeleteOnClose);
        m.box->setWindowModality(Qt::NonModal);
        QObject::connect(m.box, &QDialog::finished, m.box, [m, answer] { answer->give(m.answer()); });
        // Gone unanswered (the program ends): the worker is let go as if the box was closed.
        QObject::connect(m.box, &QObject::destroyed, [answer, closed = m.closed] { answer->give(closed); });
        // Boxes deleted since the last call have turned null in the list; dropping them here keeps
        // it from growing.
        openFreeBoxes.removeAll(nullptr);
        openFreeBoxes.append(m.box);
        m.box->show();
    });
    // The box was not put up, so nobody would ever give an answer and the wait below would not
    // end.
    if (!shown)
        return (flags & 0x0F) == 0 ? MsgOk : MsgCancel;
    std::unique_lock lock(answer->mutex);
    // The condition also covers an answer given before the wait starts, as a responder or a
    // refusal does.
    answer->given.wait(lock, [&] { return answer->result.has_value(); });
    return *answer->result;
}

} // namespace

void RefuseFreeMessageBoxes(bool refused)
{
    // Set before the open boxes are closed, so a worker that is let go and asks again gets its
    // answer at once instead of a new box.
    freeBoxesRefused = refused;
    if (!refused)
        return;
    // done() answers through the box's finished signal with no button clicked: closed.
    const auto open = std::exchange(openFreeBoxes, {});
    for (const QPointer<QMessageBox> &box : open)
        if (box)
            box->done(QDialog::Rejected);
}

int ShowMessageBox(const QString &text, int flags, const QString &caption, const QString &ownerWindow)
{
    // A worker that names an owner takes the other path, and its box runs on the user-interface
    // thread.
    if (ownerWindow.isEmpty() && !IsUiThread())
        return ShowFreeMessageBox(text, flags, caption);
    return OnUi<int>([&] {
        if (messageBoxResponder)
            return messageBoxResponder(text, flags, caption);
        // Modal to its owner; with none, on the user-interface thread, to the program's windows.
        const MessageBox m = BuildMessageBox(text, flags, caption, FindWindowInstance(ownerWindow));
        // Deletes the box when the function ends, after answer() has read the clicked button from
        // it.
        const std::unique_ptr<QMessageBox> owned(m.box);
        m.box->exec();
        return m.answer();
    });
}

// ---- popup menus ----

void SetPopupMenuResponder(std::function<QString(const QString &, const QString &)> responder)
{
    popupResponder = std::move(responder);
}

void PopupMenu(const QString &window, const QString &menu, const QString &ownerWindow)
{
    Q_UNUSED(ownerWindow);
    RunOnUiThread([&] {
        // Does nothing if the window isn't loaded or the name belongs to something other than a
        // menu.
        WindowInstance *w = FindWindowInstance(window);
        auto *m = w ? qobject_cast<QMenu *>(w->unitObject(menu)) : nullptr;
        if (!m)
            return;
        QAction *chosen = nullptr;
        if (popupResponder) {
            const QString item = popupResponder(window, menu);
            // The responder names an item by its object name, not its caption. A name that matches
            // no item leaves nothing chosen, like a menu dismissed without a choice.
            for (QAction *a : m->actions())
                if (a->objectName() == item)
                    chosen = a;
        } else {
            chosen = m->exec(QCursor::pos());
            return; // exec already triggered the action
        }
        // Reached only with a responder. Triggering runs the same connection as a real click, so
        // the item's Clicked handler is called through fire.
        if (chosen)
            chosen->trigger();
    });
}

} // namespace platform
