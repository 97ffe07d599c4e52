#ifndef PTYPAIR_H
#define PTYPAIR_H

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the application opens slavePath() as a serial port,
// the test reads and writes the master side as the radar would.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return masterFd >= 0; }
    QString slavePath() const { return slaveName; }

    bool write(const QByteArray &bytes);
    // Closes both ends, as an unplugged adapter would vanish.
    void hangUp();
    // Reads what is available within timeoutMs (returns early once bytes came).
    QByteArray read(int timeoutMs = 1000);
    // Reads until at least count bytes arrived or timeoutMs passed.
    QByteArray readAtLeast(int count, int timeoutMs = 2000);
    // The baud rate the other side configured (a pty keeps no parity).
    int baudRate() const;

private:
    int masterFd = -1;
    int slaveFd = -1; // kept open so the pty survives the application's close/reopen
    QString slaveName;
};

#endif // PTYPAIR_H
