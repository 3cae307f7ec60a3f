#include "platform/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <utility>

namespace platform {
namespace {
struct FaceMapping {
    const char16_t *face;
    const char *families[3];
};

// Song and Fangsong are serif faces, Kai and Li are brush faces, Yahei is a sans face.
// No clerical (Li) face is packaged for Debian; LXGW WenKai, a brush face, stands in for it.
// Yahei goes to WenQuanYi Micro Hei: Noto Sans CJK's glyphs fill the whole character height,
// so three lines of 14 px bold cannot stand whole in the settings heading's 41 pixels.
const FaceMapping mappings[] = {
    {u"宋体", {"Noto Serif CJK SC", "AR PL UMing CN", nullptr}},
    {u"SimSun", {"Noto Serif CJK SC", "AR PL UMing CN", nullptr}},
    {u"楷体", {"AR PL UKai CN", "LXGW WenKai", nullptr}},
    {u"隶书", {"LXGW WenKai", "AR PL UKai CN", nullptr}},
    {u"仿宋", {"cwTeX Q Fangsong Medium", "cwTeXFangSong", "AR PL UMing CN"}},
    {u"微软雅黑", {"WenQuanYi Micro Hei", "Noto Sans CJK SC", nullptr}},
    {u"Calibri", {"Carlito", "Noto Sans", nullptr}},
    {u"Verdana", {"DejaVu Sans", nullptr, nullptr}},
};

QString FirstInstalled(const FaceMapping &m)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *family : m.families) {
        if (!family)
            break;
        for (const QString &name : installed)
            if (name.compare(QLatin1String(family), Qt::CaseInsensitive) == 0)
                return name;
    }
    return QString::fromLatin1(m.families[0]);
}
} // namespace

QString MappedFontFamily(const QString &templateFace)
{
    for (const auto &m : mappings)
        if (templateFace == QString::fromUtf16(m.face))
            return FirstInstalled(m);
    return templateFace;
}

void InstallTemplateFonts()
{
    for (const auto &m : mappings) {
        const QString face = QString::fromUtf16(m.face);
        QFont::removeSubstitutions(face);
        QFont::insertSubstitution(face, FirstInstalled(m));
    }
    // The default face must be a Simplified Chinese one, or CJK glyphs fall back to Japanese forms.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace platform
