#pragma once

#include "model/TMTimePeriodCollection.h"

class ResourceProtocolGSME;

// Reloads the resource (load periods, total cost, announcement) with the load periods the caller
// already worked out from the present tasks, so they are not worked out a second time. Inside a
// ResourceReloadBatch the reload is deferred as usual and works the load out when it runs.
void reloadResourceWithLoad(ResourceProtocolGSME &resource, TMTimePeriodCollection periods);
