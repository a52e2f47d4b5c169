#include <QCoreApplication>
#include <QTextStream>

#include "platform/DateLib.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    DateLib::setupCurrent();
    QTextStream(stdout) << "Velmora " << VELMORA_VERSION << ": platform ready ("
                        << DateLib::timeZone().id() << ", " << DateLib::locale().name()
                        << "); the document window is not built yet.\n";
    return 0;
}
