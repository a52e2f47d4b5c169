#pragma once

#include "print/PrintFixture.h"
#include "../ShellFixture.h"

namespace exporttest {

// A plan of `count` tasks saved as `package` and opened in its window.
inline MainWindowController *openSavedPlan(AppDelegate &delegate, const QString &package, int count)
{
    auto plan = printtest::makePlan(count);
    EXPECT_TRUE(plan->saveToURL(package));
    VLDocument *document = delegate.openDocument(package);
    return delegate.windowControllerForDocument(document);
}

} // namespace exporttest
