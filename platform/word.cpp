/*
 * Models a Word application in memory and writes its documents as Rich Text. An application unit
 * holds an Application listing its documents; a documents unit points at one open Document, which
 * carries its own selection, and edits act on that selection. Callers create the application,
 * attach a documents unit to it, then select, format, insert and save; calls made before that find
 * no state and change nothing. OnUi carries this work to the user-interface thread, so unit state
 * needs no lock. Documents are held by shared pointers, so an application, a documents unit or a
 * returned object can each keep one alive after the others let go.
 */
#include "platform/word.h"

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/units_p.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {
namespace {

// ---- the document model ----

struct CharFormat {
    QString face; // empty: the document's default face
    // In points; Rich Text counts half points, so 10.5 is written as \fs21.
    double size = 10.5;
    bool bold = false;
    int color = WordColorAutomatic;
    bool emboss = false;
    int underline = 0;
    int texture = 0; // tenths of a percent, as Word numbers its textures
    int patternColor = WordColorAutomatic;
    int patternBackColor = WordColorAutomatic;
    // Rtf() joins neighbouring characters into one run while their formats compare equal, so a new
    // field takes part in that split by itself but also needs its keyword in runKeywords.
    bool operator==(const CharFormat &) const = default;
};

constexpr char16_t ParagraphMark = u'\r';
const QString DefaultFace = QStringLiteral("宋体");

struct Char {
    // A default Char is a paragraph mark, which is how a new Document comes to hold its final mark
    // without further set-up.
    char16_t ch = ParagraphMark;
    CharFormat format;
    int alignment = 0; // on a paragraph mark: the alignment of the paragraph it ends
};

// Atomic because the last reference to a document may be dropped on a worker that holds an object,
// outside OnUi.
std::atomic<int> liveDocuments{0};

// Positions count characters, a paragraph mark being one; the text always ends with the
// document's final mark, which can be selected but never deleted.
class Document {
public:
    Document() { ++liveDocuments; }
    ~Document() { --liveDocuments; }
    // A copy would skip the counting constructor yet still count down in the destructor, so the
    // live count would drift.
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    QString path;
    QString savedPath; // the file of the last successful save
    QVector<Char> text{Char{}};
    // The selection is the half-open range start..end, an insertion point when both are equal.
    // start stays at most storyLength() - 1, so text[start] can be read without a check; end may
    // be one higher, which selects the final mark.
    int start = 0;
    int end = 0;
    CharFormat pending; // what typing at an insertion point takes
    int pageWidthTwips = 11906; // A4
    int pageHeightTwips = 16838;

    int storyLength() const { return int(text.size()); }

    // Finds the mark that ends the paragraph containing pos, which is where the paragraph's
    // alignment is kept. Positions out of range are clamped first, so the result is a valid index.
    int markAtOrAfter(int pos) const
    {
        for (int i = std::clamp(pos, 0, storyLength() - 1); i < storyLength(); ++i)
            if (text[i].ch == ParagraphMark)
                return i;
        return storyLength() - 1;
    }

    // An insertion point takes the format of the character before it.
    void refreshPending()
    {
        // With a range selected, pending keeps its former value. At position 0 there is no
        // character before, so the first one lends its format.
        if (start == end)
            pending = text[start > 0 ? start - 1 : start].format;
    }

    void setStart(int pos)
    {
        // The limit is one less than in setEnd, so an insertion point lands before the final mark
        // at the latest. Moving start past end takes end along: with 2..5 selected in a longer
        // text, setStart(7) gives 7..7.
        start = std::clamp(pos, 0, storyLength() - 1);
        end = std::max(end, start);
        refreshPending();
    }

    void setEnd(int pos)
    {
        end = std::clamp(pos, 0, storyLength());
        // The mirror of setStart: with 4..8 selected, setEnd(2) gives 2..2.
        start = std::min(start, end);
        refreshPending();
    }

    void eraseSelection()
    {
        // Stops short of the final mark even when it is selected. In "Hello" plus its mark, the
        // selection 0..6 gives last = 5, so the five letters go and the mark stays.
        const int last = std::min(end, storyLength() - 1);
        if (last > start)
            text.remove(start, last - start);
        end = start;
    }

    // Types over the selection in the pending format. With selectIt the new text stays selected,
    // so that following format changes apply to it; otherwise the insertion point ends up behind
    // it. Empty text just erases.
    void replaceSelection(const QString &typed, bool selectIt)
    {
        // Must come before the alignment is looked up: once marks in the selection are gone, the
        // text belongs to the paragraph that ends at the next remaining mark.
        eraseSelection();
        const int at = start;
        // Every break typed here splits the same paragraph and keeps its format.
        const int alignment = text[markAtOrAfter(at)].alignment;
        QVector<Char> inserted;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            char16_t c = typed[i].unicode();
            // A "\r\n" pair becomes one mark, so "a\r\nb" adds three positions, not four; a lone
            // "\n" is turned into a mark below.
            if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
                ++i;
            if (c == u'\n')
                c = ParagraphMark;
            inserted.push_back({c, pending, alignment});
        }
        // Opens the whole gap at once and then fills it, so the tail of the text moves one time
        // rather than once per character.
        text.insert(at, inserted.size(), Char{});
        std::copy(inserted.cbegin(), inserted.cend(), text.begin() + at);
        end = at + int(inserted.size());
        start = selectIt ? at : end;
    }

    void backspace()
    {
        if (start != end) {
            eraseSelection();
        } else if (start > 0) {
            // start is at most the index of the final mark, so the character before it is never
            // that mark.
            text.remove(start - 1);
            end = --start;
        }
        refreshPending();
    }

    void setAlignment(int alignment)
    {
        const int first = markAtOrAfter(start);
        // end is exclusive, hence end - 1: in "ab¶cd¶" the selection 0..3 covers the first
        // paragraph with its mark and must leave the second alone. std::max keeps an insertion
        // point in its own paragraph.
        const int last = markAtOrAfter(std::max(start, end - 1));
        for (int i = first; i <= last; ++i)
            if (text[i].ch == ParagraphMark)
                text[i].alignment = alignment;
    }

    // Applies a change to each selected character, or to pending at an insertion point, where it
    // shows in the next typed text. Moving the insertion point through setStart or setEnd replaces
    // pending and so drops such a change.
    template <class F>
    void format(F change)
    {
        if (start == end) {
            change(pending);
            return;
        }
        for (int i = start; i < std::min(end, storyLength()); ++i)
            change(text[i].format);
    }

    // A range with mixed formats reports the format of its first character.
    const CharFormat &selectionFormat() const { return start == end ? pending : text[start].format; }

    QString selectedText() const
    {
        QString out;
        for (int i = start; i < std::min(end, storyLength()); ++i)
            out += QChar(text[i].ch);
        return out;
    }
};

// ---- Rich Text ----

QByteArray RtfEscaped(const QString &text)
{
    QByteArray out;
    bool afterUnicode = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c != u'\t' && (c < 0x20 || (c >= 0x7F && c < 0xA0)))
            continue; // no meaning in a document
        // Comes after the skip above, so a dropped control character does not clear the flag:
        // nothing was written between the escape and the next letter.
        const bool wasAfterUnicode = std::exchange(afterUnicode, false);
        if (wasAfterUnicode && c > 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}') {
            // Some readers take the letters and digits right after "\uN?" for part of the
            // control word; a hex escape of the same byte reads the same everywhere.
            out += "\\'" + QByteArray::number(int(c), 16);
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            // The trailing space ends the control word and is not part of the text.
            out += "\\tab ";
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += "\\u" + QByteArray::number(static_cast<qint16>(c)) + '?';
            afterUnicode = true;
        }
    }
    return out;
}

