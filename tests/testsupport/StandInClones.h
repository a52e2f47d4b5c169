#pragma once

#include "platform/FileClone.h"

#include <QByteArray>

#include <cerrno>

#include <unistd.h>

namespace testsupport {

// Stands in for the file system's clones, whatever the test runs on: where `clones` is set, a clone is
// a copy of the bytes (what is written to either file later stays in that one, as with a clone), else
// the file system refuses one. Links are made for real.
class StandInClones : public FileClone::Calls
{
public:
    bool clones = false;
    int cloneCalls = 0;
    int linkCalls = 0;

    int clone(int source, int target, const QByteArray &, const QByteArray &) override
    {
        ++cloneCalls;
        if (!clones) {
            errno = EOPNOTSUPP;
            return -1;
        }
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(source, buffer, sizeof buffer, at);
            if (got <= 0)
                return int(got);
            if (::write(target, buffer, size_t(got)) != got)
                return -1;
            at += got;
        }
    }
    int link(const QByteArray &from, const QByteArray &to) override
    {
        ++linkCalls;
        return Calls::link(from, to);
    }
};

} // namespace testsupport
