// The single-instance channel: a second launch hands its files to the running program and exits.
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

    // At start-up: hands paths to a running program (HandedOver: this launch should end), or
    // becomes the running program (Listening), or neither when the socket cannot be set up (Alone).
    Role Start(const QStringList& paths);
    // Sends paths (made absolute here) to a running program and waits for its receipt.
    bool HandOver(const QStringList& paths, int timeoutMs = 3000);
    // Listens as the running program; a socket file that nobody answers on is replaced.
    // False when another program answers or the socket cannot be created.
    bool Listen();
    bool IsListening() const;
    const QString& SocketPath() const { return socketPath_; }

    // Test seam: the user id that peers must have; empty means geteuid().
    static std::function<uid_t()> OwnUid;

signals:
    // The files of another launch, in the order it named them.
    void FilesArrived(const QStringList& paths);

private:
    void Accept();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};