// Font names are read in the font's own code page (GBK for charset 134).
QByteArray RtfFontName(const QString &face)
{
    QByteArray out;
    for (const char byte : ToGbk(face)) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else if (b >= 0x20 && byte != ';' && byte != '\\' && byte != '{' && byte != '}')
            out += byte;
    }
    return out;
}

// Works in two passes: the first collects the faces and colours used, because the tables precede
// the text, and the second writes the paragraphs with indexes into them. The output depends on
// nothing but the document, which OpenWordDocument relies on when it compares bytes with a blank
// one.
QByteArray Rtf(const Document &d)
{
    // The default face takes index 0, which \deff0 in the header names.
    QStringList faces{DefaultFace};
    QVector<int> colors;
    auto useColor = [&](int bgr) {
        if (bgr != WordColorAutomatic && !colors.contains(bgr))
            colors.push_back(bgr);
    };
    for (const Char &c : d.text) {
        if (!c.format.face.isEmpty() && !faces.contains(c.format.face))
            faces.push_back(c.format.face);
        useColor(c.format.color);
        useColor(c.format.patternColor);
        useColor(c.format.patternBackColor);
    }
    auto colorIndex = [&](int bgr) {
        // Entry 0 is the automatic colour, made by the bare ";" that opens the colour table, so
        // listed colours count from 1.
        return bgr == WordColorAutomatic ? 0 : int(colors.indexOf(bgr)) + 1;
    };

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0\\deflang1033\\deflangfe2052\n{\\fonttbl";
    for (qsizetype i = 0; i < faces.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + RtfFontName(faces[i]) + ";}";
    out += "}\n{\\colortbl;";
    for (const int bgr : colors)
        out += "\\red" + QByteArray::number(bgr & 0xFF) + "\\green" + QByteArray::number((bgr >> 8) & 0xFF) +
               "\\blue" + QByteArray::number((bgr >> 16) & 0xFF) + ';';
    out += "}\n\\paperw" + QByteArray::number(d.pageWidthTwips) + "\\paperh" + QByteArray::number(d.pageHeightTwips) +
           "\\margl1800\\margr1800\\margt1440\\margb1440\n";

    // Each run is written in its own group after \plain, so attributes at their defaults need no
    // keyword and nothing carries over to the next run.
    auto runKeywords = [&](const CharFormat &f) {
        const QString face = f.face.isEmpty() ? DefaultFace : f.face;
        QByteArray k = "\\f" + QByteArray::number(faces.indexOf(face)) + "\\fs" + QByteArray::number(qRound(f.size * 2));
        if (f.bold)
            k += "\\b";
        // Every non-zero underline kind is written as a plain single underline.
        if (f.underline)
            k += "\\ul";
        if (f.emboss)
            k += "\\embo";
        if (f.color != WordColorAutomatic)
            k += "\\cf" + QByteArray::number(colorIndex(f.color));
        if (f.texture > 0 || f.patternColor != WordColorAutomatic || f.patternBackColor != WordColorAutomatic)
            k += "\\chshdng" + QByteArray::number(std::max(f.texture, 0) * 10) + "\\chcfpat" +
                 QByteArray::number(colorIndex(f.patternColor)) + "\\chcbpat" +
                 QByteArray::number(colorIndex(f.patternBackColor));
        return k;
    };
    static const char *const alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};

    int i = 0;
    while (i < d.storyLength()) {
        const int mark = d.markAtOrAfter(i);
        out += "\\pard\\plain";
        // Alignments run 0 left, 1 centre, 2 right, 3 justified. Values outside are clamped here
        // for writing, while the document keeps the number it was given.
        out += alignments[std::clamp(d.text[mark].alignment, 0, 3)];
        while (i < mark) {
            const CharFormat &f = d.text[i].format;
            QString run;
            while (i < mark && d.text[i].format == f)
                run += QChar(d.text[i++].ch);
            out += '{' + runKeywords(f) + ' ' + RtfEscaped(run) + '}';
        }
        // Steps over the mark, so an empty paragraph also moves the loop forward.
        i = mark + 1;
        // The last paragraph gets no \par, which would add an empty one: "ab¶cd¶" is written with
        // a single \par.
        out += i < d.storyLength() ? "\\par\n" : "\n";
    }
    out += "}\n";
    return out;
}

// ---- applications, units and object values ----

struct Application {
    // Documents hold no pointer back to the application, so these shared pointers form no cycle.
    QVector<std::shared_ptr<Document>> documents;
    int windowState = 0;
    bool visible = false;
};

bool wordAvailable = true;
// An empty function means the desktop's own opener is used.
std::function<bool(const QString &)> &Opener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

// What a Word unit holds, kept beside the unit so that it goes with its window.
class WordUnitState : public QObject {
public:
    using QObject::QObject;
    std::shared_ptr<Application> app;
    std::shared_ptr<Document> document; // documents unit: the open document and its selection
};

// Returns the state of a unit, making it on first use as a child object that the unit deletes with
// itself. Null when the unit does not exist or is of another type. Call it inside OnUi, since a
// child object has to be created on its parent's thread.
WordUnitState *StateOf(const Unit &unit, UnitType type)
{
    UnitBase *base = FindUnit(unit.window(), unit.name());
    auto *object = dynamic_cast<PlainObjectUnit *>(base);
    if (!object || base->type != type)
        return nullptr;
    for (QObject *child : object->children())
        if (auto *state = dynamic_cast<WordUnitState *>(child))
            return state;
    return new WordUnitState(object);
}

// The plain pointer is meant for use within one OnUi step; a later detach or the end of the window
// may release the document.
Document *DocumentOf(const Unit &documents)
{
    WordUnitState *s = StateOf(documents, UnitType::WordDocuments);
    return s && s->document ? s->document.get() : nullptr;
}

// Base of the objects handed to callers. It shares ownership of the document, so an object stays
// usable after its unit is detached or gone. Unless overridden, reads give an empty holder and
// writes are ignored.
class WordObject : public QObject {
public:
    explicit WordObject(std::shared_ptr<Document> d) : document(std::move(d)) {}
    virtual ObjectHolder read(const QString &) const { return {}; }
    virtual void write(const QString &, int) {}
    std::shared_ptr<Document> document;
};

class ShadingObject : public WordObject {
public:
    using WordObject::WordObject;
    void write(const QString &name, int value) override
    {
        // A write goes to whatever is selected at that moment, not to what was selected when the
        // object was fetched. Unknown names are ignored.
        if (name.compare(u"Texture", Qt::CaseInsensitive) == 0)
            document->format([value](CharFormat &f) { f.texture = value; });
        else if (name.compare(u"ForegroundPatternColor", Qt::CaseInsensitive) == 0)
            document->format([value](CharFormat &f) { f.patternColor = value; });
        else if (name.compare(u"BackgroundPatternColor", Qt::CaseInsensitive) == 0)
            document->format([value](CharFormat &f) { f.patternBackColor = value; });
    }
};

class SelectionObject : public WordObject {
public:
    using WordObject::WordObject;
    ObjectHolder read(const QString &name) const override
    {
        ObjectHolder out;
        if (name.compare(u"Shading", Qt::CaseInsensitive) == 0)
            out.object = std::make_unique<ShadingObject>(document);
        return out;
    }
};

// Runs f directly on the user-interface thread, otherwise through RunOnUiThread. Both f and result
// are used by reference, so this depends on that call returning after f has finished. A result
// type must be default-constructible.
template <class F>
auto OnUi(F &&f) -> decltype(f())
{
    using R = decltype(f());
    if (IsUiThread())
        return f();
    if constexpr (std::is_void_v<R>) {
        RunOnUiThread(f);
    } else {
        R result{};
        RunOnUiThread([&] { result = f(); });
        return result;
    }
}

} // namespace

