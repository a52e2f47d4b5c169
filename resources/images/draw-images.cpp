// The row images of the chart, drawn for Velmora. Not part of the build: rebuild the pictures with
//   g++ -std=c++20 -fPIC draw-images.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw-images
//   QT_QPA_PLATFORM=offscreen ./draw-images resources/images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <utility>

static QImage canvas(int size = 32)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argv[1];
    {   // stop: a red octagon with a white bar, on white (JPEG has no transparency)
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
            octagon << QPointF(16 + 14.5 * std::cos(a), 16 + 14.5 * std::sin(a));
        }
        p.setPen(QPen(QColor(140, 20, 20), 1.5));
        p.setBrush(QColor(210, 40, 40));
        p.drawPolygon(octagon);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(7, 13.5, 18, 5), 1.5, 1.5);
        p.end();
        image.save(out + "/stop.jpeg", "JPEG", 95);
    }
    {   // note: a pale yellow page with a folded corner and three lines
        QImage image = canvas();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath page;
        page.moveTo(6, 3); page.lineTo(20, 3); page.lineTo(27, 10); page.lineTo(27, 29); page.lineTo(6, 29);
        page.closeSubpath();
        p.setPen(QPen(QColor(150, 120, 30), 1.5));
        p.setBrush(QColor(255, 230, 120));
        p.drawPath(page);
        p.drawLine(QPointF(20, 3), QPointF(20, 10));
        p.drawLine(QPointF(20, 10), QPointF(27, 10));
        p.setPen(QPen(QColor(150, 120, 30), 1.5, Qt::SolidLine, Qt::RoundCap));
        for (int y : {14, 19, 24})
            p.drawLine(QPointF(10, y), QPointF(23, y));
        p.end();
        image.save(out + "/icon_diagram_note.png");
    }
    for (int direction : {-1, 1}) {   // previous / next: a round blue button with a chevron
        QImage image = canvas();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 120, 200, 220));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double tip = 16 + 5 * direction;
        const double back = 16 - 4 * direction;
        p.drawPolyline(QPolygonF({QPointF(back, 9), QPointF(tip, 16), QPointF(back, 23)}));
        p.end();
        image.save(out + (direction < 0 ? "/icon_diagram_previous.png" : "/icon_diagram_next.png"));
    }
    for (bool folded : {false, true}) {   // group marks: a dark triangle, down when open, right when folded
        QImage image = canvas(16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 70));
        const QPolygonF triangle = folded ? QPolygonF({QPointF(5, 3), QPointF(12, 8), QPointF(5, 13)})
                                          : QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 12)});
        p.drawPolygon(triangle);
        p.end();
        image.save(out + (folded ? "/Group_folded.png" : "/Group_unfolded.png"));
    }
    {   // progress: a slim green marker with a round head
        QImage image = canvas(16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 80));
        p.drawRoundedRect(QRectF(7, 4, 2.5, 11), 1, 1);
        p.drawEllipse(QRectF(4.5, 1, 7, 7));
        p.end();
        image.save(out + "/icon_diagram_progress.png");
    }
    {   // empty item: a grey rounded frame with a dashed border
        QImage image = canvas(64);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(235, 235, 235));
        p.setPen(QPen(QColor(150, 150, 150), 2.0, Qt::DashLine));
        p.drawRoundedRect(QRectF(6, 6, 52, 52), 8, 8);
        p.setPen(QPen(QColor(170, 170, 170), 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(32, 22), QPointF(32, 42));
        p.drawLine(QPointF(22, 32), QPointF(42, 32));
        p.end();
        image.save(out + "/image_item_empty.png");
    }
    for (int direction : {-1, 1}) {   // connect handles: a ring on a short stem that meets the bar's end
        QImage image = canvas(12);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue(42, 107, 201);
        // The left handle stands before the bar, so its stem points right; the right one mirrors it.
        const double ringX = direction < 0 ? 5.0 : 7.0;
        p.setPen(QPen(blue, 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(direction < 0 ? 9.0 : 0.0, 6.0), QPointF(direction < 0 ? 12.0 : 3.0, 6.0));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(ringX, 6.0), 3.75, 3.75);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(ringX, 6.0), 1.5, 1.5);
        p.end();
        image.save(out + (direction < 0 ? "/icon_diagram_connect_left.png" : "/icon_diagram_connect_right.png"));
    }
    {   // completion cursor: an upward arrow whose tip (7, 0) is the hot spot, a percent sign beneath
        QImage image(16, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPolygonF arrow({QPointF(7.5, 0.5), QPointF(12, 6), QPointF(9, 6), QPointF(9, 11), QPointF(6, 11),
                               QPointF(6, 6), QPointF(3, 6)});
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::black);
        p.drawPolygon(arrow);
        // The percent sign, black on a white outline so it shows on bars and on the white ground.
        QPainterPath percent;
        percent.addEllipse(QRectF(2.0, 13.0, 4.0, 4.0));
        percent.addEllipse(QRectF(9.5, 18.5, 4.0, 4.0));
        p.setBrush(Qt::NoBrush);
        for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 3.5}, std::pair{QColor(Qt::black), 1.4}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(percent);
            p.drawLine(QPointF(12.5, 13.5), QPointF(3.0, 22.5));
        }
        p.end();
        image.save(out + "/PercentCursor.png");
    }
    return 0;
}
