#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class VLTabBarController;
class ProjectInspectorController;
class ResourceInspectorController;
class TaskInspectorController;
class ViewInspectorController;
class VLDocument;

// Base of the strip, the tabs and the content area: fills itself with its background colour, or with
// the palette's inspector background when none is set.
class VLTabBarFlippedView : public QWidget
{
    Q_OBJECT
public:
    explicit VLTabBarFlippedView(QWidget *parent = nullptr);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor;
};

// The strip of tabs, drawn as one shape with a notch under the current tab.
class VLTabBarNavigationView : public VLTabBarFlippedView
{
    Q_OBJECT
public:
    explicit VLTabBarNavigationView(VLTabBarController *tabController, QWidget *parent = nullptr);
    double navigationTabBarHeight() const { return m_navigationTabBarHeight; }
    VLTabBarController *tabController() const { return m_tabController; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_navigationTabBarHeight = 50.0;
    VLTabBarController *m_tabController = nullptr;
};

// One tab: an icon above a title; a click makes it current.
class VLTabBarItem : public VLTabBarFlippedView
{
    Q_OBJECT
public:
    VLTabBarItem(const QString &title, const QRect &frame, VLTabBarController *tabController, QWidget *parent);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QString title() const { return m_title; }
    qint64 number() const { return m_number; }
    void setNumber(qint64 number) { m_number = number; }
    QWidget *viewController() const { return m_viewController; }
    void setViewController(QWidget *controller) { m_viewController = controller; }
    QLabel *tabLabel() const { return m_tabLabel; }
    QLabel *itemImageView() const { return m_itemImageView; }
    QPixmap itemImage() const { return m_itemImage; }
    QPixmap itemSelectImage() const { return m_itemSelectImage; }
    void setItemImage(const QPixmap &image);
    void setItemSelectImage(const QPixmap &image);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showLook();

    bool m_selected = false;
    QString m_title;
    qint64 m_number = 0;
    QWidget *m_viewController = nullptr;
    VLTabBarController *m_tabController = nullptr;
    QLabel *m_tabLabel = nullptr;
    QLabel *m_itemImageView = nullptr;
    QPixmap m_itemImage;
    QPixmap m_itemSelectImage;
};

// The inspector panel: a strip of five tabs (Project, View, Resource, Task, Note) over a content area
// that shows the current tab's inspector. The fifth tab lies past the right edge of the strip, which
// is four tabs wide, so it is never seen; only selectItem(4) reaches it.
class VLTabBarController : public QWidget
{
    Q_OBJECT
public:
    enum Tab { ProjectTab = 0, ViewTab = 1, ResourceTab = 2, TaskTab = 3, NoteTab = 4 };

    explicit VLTabBarController(QWidget *parent = nullptr);
    ~VLTabBarController() override;

    // Builds the strip, the content area and one tab per title, at the current width.
    void setWithArray(const QStringList &titles);
    void changeSelectedItem(VLTabBarItem *item);
    // Makes the tab current unless it already is.
    void selectItem(qint64 number);

    // The document of the window that shows the panel; null outside a document window.
    VLDocument *document() const;

    qint64 selectedTabNumber() const { return m_selectedTabNumber; }
    double tabWidth() const { return m_tabWidth; }
    VLTabBarNavigationView *tabNavigation() const { return m_tabNavigation; }
    const QList<VLTabBarItem *> &tabItems() const { return m_tabItems; }
    VLTabBarFlippedView *tabContentView() const { return m_tabContentView; }

    // The four inspectors.
    ViewInspectorController *viewInspectorController() const { return m_viewInspectorController; }
    ProjectInspectorController *projectInspectorController() const { return m_projectInspectorController; }
    ResourceInspectorController *resourceInspectorController() const { return m_resourceInspectorController; }
    TaskInspectorController *taskInspectorController() const { return m_taskInspectorController; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadView();
    void layoutBar();

    qint64 m_selectedTabNumber = 0;
    double m_tabWidth = 0.0;
    VLTabBarNavigationView *m_tabNavigation = nullptr;
    QList<VLTabBarItem *> m_tabItems;
    VLTabBarFlippedView *m_tabContentView = nullptr;
    ViewInspectorController *m_viewInspectorController = nullptr;
    ProjectInspectorController *m_projectInspectorController = nullptr;
    ResourceInspectorController *m_resourceInspectorController = nullptr;
    TaskInspectorController *m_taskInspectorController = nullptr;
};