QByteArray BlankWordDocument()
{
    static const QByteArray blank = [] {
        const Document empty;
        return Rtf(empty);
    }();
    return blank;
}

void CreateWordApplication(const Unit &app)
{
    OnUi([&] {
        if (WordUnitState *s = StateOf(app, UnitType::WordApp)) {
            // Documents units still attached to the earlier application keep it through their own
            // pointers. When Word is unavailable the unit is left without an application, and
            // later calls on it do nothing.
            s->app.reset();
            if (wordAvailable)
                s->app = std::make_shared<Application>();
        }
    });
}

// Opens the saved file of each document with the desktop's program, provided the application is
// visible. With no application or a hidden one there is nothing to show, and the result is true.
// One failure does not stop the others from being opened.
bool InvokeWordApplicationMethod181(const Unit &app)
{
    return OnUi([&] {
        WordUnitState *s = StateOf(app, UnitType::WordApp);
        if (!s || !s->app || !s->app->visible)
            return true;
        bool shown = true;
        for (const auto &d : std::as_const(s->app->documents)) {
            // A document that was opened but not saved since has a path but no savedPath, so it is
            // skipped too.
            if (d->savedPath.isEmpty())
                continue;
            // False when the desktop names no program to open it, or its opener did not start.
            if (!(Opener() ? Opener()(d->savedPath) : QDesktopServices::openUrl(QUrl::fromLocalFile(d->savedPath))))
                shown = false;
        }
        return shown;
    });
}

