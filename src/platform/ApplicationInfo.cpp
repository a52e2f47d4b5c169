/*
 * Hands out the version text that the build compiles in as VELMORA_APP_VERSION.
 */
#include "platform/ApplicationInfo.h"

QString ApplicationInfo::shortVersionString()
{
    return QStringLiteral(VELMORA_APP_VERSION);
}
