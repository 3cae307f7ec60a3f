/*
 * Builds a Word document from what the record page's controls show and leaves it open in Word.
 * ExportRecordToWord writes an empty document to disk, has Word open it, types the heading, lets
 * WriteWordBody add the rest, then saves and shows it. Text and formatting go through one shared
 * unit and act on Word's current selection, so the order of the calls decides how each piece of
 * text looks. Both the early exits and the normal end detach the documents, release Word and
 * enable the button again.
 */
#include "export/word_export.h"

#include "export/file_names.h"

#include "app/globals.h"
#include "logbook/tree_text.h"
#include "platform/files.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/word.h"
#include "app/window_units.h"

using namespace platform;

namespace {

Unit WordApp()
{
    return Main(u"Word程序"_qs);
}

Unit WordDocuments()
{
    return Main(u"Word文档集"_qs);
}

// A format set here stays in force for text typed later, until the same property is written again.
void SetSelection(WordProp prop, const QVariant &value)
{
    SetWordProperty(WordDocuments(), prop, value);
}

// The rule carries no line breaks of its own; the body text adds them around it.
const QString Rule = QString(69, u'-');

} // namespace

QByteArray BlankWordTemplate()
{
    return BlankWordDocument();
}

void ExportRecordToWord()
{
    const Unit tree = Main(u"树型框1"_qs);
    // With no item current, or a title that is no file name, the document gets the same
    // visible fallback name as the picture, never the hidden ".doc".
    const QString fileName = FileNameFromTitle(TreeItemTitle(GetTreeItemText(tree, tree.currentIndex()))) + u".doc"_qs;
    const Unit button = Main(u"图形按钮4_word文档"_qs);
    button.setDisabled(true);
    // Shared way out once Word has been started: it logs the reason with the file name, then lets
    // go of the documents before the application, as the normal end does. The caller must return
    // right after it.
    const auto stop = [&](const QString &why) {
        AppendEditText(Main(u"编辑框_日志"_qs), u"\r\n导出文档失败："_qs + why + fileName);
        DetachWordDocuments(WordDocuments());
        ReleaseWordApplication(WordApp());
        button.setDisabled(false);
    };

    CreateWordApplication(WordApp());
    AttachWordDocuments(WordDocuments(), WordApp(), false);
    MakeDirectory(GetRunDirectory() + u"\\导出文档"_qs);
    const QString path = GetRunDirectory() + u"\\导出文档\\"_qs + fileName;
    // The file would still hold an older document, which is not this page.
    if (!WriteBytesToFile(path, BlankWordTemplate())) {
        stop(u"无法写入"_qs);
        return;
    }
    OpenWordDocument(WordDocuments(), path);
    ObjectHolder document = GetWordDocumentObject(WordDocuments());
    // Tested before the move below, which hands the object over to WordDocumentHolder.
    const bool opened = document.object != nullptr;
    ClearObject(WordDocumentHolder);
    if (WordDocumentHolder)
        *WordDocumentHolder = std::move(document);
    if (!opened) {
        stop(u"无法打开"_qs);
        return;
    }

    SetSelection(WordProp::ParagraphAlignment, 1);
    SetSelection(WordProp::FontSize, 20);
    SetSelection(WordProp::FontColor, 0);
    SetSelection(WordProp::Bold, 1);
    InsertWordText(WordDocuments(), 0, Main(u"编辑框a"_qs).content() + u"\r\n"_qs);
    WriteWordBody();
    SaveWordDocumentAs(WordDocuments(), path);
    SetSelection(WordProp::PageWidth, 600);

    SetWordProperty(WordApp(), WordProp::WindowState, 1);
    SetWordProperty(WordApp(), WordProp::Visible, 1);
    // The document is written either way: the user is told where to find it.
    if (!InvokeWordApplicationMethod181(WordApp()))
        AppendEditText(Main(u"编辑框_日志"_qs), u"\r\n文档已写入："_qs + NativePath(path) + u"，无法打开文档"_qs);
    DetachWordDocuments(WordDocuments());
    ReleaseWordApplication(WordApp());
    button.setDisabled(false);
}

void WriteWordBody()
{
    // The heading left its own size and bold in force, so both are set again here. The font colour
    // is not, and carries over from the heading.
    SetSelection(WordProp::ParagraphAlignment, 1);
    SetSelection(WordProp::FontSize, 14);
    SetSelection(WordProp::FontName, u"宋体"_qs);
    SetSelection(WordProp::Emboss, 0);
    SetSelection(WordProp::Bold, 0);
    SetSelection(WordProp::Underline, 1);
    InsertWordText(WordDocuments(), 0,
                   Main(u"编辑框4"_qs).content() + Main(u"透明标签2"_qs).caption() + u"\r\n"_qs);

    // Without these resets the body would keep the underline, alignment and size of the project
    // line above.
    SetSelection(WordProp::ParagraphAlignment, 0);
    SetSelection(WordProp::FontSize, 12);
    SetSelection(WordProp::FontName, u"仿宋"_qs);
    SetSelection(WordProp::Emboss, 0);
    SetSelection(WordProp::Bold, 0);
    SetSelection(WordProp::Underline, 0);

    // Read once, so year, month and day come from the same date. The numbers are not padded: 5
    // March 2024 becomes 2024年3月5日.
    const QDateTime date = Main(u"日期框1"_qs).dateTime();
    const QString body = Main(u"标签1"_qs).caption() + QString(5, u' ') + Main(u"透明标签8"_qs).caption() +
                         QString(4, u' ') + Main(u"编辑框1_天气"_qs).content() + QString(4, u' ') +
                         Main(u"透明标签9"_qs).caption() + u' ' + Main(u"编辑框2_气温"_qs).content() +
                         QString(9, u' ') + ToText(GetYear(date)) + u"年"_qs + ToText(GetMonth(date)) + u"月"_qs +
                         ToText(GetDay(date)) + u"日"_qs + u"\r\n"_qs + Rule + u"\r\n"_qs +
                         Main(u"编辑框1_工作情况"_qs).content() + u"\r\n\r\n"_qs + Rule + u"\r\n"_qs +
                         Main(u"透明标签3"_qs).caption() + u"\r\n"_qs + Main(u"编辑框1_问题"_qs).content() +
                         u"\r\n"_qs + Rule + u"\r\n"_qs + Main(u"透明标签4"_qs).caption() + QString(4, u' ') +
                         Main(u"编辑框1_上报人"_qs).content() + u"\r\n"_qs + Rule;
    SetSelection(WordProp::SelectionText, body);

    // The start moves to the end of the text first; the end is then set to the start as Word
    // reports it, which leaves an empty selection there.
    SetSelection(WordProp::SelectionStart, GetWordProperty(WordDocuments(), WordProp::StoryLength));
    SetSelection(WordProp::SelectionEnd, GetWordProperty(WordDocuments(), WordProp::SelectionStart));

    ObjectHolder selection = GetWordRangeObject(WordDocuments());
    ObjectHolder shading = ReadObjectProperty(selection, u"Shading"_qs);
    WriteObjectProperty(shading, u"Texture"_qs, 0);
    WriteObjectProperty(shading, u"ForegroundPatternColor"_qs, WordColorAutomatic);
    WriteObjectProperty(shading, u"BackgroundPatternColor"_qs, 8421504);
    // Both references are dropped before the caller saves the document and releases Word.
    ClearObject(&selection);
    ClearObject(&shading);
}