void ReleaseWordApplication(const Unit &app)
{
    OnUi([&] {
        // Gives up this unit's hold alone; attached documents units keep the application and its
        // documents until they detach.
        if (WordUnitState *s = StateOf(app, UnitType::WordApp))
            s->app.reset();
    });
}

void AttachWordDocuments(const Unit &documents, const Unit &app, bool addDocument)
{
    OnUi([&] {
        WordUnitState *from = StateOf(app, UnitType::WordApp);
        WordUnitState *s = StateOf(documents, UnitType::WordDocuments);
        if (!from || !from->app || !s)
            return;
        s->app = from->app;
        // Without addDocument the unit is attached but has no document, so edits do nothing until
        // OpenWordDocument supplies one.
        s->document.reset();
        if (addDocument) {
            s->document = std::make_shared<Document>();
            s->app->documents.push_back(s->document);
        }
    });
}

void OpenWordDocument(const Unit &documents, const QString &path)
{
    OnUi([&] {
        WordUnitState *s = StateOf(documents, UnitType::WordDocuments);
        if (!s || !s->app)
            return;
        const QString native = NativePath(path);
        // A path already open in this application yields the same document, with its edits and
        // selection, rather than a second one read from disk.
        for (const auto &d : std::as_const(s->app->documents))
            if (d->path == native) {
                s->document = d;
                return;
            }
        QFile file(native);
        // Rich Text is not parsed here: a file is accepted when its bytes equal
        // BlankWordDocument(), and a new empty Document then stands for it. Otherwise the unit
        // keeps the document it had. A change to what Rtf() writes therefore also changes which
        // existing files are accepted.
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != BlankWordDocument())
            return;
        auto d = std::make_shared<Document>();
        d->path = native;
        s->app->documents.push_back(d);
        s->document = std::move(d);
    });
}

