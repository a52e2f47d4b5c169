#pragma once

#include <QList>
#include <QRectF>
#include <QUrl>
#include <QWidget>

class QTextDocument;

// A read-only label whose links show a pointing hand and open their address when clicked. A link that
// wraps over several lines has one record per line, and a click opens it once.
class HyperlinkTextField : public QWidget
{
    Q_OBJECT
public:
    struct HyperlinkInfo
    {
        int start = 0;
        int length = 0;
        QUrl url;
        QRectF rect;
    };

    explicit HyperlinkTextField(QWidget *parent = nullptr);
    ~HyperlinkTextField() override;

    // Rich text: links are <a href="..."> runs.
    void setHtml(const QString &html);
    QString plainText() const;

    // One record per line rectangle of every link, in text order; empty without links.
    QList<HyperlinkInfo> hyperlinkInfos() const;
    // The rectangles that show the pointing hand.
    QList<QRectF> cursorRects() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void linkOpened(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutText();
    void rebuildDocument();
    QPointF textOrigin() const;

    QTextDocument *m_document;
    QString m_html;
};
