#pragma once
// Windows and units built from templates held as data, event dispatch to the program's
// handlers, unit properties by role, and the window commands the handlers call.
// Units are addressed by window template name and unit name; any thread may call these:
// an operation from a worker is carried to the user-interface thread and completes there.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace platform {

enum class UnitType {
    EditBox,
    PicBox,
    ShapeBox,
    Label,
    TransLabel,
    DatePicker,
    PicBtn,
    Timer,
    TreeBox,
    CheckBox,
    ComboBox,
    BalloonTip,
    WordApp,
    WordDocuments,
};

enum class Event {
    Created,
    AboutToBeDestroyed,
    Clicked,
    GotFocus,
    LostFocus,
    ContentChanged,
    DateChanged,
    Tick,
    CurrentItemChanged,
    ItemExpanding,
    ItemRightClicked,
    RightButtonUp,
};

struct EventArgs {
    int item = -1;
    int x = 0;
    int y = 0;
    int keys = 0;
};

// A handler's result matters only where an event can be refused (ItemExpanding).
using Handler = std::function<bool(const EventArgs &)>;

// Adapters so a binding table can name plain handlers.
Handler Bind(void (*handler)());
Handler Bind(bool (*handler)(int item));
Handler Bind(std::function<void()> handler);

struct Binding {
    QString unit; // empty: the window itself; popup-menu items are named like units
    Event event;
    Handler handler;
};

enum class Align { Left, Center, Right };

struct FontSpec {
    QString face; // empty: the platform's default font
    int pixelHeight = 0;
    bool bold = false;
    bool underline = false;
};

constexpr int DefaultColor = -1;

struct UnitSpec {
    QString name;
    UnitType type = UnitType::Label;
    QString parent; // empty: the window's client area
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = true;
    QString text; // content of an edit box, caption of a label
    FontSpec font;
    int textColor = DefaultColor; // 0xBBGGRR
    int backColor = DefaultColor;
    int lineColor = DefaultColor; // shape boxes
    QString picture;              // asset name; a picture button's normal picture
    QString hoverPicture;
    QString pressedPicture;
    int tabOrder = -1; // -1: not a tab stop
    bool readOnly = false;
    bool multiLine = false;
    bool vScroll = false;
    bool border = false;
    Align align = Align::Left;
    bool animate = false;  // animated picture box: playing from creation
    int interval = 0;      // timer: 0 is stopped
    bool line = false;     // shape box drawn as a rule in its line colour
    bool handCursor = false;
    QStringList images;    // tree box image list (asset names)
    QStringList items;     // combo box list items; the first is selected
    bool password = false; // single-line edit box: every character shown as "*"
};

struct MenuItemSpec {
    QString name;
    QString caption;
};

struct WindowSpec {
    QString name;
    QString title;
    int left = 0, top = 0, width = 0, height = 0;
    bool centred = false;
    bool borderless = false;
    int backColor = DefaultColor;
    QString icon; // asset name
    bool enterMovesFocus = false;
    bool escCloses = false;
    bool dragAnywhere = false;
    bool shownInTaskbar = true;
    QString popupMenu; // name of the window's popup menu, empty for none
    QVector<MenuItemSpec> menuItems;
};

struct WindowTemplate {
    WindowSpec window;
    QVector<UnitSpec> units;
    QVector<Binding> bindings;
};

using TemplateFactory = WindowTemplate (*)();
void RegisterWindowTemplate(const QString &name, TemplateFactory factory);

// ---- pictures ----
// The bytes of an asset (PNG or GIF data) as stored in the program.
QByteArray AssetBytes(const QString &assetName);

// ---- windows ----
// Creates the window from its template; its Created handler runs inside this call, before
// the window is first shown. A window already loaded is not loaded twice.
bool LoadWindow(const QString &windowName, const QString &parentWindow = {}, bool modal = false);
// Posted: the window goes after the running handler has returned (AboutToBeDestroyed first).
void DestroyWindowOrUnit(const QString &windowName);
// The runtime's start-up load of a window, named by its template.
inline bool LoadWindowById(const QString &windowName) { return LoadWindow(windowName); }
bool IsCreated(const QString &windowName);
int LoadedWindowCount();
// Makes a loaded window a child of a unit of another window.
bool SetParentWindow(const QString &windowName, const QString &hostWindow, const QString &hostUnit);
// The window's (or a unit's) system handle.
int GetWindowHandle(const QString &windowName, const QString &unitName = {});

