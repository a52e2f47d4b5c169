#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class MainWindowController;
class VLDocument;

// One item of a window's touch strip: a command button, a two-segment control, the colour strip,
// the resource strip or the completion slider. A window's manager makes one of each; whichever bar
// lists an item shows that same instance, so its enabled state and value are shared by all bars.
// Items act on the document of their own window, never on whichever window is in front.
class TouchBarItem : public QObject
{
    Q_OBJECT
public:
    TouchBarItem(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarItem() override;

    QString identifier() const { return m_identifier; }
    // The localised name shown in the strip's customise dialog.
    QString customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(const QString &englishKey);

    // The widget the strip shows, made on first call. The strip may re-parent it; the item deletes it
    // when it goes, unless the widget went first.
    QWidget *view();
    bool hasView() const { return !m_view.isNull(); }

    MainWindowController *windowController() const;
    // The window's document, or null once the window has let it go.
    VLDocument *document() const;

protected:
    virtual QWidget *makeView() = 0;

private:
    QString m_identifier;
    QString m_customizationLabel;
    QPointer<MainWindowController> m_controller;
    QPointer<QWidget> m_view;
};
