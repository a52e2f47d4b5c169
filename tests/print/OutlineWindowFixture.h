#pragma once

#include "app/ShellFixture.h"
#include "document/VLDocument.h"
#include "table/OutlineViewHideableOutline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace printtest {

// Saves `plan` as `package` and opens it in a window of `delegate`, the outline showing the columns
// in `shown` and not those in `hidden`, the window in `viewMode` after. Null where no window opened.
inline MainWindowController *openWithOutlineColumns(AppDelegate &delegate, std::unique_ptr<VLDocument> plan,
                                                    const QString &package, std::initializer_list<const char *> shown,
                                                    std::initializer_list<const char *> hidden = {},
                                                    qint64 viewMode = 0)
{
    EXPECT_TRUE(plan->saveToURL(package));
    MainWindowController *window = delegate.windowControllerForDocument(delegate.openDocument(package));
    if (!window)
        return nullptr;
    window->setViewMode(0);
    auto *outline = window->window()->findChild<OutlineViewHideableOutline *>();
    EXPECT_NE(outline, nullptr);
    if (outline) {
        for (const char *column : shown)
            outline->setColumnShown(QString::fromLatin1(column), true);
        for (const char *column : hidden)
            outline->setColumnShown(QString::fromLatin1(column), false);
    }
    window->setViewMode(viewMode);
    return window;
}

} // namespace printtest
