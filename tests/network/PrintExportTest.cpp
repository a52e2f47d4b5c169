#include "NetworkFixture.h"

#include "network/NetworkDiagramPrinting.h"
#include "platform/DiskWrite.h"
#include "print/PageOutput.h"
#include "print/PrintDocumentCopy.h"
#include "testsupport/ProgressCancel.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>

namespace networktest {
namespace {

// Ink (anything not white) in a band of rows of a page image.
int inkIn(const QImage &image, int top, int bottom)
{
    int inked = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = 0; x < image.width(); x += 2)
            inked += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    return inked;
}

class NetworkPrintTest : public DiagramTest
{
protected:
    // The copy printing and export draw, and a view of it on paper of the given printable width.
    void paper(double printableWidth)
    {
        copy = copyDocumentForPrinting(*document);
        PrintInfo info;
        info.portraitPaperSize = QSizeF(printableWidth + 72.0, 842.0);
        info.leftMargin = info.rightMargin = 36.0;
        info.topMargin = info.bottomMargin = 54.0;
        view = std::make_unique<NDPrintView>(copy.get(), document.get(), info);
        // The view takes the copy's own margins and scale: keep those of the test.
        view->printInfo() = info;
    }
    void TearDown() override
    {
        view.reset();
        copy.reset();
        DiagramTest::TearDown();
    }
    std::unique_ptr<VLDocument> copy;
    std::unique_ptr<NDPrintView> view;
    QTemporaryDir folder;
};

TEST_F(NetworkPrintTest, ADiagramTwoPagesWidePrintsTwoPagesWithHeaderAndFooter)
{
    build("A,B,C");
    link("A", "B");
    link("B", "C");
    paper(100.0);
    const QRectF printed = view->printedRect();
    ASSERT_FALSE(printed.isEmpty());
    paper(printed.width() / 2.0 + 1.0);
    ASSERT_EQ(view->knowsPageRange(), 2);
    EXPECT_EQ(view->columns(), 2);
    EXPECT_EQ(view->rows(), 1);
    // The second page starts where the first ends and is clipped to the diagram.
    const QRectF first = view->rectForPage(1);
    const QRectF second = view->rectForPage(2);
    EXPECT_EQ(second.left(), first.right());
    EXPECT_EQ(second.right(), printed.right());
    EXPECT_TRUE(view->rectForPage(3).isEmpty());
    // At scale 2 every page covers half as much: twice the columns.
    view->printInfo().scalingFactor = 2.0;
    EXPECT_EQ(view->knowsPageRange(), 4);
    view->printInfo().scalingFactor = 1.0;
    view->knowsPageRange();

    for (qint64 page = 1; page <= 2; ++page) {
        const QImage image = NetworkDiagramPrinting::renderPage(*view, page);
        // Header (project title) in the top margin, footer (page number) in the bottom one, the
        // diagram between.
        EXPECT_GT(inkIn(image, 0, 54), 0) << page;
        EXPECT_GT(inkIn(image, image.height() - 54, image.height()), 0) << page;
        EXPECT_GT(inkIn(image, 54, image.height() - 54), 20) << page;
    }
    EXPECT_EQ(view->pageContext(2).pageCount, 2);

    const QString path = folder.filePath(QStringLiteral("pages.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageLayout(view->printInfo().pageLayout());
        ASSERT_TRUE(NetworkDiagramPrinting::printPages(*view, writer));
    }
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), 2);
}

// Nodes cut by a page's edge stop at the printable area: nothing of them reaches the side margins,
// whatever the scale.
TEST_F(NetworkPrintTest, NodesCutByThePageEdgeLeaveTheMarginsBlank)
{
    build("A,B,m,C");
    link("A", "B");
    link("B", "m");
    link("m", "C");
    rebuild();
    paper(100.0);
    const double width = view->printedRect().width();
    ASSERT_GT(width, 0.0);
    for (double scale : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // About a page and a half of the diagram across, so that page edges cut nodes.
        paper(width * scale / 2.3);
        view->printInfo().scalingFactor = scale;
        const qint64 pages = view->knowsPageRange();
        ASSERT_GE(pages, 2);
        int inkOnPaper = 0;
        for (qint64 page = 1; page <= pages; ++page) {
            const QImage image = NetworkDiagramPrinting::renderPage(*view, page);
            int outside = 0;
            for (int y = 54; y < image.height() - 54; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool inked = image.pixelColor(x, y) != QColor(Qt::white);
                    if (x < 36 || x >= image.width() - 36)
                        outside += inked ? 1 : 0;
                    else
                        inkOnPaper += inked ? 1 : 0;
                }
            }
            EXPECT_EQ(outside, 0) << "page " << page;
        }
        EXPECT_GT(inkOnPaper, 100);
    }
}

TEST_F(NetworkPrintTest, AnEmptyDiagramPrintsOneBlankPageAndExportsOneEmptyCell)
{
    build("");
    paper(500.0);
    EXPECT_TRUE(view->printedRect().isEmpty());
    EXPECT_EQ(view->knowsPageRange(), 1);
    EXPECT_TRUE(view->rectForPage(1).isEmpty());
    const QImage image = NetworkDiagramPrinting::renderPage(*view, 1);
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(inkIn(image, 54, image.height() - 54), 0);
    const QString path = folder.filePath(QStringLiteral("Empty.png"));
    ASSERT_TRUE(exportNetworkDiagram(document.get(), path, "png"));
    EXPECT_GT(QImage(path).width(), 0);
}

