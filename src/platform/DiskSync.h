#pragma once

class QString;

// Makes what was written to a file or a folder durable (fsync), so that a power cut after it takes its
// name cannot leave it empty; some file systems (network ones, quotas) tell of a failed write only now.
namespace DiskSync {

// False, with errno set, when the path could not be opened or the system refused.
bool sync(const QString &path);

} // namespace DiskSync
