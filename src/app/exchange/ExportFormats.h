#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The formats and contents the Export dialog offers, in the order shown.
namespace ExportFormats {

enum Format { MicrosoftProjectXML = 0, Archive = 1, PDF = 2, PNG = 3, TIFF = 4, JPEG = 5 };
enum Content { ChartAndOutline = 0, Chart = 1, Outline = 2, NetworkDiagram = 3 };

struct FormatInfo
{
    const char *title;     // shown as it stands, not localised
    const char *extension; // the one the panel proposes
    const char *alias;     // another spelling of the same extension, or empty
    const char *imageType; // QImageWriter's format name for the picture formats, else empty
};

inline const QList<FormatInfo> &formats()
{
    static const QList<FormatInfo> table{
        {"Microsoft Project (XML)", "xml", "", ""},
        {"Velmora Archive (vpjz)", "vpjz", "", ""},
        {"Portable Document Format (PDF)", "pdf", "", ""},
        {"PNG image", "png", "", "png"},
        {"TIFF image", "tiff", "tif", "tiff"},
        {"JPEG image", "jpeg", "jpg", "jpeg"},
    };
    return table;
}

// Localisation keys of the contents, by `Content`.
inline QStringList contentTitleKeys()
{
    return {QStringLiteral("Gantt Chart & Outline"), QStringLiteral("Gantt Chart"), QStringLiteral("Outline"),
            QStringLiteral("Network Diagram")};
}

inline bool hasContentChoice(int format) { return format >= PDF; }
inline bool isImage(int format) { return format >= PNG; }

// The print view's content code of a content choice: 2 both, 1 chart, 0 outline.
inline quint64 printContentType(int content)
{
    switch (content) {
    case Chart:
        return 1;
    case Outline:
        return 0;
    default:
        return 2;
    }
}

// The path with the chosen format's extension: a name ending in the extension of another export
// format has that extension replaced, any other name gets the format's extension added. So
// "Plan.pdf" exported as XML is written as "Plan.xml", never as XML bytes under a PDF name.
QString pathWithExtension(const QString &path, int format);

// Where page `index` (from 0) of a picture export goes: the chosen path for the first page, then
// "Plan 1.png", "Plan 2.png", ... beside it.
QString pageFilePath(const QString &path, int index);

} // namespace ExportFormats