TEST_F(NetworkPrintTest, ExportsOnePageAsPdfOrImageAndReportsFailures)
{
    build("A,B,G{x,y}");
    link("A", "B");
    rebuild();
    paper(500.0);
    const QSize size = view->exportRect().size().toSize();
    struct Case
    {
        const char *file;
        QByteArray format;
    } cases[] = {{"Diagram.pdf", "pdf"}, {"Diagram.png", "png"}, {"Diagram.jpg", "jpg"}, {"Diagram.tiff", "tiff"}};
    for (const Case &c : cases) {
        if (c.format == "tiff" && !QImageReader::supportedImageFormats().contains("tiff"))
            continue;
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QString error;
        ASSERT_TRUE(exportNetworkDiagram(document.get(), path, c.format, &error)) << c.file << error.toStdString();
        if (c.format == "pdf") {
            QFile pdf(path);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            const QByteArray bytes = pdf.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            EXPECT_EQ(bytes.count("/Type /Page\n"), 1);
        } else {
            const QImage image(path);
            EXPECT_EQ(image.size(), size) << c.file;
            EXPECT_GT(inkIn(image, 0, image.height()), 50) << c.file;
        }
    }
    // One file per export, at the chosen address.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), QImageReader::supportedImageFormats().contains("tiff") ? 4 : 3);

    // Failures answer false with a reason and leave no file behind.
    const QString missing = folder.filePath(QStringLiteral("no/such/folder/Diagram.png"));
    QString error;
    EXPECT_FALSE(exportNetworkDiagram(document.get(), missing, "png", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    error.clear();
    const QString odd = folder.filePath(QStringLiteral("Diagram.xyz"));
    EXPECT_FALSE(exportNetworkDiagram(document.get(), odd, "xyz", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(odd));
    // The document on screen keeps its selection and its diagram.
    EXPECT_EQ(diagram()->document(), document.get());
}

// A disk that fills while the diagram is exported, in any format: the failure gives the system's
// reason, never an unknown error, and the file there before stays whole with nothing beside it.
TEST_F(NetworkPrintTest, AFullDiskIsToldWithTheSystemsReasonAndKeepsTheEarlierFile)
{
    build("A,B,G{x,y}");
    link("A", "B");
    rebuild();
    paper(500.0);
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    const struct
    {
        const char *file;
        QByteArray format;
    } cases[] = {{"Diagram.pdf", "pdf"}, {"Diagram.png", "png"}, {"Diagram.jpg", "jpg"}, {"Diagram.tiff", "tiff"}};
    QStringList earlier;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        if (c.format == "tiff" && !QImageReader::supportedImageFormats().contains("tiff"))
            continue;
        const QString path = disk + QLatin1Char('/') + QString::fromLatin1(c.file);
        earlier.append(QString::fromLatin1(c.file));
        earlier.sort();
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Room for a few bytes: the write fails part-way, not at its first byte.
        DiskWrite::setFaultForTesting(disk, 64);
        QString error;
        EXPECT_FALSE(exportNetworkDiagram(document.get(), path, c.format, &error));
        DiskWrite::setFaultForTesting(QString());
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden, QDir::Name), earlier) << "nothing left beside it";
    }
}

// The export draws the diagram in bands down the page: the picture is the one drawn whole. A long
// export shows its progress over the window; Cancel at any point leaves no file, a file there before
// stays as it was, and nothing is told.
TEST_F(NetworkPrintTest, AnExportDrawnInBandsIsTheWholeDiagramAndCancelLeavesNoFile)
{
    build("A,B,C,D,E,F,G{x,y,z}");
    link("A", "B");
    link("B", "C");
    link("A", "x");
    link("y", "F");
    rebuild();
    paper(500.0);
    const QRectF source = view->exportRect();
    QImage whole(source.size().toSize(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        view->drawDiagram(&painter, QRectF(QPointF(), source.size()), source);
    }
    const QString path = folder.filePath(QStringLiteral("Diagram.png"));
    ASSERT_TRUE(exportNetworkDiagram(document.get(), path, "png"));
    const QImage exported = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(exported.size(), whole.size());
    qint64 differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            differing += exported.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);

    QWidget window;
    window.show();
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    for (const char *format : {"pdf", "png"}) {
        for (const testsupport::CancelPoint at :
             {testsupport::CancelPoint::First, testsupport::CancelPoint::Middle, testsupport::CancelPoint::Last}) {
            for (const bool before : {false, true}) {
                SCOPED_TRACE(std::string(format) + ", " + testsupport::cancelPointName(at) + (before ? ", over a file" : ""));
                const QString target = folder.filePath(QStringLiteral("Cancelled.") + QLatin1String(format));
                QFile::remove(target);
                if (before) {
                    QFile old(target);
                    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                    old.write("before");
                }
                testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), at);
                QString error = QStringLiteral("unchanged");
                EXPECT_FALSE(exportNetworkDiagram(document.get(), target, format, &error, &window));
                EXPECT_TRUE(cancel.pressed);
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                QFile left(target);
                if (before) {
                    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
                    EXPECT_EQ(left.readAll(), QByteArray("before"));
                } else {
                    EXPECT_FALSE(left.exists());
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Nothing of the export beside it either.
                EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(target).fileName()).size(),
                          before ? 1 : 0);
            }
        }
    }
}

} // namespace
} // namespace networktest
