#pragma once
// The Word units (WordApp, WordDocuments) and the automation commands on them, over a small
// document model of our own: an application with its open documents, each with its text,
// character and paragraph formats, selection and page setup. A saved document is Rich Text,
// which Word opens under a ".doc" name. No command reports a failure: one that finds no
// application, document or selection to work on does nothing.
// User-interface thread objects: a call from a worker is carried to that thread.
#include "platform/object.h"
#include "platform/window.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform {

// Word's numbering.
constexpr int WordColorAutomatic = -16777216;

// The empty document the model can open: every document starts from it.
QByteArray BlankWordDocument();

// ---- the application unit ----
// Releases the application the unit holds, then starts a new one.
void CreateWordApplication(const Unit &app);
// Activate: a visible application brings its saved documents to the front, opened in the
// desktop's default application. False when a saved document could not be shown: the desktop
// names no program for it, or the program did not start (the one command that says so).
bool InvokeWordApplicationMethod181(const Unit &app);
// Lets go of the application without quitting it.
void ReleaseWordApplication(const Unit &app);

// ---- the documents unit ----
// Takes the application's documents; addDocument adds a new empty one and makes it current.
void AttachWordDocuments(const Unit &documents, const Unit &app, bool addDocument);
// Documents.Open: the opened document becomes the unit's document and its selection the
// unit's selection. The model reads only the empty document; any other file is refused.
void OpenWordDocument(const Unit &documents, const QString &path);
// Mode 0 types the text at the selection, 1 a paragraph break, 2 a backspace.
// "\r\n", "\r" and "\n" each type one paragraph break.
void InsertWordText(const Unit &documents, int mode, const QString &text = {});
// Document.SaveAs with the path alone: the file is replaced whole or not at all.
void SaveWordDocumentAs(const Unit &documents, const QString &path);
// Releases the unit's documents, document and selection without closing anything.
void DetachWordDocuments(const Unit &documents);
// New references to the unit's document and to its selection (empty when there is none).
ObjectHolder GetWordDocumentObject(const Unit &documents);
ObjectHolder GetWordRangeObject(const Unit &documents);

// ---- object values ----
// A selection has "Shading"; a shading takes "Texture", "ForegroundPatternColor" and
// "BackgroundPatternColor". Names compare as Word compares them, without regard to case.
ObjectHolder ReadObjectProperty(const ObjectHolder &object, const QString &name);
void WriteObjectProperty(const ObjectHolder &object, const QString &name, int value);

// ---- unit properties ----
enum class WordProp {
    // documents unit: the selection, its font and paragraph format, the page setup
    ParagraphAlignment, // 0 left, 1 centred, 2 right
    Bold,               // 0 or 1
    FontColor,          // 0xBBGGRR, or WordColorAutomatic
    Emboss,
    FontName,
    FontSize, // points
    Underline, // 0 none, 1 single
    SelectionText,
    StoryLength, // read only
    SelectionStart,
    SelectionEnd,
    PageWidth, // points
    // application unit
    WindowState, // 0 normal, 1 maximised, 2 minimised
    Visible,
};
// An invalid QVariant when the unit holds nothing the property belongs to.
QVariant GetWordProperty(const Unit &unit, WordProp prop);
void SetWordProperty(const Unit &unit, WordProp prop, const QVariant &value);

// ---- seams and diagnostics for tests ----
// Replaces the desktop's default application (the function gets the native path and says
// whether the document was shown); an empty function restores it.
void SetWordDocumentOpenerForTest(std::function<bool(const QString &path)> opener);
// False: Word cannot be started, so every command finds nothing to work on.
void SetWordAvailableForTest(bool available);
// Document models still referenced by anyone.
int LiveWordDocumentCount();

} // namespace platform
