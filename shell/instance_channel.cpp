// The single-instance channel over QLocalServer and QLocalSocket.
#include "shell/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// When set, it replaces geteuid as the uid a peer must have; unset, peers are checked against the
// process's effective uid.
std::function<uid_t()> InstanceChannel::OwnUid;

namespace {

// Every message starts with these four bytes; Decode rejects any other start.
constexpr char kMagic[4] = {'K', 'R', 'V', 'N'};
// Sent back only after a complete message is parsed; HandOver counts as successful only on seeing
// this byte.
constexpr char kReceipt = 0x06;
// Limits checked before peer data is trusted: file count, bytes per path, time to finish a message
// and buffered bytes.
constexpr quint32 kMaxFiles = 100000;
constexpr quint32 kMaxPathBytes = 4096;
constexpr int kReceiveTimeoutMs = 5000;
constexpr qsizetype kMaxMessageBytes = 16 * 1024 * 1024;

uid_t ExpectedUid() { return InstanceChannel::OwnUid ? InstanceChannel::OwnUid() : ::geteuid(); }

bool PeerIsOwnUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the credentials of the process at the other end of the Unix socket; a
    // failed query counts as a stranger.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ExpectedUid();
}

// Layout: magic, big-endian 32-bit count, then for each path a big-endian 32-bit length and its
// bytes. Paths "/a" and "/bc" give 4 + 4 + (4 + 2) + (4 + 3) = 21 bytes.
QByteArray Encode(const QStringList& paths) {
    QByteArray message(kMagic, sizeof kMagic);
    const auto appendNumber = [&message](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        message.append(bytes, 4);
    };
    appendNumber(static_cast<quint32>(paths.size()));
    for (const QString& path : paths) {
        // Made absolute because the receiving process may have another working directory; the
        // bytes use the local file-name encoding.
        const QByteArray bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        appendNumber(static_cast<quint32>(bytes.size()));
        message.append(bytes);
    }
    return message;
}

enum class Parse { Incomplete, Invalid, Complete };

// Parses a whole message from buffer; never trusts a count or length beyond the limits.
Parse Decode(const QByteArray& buffer, QStringList& paths) {
    paths.clear();
    // With fewer than 8 bytes, a prefix of the magic may still grow into a message: "KR" is
    // Incomplete, "KX" Invalid.
    if (buffer.size() < 8) return buffer.startsWith(QByteArray(kMagic, 4).left(buffer.size())) ? Parse::Incomplete : Parse::Invalid;
    if (!buffer.startsWith(QByteArray(kMagic, 4))) return Parse::Invalid;
    const quint32 count = qFromBigEndian<quint32>(buffer.constData() + 4);
    // A count above kMaxFiles is rejected without looking at the rest.
    if (count > kMaxFiles) return Parse::Invalid;
    qsizetype position = 8;
    for (quint32 i = 0; i < count; ++i) {
        // A missing length or missing path bytes mean more data may still come; Accept keeps
        // reading up to kMaxMessageBytes.
        if (buffer.size() - position < 4) return Parse::Incomplete;
        const quint32 length = qFromBigEndian<quint32>(buffer.constData() + position);
        if (length == 0 || length > kMaxPathBytes) return Parse::Invalid;
        position += 4;
        if (buffer.size() - position < static_cast<qsizetype>(length)) return Parse::Incomplete;
        paths.append(QFile::decodeName(buffer.mid(position, length)));
        position += length;
    }
    // Trailing bytes after the last declared path make the message Invalid. A count of 0 with only
    // the 8-byte header is Complete with no paths.
    return position == buffer.size() ? Parse::Complete : Parse::Invalid;
}

// A folder of the user's own, or false.
bool PrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    // mkdir's result is ignored as the folder may exist. lstat does not follow a symlink, so the
    // checks apply to the entry itself: a directory, owned by the effective user, without group or
    // other permission bits.
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

}  // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() {
    // Closing lockFd_ releases the flock, so the next launch can claim it.
    delete server_;
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString InstanceChannel::DefaultSocketPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR counts only when it is an absolute path; otherwise the socket goes in a
    // per-uid temp folder, e.g. korvane-1000 for uid 1000, and an unacceptable folder gives an
    // empty path, which makes Start return Alone.
    if (!runtime.isEmpty() && runtime.startsWith('/')) return QFile::decodeName(runtime) + "/korvane.socket";
    const QString folder = QDir::tempPath() + "/korvane-" + QString::number(::geteuid());
    return PrivateFolder(folder) ? folder + "/korvane.socket" : QString();
}

