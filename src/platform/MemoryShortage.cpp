#include "platform/MemoryShortage.h"

#include "platform/Localized.h"

#include <QFileInfo>

#include <new>

namespace MemoryShortage {

namespace {

std::function<void(Stage)> &testProbe()
{
    static std::function<void(Stage)> probe;
    return probe;
}

} // namespace

bool run(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

QString openRefusal(const QString &path)
{
    return TQLocalized::string(QStringLiteral("There is not enough memory to open “%1”. Close other documents or "
                                              "programs and try again."))
        .arg(QFileInfo(path).fileName());
}

QString writeRefusal(const QString &path)
{
    return TQLocalized::string(QStringLiteral("There is not enough memory to write “%1”. Close other documents or "
                                              "programs and try again."))
        .arg(QFileInfo(path).fileName());
}

void probe(Stage stage)
{
    if (const std::function<void(Stage)> &given = testProbe())
        given(stage);
}

void setProbeForTesting(std::function<void(Stage)> probe)
{
    testProbe() = std::move(probe);
}

} // namespace MemoryShortage
