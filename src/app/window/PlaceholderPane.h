#pragma once

#include <QString>
#include <QWidget>

// An empty pane that holds the place of a view until it is installed (the outline, the chart). It
// draws nothing but its background, so a window stays usable.
class PlaceholderPane : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPane(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