enum class WindowState { Normal, Minimized, Maximized };

class WindowEventHub : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void lastWindowGone();
};
WindowEventHub &WindowEvents();

// ---- units ----
enum class Prop {
    Content,
    Caption,
    Visible,
    Disabled,
    ReadOnly,
    Picture,
    NormalPicture,
    HoverPicture,
    PressedPicture,
    FontSize, // points
    Bold,
    TextColor, // 0xBBGGRR
    BackColor,
    Left,
    Top,
    Width,
    Height,
    Checked,
    CurrentIndex, // combo box item, tree box current item (-1: none)
    Interval,
    WindowStateProp,
    Animation,
    DateTime,
};

QVariant GetProperty(const QString &window, const QString &unit, Prop prop);
bool SetProperty(const QString &window, const QString &unit, Prop prop, const QVariant &value);
bool UnitExists(const QString &window, const QString &unit);

// A unit addressed by window and name, with typed property access.
class Unit {
public:
    Unit(QString window, QString name) : window_(std::move(window)), name_(std::move(name)) {}
    const QString &window() const { return window_; }
    const QString &name() const { return name_; }

    QString content() const { return get(Prop::Content).toString(); }
    void setContent(const QString &v) const { set(Prop::Content, v); }
    QString caption() const { return get(Prop::Caption).toString(); }
    void setCaption(const QString &v) const { set(Prop::Caption, v); }
    bool visible() const { return get(Prop::Visible).toBool(); }
    void setVisible(bool v) const { set(Prop::Visible, v); }
    bool disabled() const { return get(Prop::Disabled).toBool(); }
    void setDisabled(bool v) const { set(Prop::Disabled, v); }
    bool readOnly() const { return get(Prop::ReadOnly).toBool(); }
    void setReadOnly(bool v) const { set(Prop::ReadOnly, v); }
    QByteArray picture() const { return get(Prop::Picture).toByteArray(); }
    void setPicture(const QByteArray &v) const { set(Prop::Picture, v); }
    QByteArray normalPicture() const { return get(Prop::NormalPicture).toByteArray(); }
    QByteArray hoverPicture() const { return get(Prop::HoverPicture).toByteArray(); }
    QByteArray pressedPicture() const { return get(Prop::PressedPicture).toByteArray(); }
    void setPictures(const QByteArray &normal, const QByteArray &hover, const QByteArray &pressed) const
    {
        set(Prop::NormalPicture, normal);
        set(Prop::HoverPicture, hover);
        set(Prop::PressedPicture, pressed);
    }
    int fontSize() const { return get(Prop::FontSize).toInt(); }
    void setFontSize(int points) const { set(Prop::FontSize, points); }
    bool bold() const { return get(Prop::Bold).toBool(); }
    void setBold(bool v) const { set(Prop::Bold, v); }
    int textColor() const { return get(Prop::TextColor).toInt(); }
    void setTextColor(int bgr) const { set(Prop::TextColor, bgr); }
    int backColor() const { return get(Prop::BackColor).toInt(); }
    void setBackColor(int bgr) const { set(Prop::BackColor, bgr); }
    int left() const { return get(Prop::Left).toInt(); }
    void setLeft(int v) const { set(Prop::Left, v); }
    int top() const { return get(Prop::Top).toInt(); }
    int width() const { return get(Prop::Width).toInt(); }
    int height() const { return get(Prop::Height).toInt(); }
    bool checked() const { return get(Prop::Checked).toBool(); }
    void setChecked(bool v) const { set(Prop::Checked, v); }
    int currentIndex() const { return get(Prop::CurrentIndex).toInt(); }
    void setCurrentIndex(int v) const { set(Prop::CurrentIndex, v); }
    int interval() const { return get(Prop::Interval).toInt(); }
    void setInterval(int ms) const { set(Prop::Interval, ms); }
    bool animation() const { return get(Prop::Animation).toBool(); }
    void setAnimation(bool on) const { set(Prop::Animation, on); }
    QDateTime dateTime() const { return get(Prop::DateTime).toDateTime(); }
    void setDateTime(const QDateTime &v) const { set(Prop::DateTime, v); }
    void setWindowState(WindowState s) const { set(Prop::WindowStateProp, int(s)); }
    WindowState windowState() const { return WindowState(get(Prop::WindowStateProp).toInt()); }

