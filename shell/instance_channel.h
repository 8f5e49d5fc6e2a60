// The single-instance channel: a second launch hands its files to the running program and exits.
//
// The running program is the one that holds an flock on "<socket>.lock"; only it listens, so two
// launches at the same instant cannot both become the running program.
//
// Message on the local socket, all numbers big-endian: "KRVN", a uint32 count, then per file a
// uint32 length and the path's bytes (absolute, in the file system's encoding). The running
// program answers one byte 0x06 once it has taken the files, and refuses peers of other users.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Role { HandedOver, Listening, Alone };

    explicit InstanceChannel(QString socketPath = DefaultSocketPath(), QObject* parent = nullptr);
    ~InstanceChannel() override;

    // $XDG_RUNTIME_DIR/korvane.socket; without that variable, a folder of the user's own
    // (mode 0700) in the temporary folder. Empty when no safe place exists.
    static QString DefaultSocketPath();

    // At start-up: becomes the running program (Listening), or hands paths to the running one
    // (HandedOver: this launch should end), waiting while that one is still starting; Alone when
    // the socket cannot be set up or the running program does not answer in time.
    Role Start(const QStringList& paths);
    // Sends paths (made absolute here) to a running program and waits for its receipt.
    bool HandOver(const QStringList& paths, int timeoutMs = 3000);
    // Claims the lock and listens as the running program, replacing a socket file left behind.
    // False when another program holds the claim or the socket cannot be created.
    bool Listen();
    bool IsListening() const;
    const QString& SocketPath() const { return socketPath_; }

    // How long Start waits for a running program that is still starting.
    static constexpr int kClaimWaitMs = 10000;

    // Test seam: the user id that peers must have; empty means geteuid().
    static std::function<uid_t()> OwnUid;

signals:
    // The files of another launch, in the order it named them.
    void FilesArrived(const QStringList& paths);

private:
    enum class Claim { Held, Taken, Impossible };
    // Takes the lock when no other program holds it.
    Claim ClaimLock();
    void Accept();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
    // The lock's descriptor while this program holds the claim; -1 otherwise.
    int lockFd_ = -1;
};