InstanceChannel::Role InstanceChannel::Start(const QStringList& paths) {
    // Loops until kClaimWaitMs passes. Holding the lock makes this process the listener; a lock
    // that cannot be used leaves one hand-over attempt; a lock held elsewhere means retrying every
    // 50 ms.
    if (socketPath_.isEmpty()) return Role::Alone;
    QDeadlineTimer deadline(kClaimWaitMs);
    for (;;) {
        switch (ClaimLock()) {
            // If listening fails, Listen has already released the lock and this process runs
            // alone.
            case Claim::Held: return Listen() ? Role::Listening : Role::Alone;
            case Claim::Impossible: return HandOver(paths) ? Role::HandedOver : Role::Alone;
            case Claim::Taken: break;
        }
        // The holder may not listen yet: it claims first, then listens.
        if (HandOver(paths)) return Role::HandedOver;
        if (deadline.hasExpired()) return Role::Alone;
        QThread::msleep(50);
    }
}

InstanceChannel::Claim InstanceChannel::ClaimLock() {
    // Already holding the lock counts as Held, so Listen can call this again after Start.
    if (lockFd_ >= 0) return Claim::Held;
    const QByteArray path = QFile::encodeName(socketPath_ + ".lock");
    // O_NOFOLLOW refuses a symlink at the lock path, and 0600 keeps a newly created lock file
    // private.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::Impossible;
    // The kernel releases the lock when the program ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close can change it; EWOULDBLOCK means another process holds the
        // lock, and any other error makes claiming impossible.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? Claim::Taken : Claim::Impossible;
    }
    // The descriptor stays open while this process listens, because closing it would drop the
    // lock.
    lockFd_ = fd;
    return Claim::Held;
}

bool InstanceChannel::HandOver(const QStringList& paths, int timeoutMs) {
    if (socketPath_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(Encode(paths));
    // write only queues the data; each wait may take up to timeoutMs until every byte has gone.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    }
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    char answer = 0;
    // Success needs the receipt byte, so a listener that rejected or could not parse the message
    // gives false.
    const bool received = socket.read(&answer, 1) == 1 && answer == kReceipt;
    socket.disconnectFromServer();
    return received;
}

bool InstanceChannel::Listen() {
    // A second call while already listening returns true without touching the lock or the socket.
    if (server_ != nullptr && server_->isListening()) return true;
    if (socketPath_.isEmpty() || ClaimLock() != Claim::Held) return false;
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        // UserAccessOption limits the socket file to its owner, alongside the peer uid check in
        // Accept.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
    }
    // With the claim held, a socket file at the path is a leftover of a program that ended.
    QLocalServer::removeServer(socketPath_);
    if (server_->listen(socketPath_)) return true;
    // Unheld, the claim lets the next launch find out for itself rather than wait for us.
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
}

bool InstanceChannel::IsListening() const { return server_ != nullptr && server_->isListening(); }

void InstanceChannel::Accept() {
    // Takes every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Connections from other users are dropped before any byte is read.
        if (!PeerIsOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* buffer = new QByteArray;
        // Each connection gets its own buffer, deleted when its socket object is destroyed.
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            QStringList paths;
            const Parse result = Decode(*buffer, paths);
            // Waits for more data only while the message is incomplete and at most
            // kMaxMessageBytes; an invalid or oversized message gets the disconnect without a
            // receipt.
            if (result == Parse::Incomplete && buffer->size() <= kMaxMessageBytes) return;
            if (result == Parse::Complete) {
                emit FilesArrived(paths);
                // Only a complete message is answered, and the receipt follows the FilesArrived
                // emit.
                socket->write(&kReceipt, 1);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
        // The deferred deletion also frees the buffer through the destroyed connection.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}