    QVariant get(Prop p) const { return GetProperty(window_, name_, p); }
    bool set(Prop p, const QVariant &v) const { return SetProperty(window_, name_, p, v); }

private:
    QString window_;
    QString name_;
};

// The window itself as a unit (empty unit name): position, size, state, visibility.
inline Unit WindowUnit(const QString &window) { return Unit(window, QString()); }

// Moves and sizes a unit (or a window, with an empty unit name); omitted values stay.
bool MoveUnit(const Unit &unit, std::optional<int> left, std::optional<int> top = {},
              std::optional<int> width = {}, std::optional<int> height = {});
// Level 1 puts the unit on top of its siblings, level 2 at the bottom.
bool SetZOrder(const Unit &unit, int level);
bool FocusUnit(const Unit &unit);
bool HasFocus(const Unit &unit);
// Appends to an edit box's content ("\r\n" line breaks, as every other content).
bool AppendEditText(const Unit &editBox, const QString &text);

// ---- message boxes ----
// Flags as the Windows message box takes them (low nibble buttons, 0x30 exclamation …).
// The result names the pressed button: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
// A box is modal to its owner; one without an owner is modal to the program's windows when
// asked for on the user-interface thread, and blocks no window when asked for on a worker,
// which alone waits for the answer.
constexpr int MsgOk = 0;
constexpr int MsgCancel = 1;
int ShowMessageBox(const QString &text, int flags, const QString &caption, const QString &ownerWindow = {});
// The program closes: every open box without owner shown for a worker is answered as if it
// was closed (Cancel where there is one), and while refused stays true so is every later one,
// so that no worker waits on a box nobody will see. User-interface thread only.
void RefuseFreeMessageBoxes(bool refused);
// Test seam: answers message boxes instead of the user. An empty function restores the dialog.
void SetMessageBoxResponder(std::function<int(const QString &text, int flags, const QString &caption)> responder);

// ---- popup menus ----
// Opens the window's popup menu at the mouse pointer; a chosen item raises its Clicked event.
void PopupMenu(const QString &window, const QString &menu, const QString &ownerWindow = {});
// Test seam: picks the item (by name, or empty for none) instead of showing the menu.
void SetPopupMenuResponder(std::function<QString(const QString &window, const QString &menu)> responder);

// ---- balloon tips ----
// Attaches a tip to the target; attaching again to the same target replaces its text.
bool AddBalloonTip(const Unit &balloon, const Unit &target, const QString &text, int iconIndex,
                   std::optional<int> left = {}, std::optional<int> top = {},
                   std::optional<int> width = {}, std::optional<int> height = {});
// The tip attached to the target ({} when none).
std::optional<QString> BalloonTipText(const Unit &balloon, const Unit &target);
void InstallBalloonStyle();

// ---- tree box ----
// Items are addressed by their depth-first index over the whole tree; -1 is no item / top level.
bool ClearTree(const Unit &tree);
int AddTreeItem(const Unit &tree, int parent, const QString &text, int picture = 0,
                std::optional<int> selectedPicture = {}, int value = 0, bool bold = false);
int GetTreeItemCount(const Unit &tree);
QString GetTreeItemText(const Unit &tree, int index);
int GetTreeItemData(const Unit &tree, int index);
int GetTreeItemDepth(const Unit &tree, int index);
int GetTreeParentItem(const Unit &tree, int index);
bool SetTreeItemImage(const Unit &tree, int index, int picture);
// SetTreeItemImage on every item with the picture of its depth: pictureOfDepth[0] for depth 1,
// and so on, the last one for every depth beyond. Each item keeps its selected-state picture.
// Only the items added or given a picture since the last call with the same pictures are
// looked at again.
bool SetTreeItemImagesByDepth(const Unit &tree, const QVector<int> &pictureOfDepth);
int GetTreeItemImage(const Unit &tree, int index);
bool ExpandTreeItem(const Unit &tree, int index);

// ClearTree followed by one AddTreeItem per row, done as one step on the user-interface
// thread so that nobody sees a half-filled tree; the items are made on the calling thread
// beforehand and the old ones taken apart on a worker afterwards, to be made into the next
// fill's items. A row's parent is the position of an earlier row in `rows` (-1: top level);
// every item gets picture 0.
struct TreeFillRow {
    int parentRow = -1;
    QString text;
    int value = 0;
};
bool FillTree(const Unit &tree, const QVector<TreeFillRow> &rows);

} // namespace platform
