#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cerrno>

// Writing bytes to files with the system's reason kept. QFile keeps no reason after a short write (a
// disk that fills part-way through takes part of a write without a word), so such a failure would be
// told as an unknown error; every file the program writes goes through writeAll instead.
namespace DiskWrite {

// Writes every byte to the open descriptor: 0, or the errno of the write that failed.
int writeAll(int descriptor, const char *data, qint64 size);
inline int writeAll(int descriptor, const QByteArray &bytes)
{
    return writeAll(descriptor, bytes.constData(), bytes.size());
}

// The system's text for an errno value.
QString reason(int code);

// A write-only device over an open descriptor (not its owner) that gathers small writes into large
// ones, for writers that take a QIODevice (the PDF writer). The first failure stops every later write
// and is kept with its reason.
class Device : public QIODevice
{
public:
    explicit Device(int descriptor);
    ~Device() override;
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    bool seek(qint64 position) override;
    void close() override;
    // Writes what is gathered: false once any write failed.
    bool finish();
    int failure() const { return m_failure; }
    QString reason() const { return DiskWrite::reason(m_failure); }

protected:
    qint64 readData(char *data, qint64 size) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writePending();

    int m_descriptor;
    int m_failure = 0;
    QByteArray m_pending;
};

// For tests: the files below `folder` may take `room` bytes between them, as a disk that fills, and a
// write past that fails with `code`; no other file is touched. An empty folder ends it.
void setFaultForTesting(const QString &folder, qint64 room = 0, int code = ENOSPC);

} // namespace DiskWrite
