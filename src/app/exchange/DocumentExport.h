#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
class VLDocument;

// Writes the chart and outline of a document (from an off-screen copy, so the window is left alone)
// as one PDF file or as one picture per page. Every file goes through a safe write: written beside,
// then put in place, so a failure leaves what was there before.
namespace DocumentExport {

// Asked with the page files beyond the first that already exist; false keeps them and exports nothing.
using ConfirmReplace = std::function<bool(const QStringList &existingFiles)>;

// Pictures are drawn at this many pixels to the point (144 dots per inch).
constexpr double kImageZoom = 2.0;

// `format` is one of ExportFormats' PDF, PNG, TIFF or JPEG; `printContentType` 0 outline, 1 chart,
// 2 both. False with the reason on failure, and when the person declined to replace files or cancelled
// (then with an empty reason). `written`, when given, receives the files written. With a window, an
// export of many pages is first confirmed there (with the chance to print smaller), and the layout and
// the pages run with progress that can be cancelled; a cancelled export leaves no file of its own.
bool exportChartAndOutline(VLDocument *document, quint64 printContentType, int format, const QString &path,
                           const ConfirmReplace &confirmReplace, QString *error, QStringList *written = nullptr,
                           QWidget *window = nullptr);

// Starts the export of the document as Microsoft Project XML or as an archive (ExportFormats'
// formats): the plan as it is now is taken here, and the file written on a worker while the window
// goes on, with progress over `window` after a moment (see BackgroundExport, which `owner` keeps).
// `finished` hears how it ended. False, with the reason, when it cannot start. `notice`, filled as it
// starts, says what other programs will not read of the plan as it holds it, to be told once written.
bool startFileExport(QObject *owner, QWidget *window, VLDocument *document, int format, const QString &path,
                     const std::function<void(bool written, const QString &error)> &finished, QString *error,
                     QString *notice = nullptr);

} // namespace DocumentExport