void InsertWordText(const Unit &documents, int mode, const QString &text)
{
    OnUi([&] {
        Document *d = DocumentOf(documents);
        if (!d)
            return;
        // Mode 0 types the text, 1 starts a new paragraph and 2 acts as backspace; the last two
        // ignore the text, and other modes do nothing.
        if (mode == 0)
            d->replaceSelection(text, false);
        else if (mode == 1)
            d->replaceSelection(QString(QChar(ParagraphMark)), false);
        else if (mode == 2)
            d->backspace();
    });
}

void SaveWordDocumentAs(const Unit &documents, const QString &path)
{
    OnUi([&] {
        Document *d = DocumentOf(documents);
        if (!d || !WriteBytesToFile(path, Rtf(*d)))
            return;
        // Both paths change after a successful write alone, so a failed save leaves the earlier
        // ones valid. NativePath gives the same form that OpenWordDocument compares with.
        d->path = NativePath(path);
        d->savedPath = d->path;
    });
}

void DetachWordDocuments(const Unit &documents)
{
    OnUi([&] {
        if (WordUnitState *s = StateOf(documents, UnitType::WordDocuments)) {
            // The document itself lives on in the application's list for as long as something
            // holds the application.
            s->document.reset();
            s->app.reset();
        }
    });
}

ObjectHolder GetWordDocumentObject(const Unit &documents)
{
    return OnUi([&] {
        ObjectHolder out;
        if (WordUnitState *s = StateOf(documents, UnitType::WordDocuments); s && s->document)
            out.object = std::make_unique<WordObject>(s->document);
        return out;
    });
}

ObjectHolder GetWordRangeObject(const Unit &documents)
{
    return OnUi([&] {
        ObjectHolder out;
        if (WordUnitState *s = StateOf(documents, UnitType::WordDocuments); s && s->document)
            out.object = std::make_unique<SelectionObject>(s->document);
        return out;
    });
}

ObjectHolder ReadObjectProperty(const ObjectHolder &object, const QString &name)
{
    return OnUi([&] {
        const auto *o = dynamic_cast<const WordObject *>(object.object.get());
        return o ? o->read(name) : ObjectHolder{};
    });
}

void WriteObjectProperty(const ObjectHolder &object, const QString &name, int value)
{
    OnUi([&] {
        if (auto *o = dynamic_cast<WordObject *>(object.object.get()))
            o->write(name, value);
    });
}

