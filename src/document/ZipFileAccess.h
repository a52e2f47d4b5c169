#pragma once

#include <minizip/ioapi.h>

// How minizip reaches an archive's file. Its own functions go through stdio, which seeks and reads
// through the system for every entry's header; an archive of many small entries then costs dozens of
// system calls per entry. These keep what was read and what is to be written in memory: a seek costs
// nothing, reads come from a few cached blocks, and writes go out in large pieces, a seek back to fill
// in an entry's header included while that header is still held. Writes go through DiskWrite, so that
// a disk that fills part-way is told with the system's reason, which minizip itself keeps none of.
namespace ZipFileAccess {

// The functions for zipOpen2_64 and unzOpen2_64. `failure` receives the errno of the first call that
// failed (an open, a read, a write or the close), and must outlive every file opened through them.
zlib_filefunc64_def functions(int *failure);

} // namespace ZipFileAccess