QVariant GetWordProperty(const Unit &unit, WordProp prop)
{
    return OnUi([&]() -> QVariant {
        // These two belong to the application unit; the remaining properties are read from a
        // documents unit. A unit without the matching state gives an invalid QVariant.
        if (prop == WordProp::WindowState || prop == WordProp::Visible) {
            WordUnitState *s = StateOf(unit, UnitType::WordApp);
            if (!s || !s->app)
                return {};
            return prop == WordProp::Visible ? int(s->app->visible) : s->app->windowState;
        }
        const Document *d = DocumentOf(unit);
        if (!d)
            return {};
        const CharFormat &f = d->selectionFormat();
        switch (prop) {
        case WordProp::ParagraphAlignment: return d->text[d->markAtOrAfter(d->start)].alignment;
        case WordProp::Bold: return int(f.bold);
        case WordProp::FontColor: return f.color;
        case WordProp::Emboss: return int(f.emboss);
        case WordProp::FontName: return f.face.isEmpty() ? DefaultFace : f.face;
        case WordProp::FontSize: return f.size;
        case WordProp::Underline: return f.underline;
        case WordProp::SelectionText: return d->selectedText();
        case WordProp::StoryLength: return d->storyLength();
        case WordProp::SelectionStart: return d->start;
        case WordProp::SelectionEnd: return d->end;
        // Twips are twentieths of a point, so the default 11906 reads as 595.3.
        case WordProp::PageWidth: return d->pageWidthTwips / 20.0;
        case WordProp::WindowState:
        case WordProp::Visible: break;
        }
        return {};
    });
}

void SetWordProperty(const Unit &unit, WordProp prop, const QVariant &value)
{
    OnUi([&] {
        if (prop == WordProp::WindowState || prop == WordProp::Visible) {
            WordUnitState *s = StateOf(unit, UnitType::WordApp);
            if (!s || !s->app)
                return;
            if (prop == WordProp::Visible)
                s->app->visible = value.toInt() != 0;
            else
                s->app->windowState = value.toInt();
            return;
        }
        Document *d = DocumentOf(unit);
        if (!d)
            return;
        const int n = value.toInt();
        switch (prop) {
        case WordProp::ParagraphAlignment: d->setAlignment(n); break;
        case WordProp::Bold: d->format([n](CharFormat &f) { f.bold = n != 0; }); break;
        case WordProp::FontColor: d->format([n](CharFormat &f) { f.color = n; }); break;
        case WordProp::Emboss: d->format([n](CharFormat &f) { f.emboss = n != 0; }); break;
        case WordProp::FontName: {
            const QString face = value.toString();
            // An empty name returns the text to the default face.
            d->format([&face](CharFormat &f) { f.face = face; });
            break;
        }
        case WordProp::FontSize: {
            const double points = value.toDouble();
            // Sizes out of range, and values that do not convert to a number and so read as 0,
            // leave the format unchanged.
            if (points >= 1 && points <= 1638)
                d->format([points](CharFormat &f) { f.size = points; });
            break;
        }
        case WordProp::Underline: d->format([n](CharFormat &f) { f.underline = n; }); break;
        // Leaves the new text selected, unlike InsertWordText, so the caller can format it next.
        case WordProp::SelectionText: d->replaceSelection(value.toString(), true); break;
        case WordProp::SelectionStart: d->setStart(n); break;
        case WordProp::SelectionEnd: d->setEnd(n); break;
        case WordProp::PageWidth: {
            const double points = value.toDouble();
            if (points >= 1 && points <= 1584)
                d->pageWidthTwips = qRound(points * 20);
            // For example 500 points are stored as 10000 twips.
            break;
        }
        case WordProp::StoryLength:
        case WordProp::WindowState:
        case WordProp::Visible: break;
        }
    });
}

void SetWordDocumentOpenerForTest(std::function<bool(const QString &path)> opener)
{
    Opener() = std::move(opener);
}

void SetWordAvailableForTest(bool available)
{
    // Takes effect at the next CreateWordApplication; applications that already exist go on
    // working.
    wordAvailable = available;
}

int LiveWordDocumentCount()
{
    // Counts documents kept alive by returned objects as well as those in applications and units.
    return liveDocuments.load();
}

} // namespace platform
