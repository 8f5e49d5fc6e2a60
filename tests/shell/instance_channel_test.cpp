// The single-instance channel: hand-over, stale sockets, other users and malformed messages.
#include "shell/instance_channel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <latch>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

// Creates one QCoreApplication for the whole process on first use; argc and argv are static
// because Qt keeps references to them for the application's lifetime.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "instance_channel_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The running program: a channel listening on its own thread, so that the test's blocking
// hand-over can be answered.
class RunningProgram {
public:
    explicit RunningProgram(const QString& path) {
        // The thread is started and the channel moved onto it, so the channel's socket work runs
        // there while the test thread blocks in a hand-over.
        thread_.start();
        channel_ = new InstanceChannel(path);
        channel_->moveToThread(&thread_);
        // A direct connection runs the handler on the channel's thread, so the lists it fills are
        // guarded by the mutex the test thread also takes.
        QObject::connect(channel_, &InstanceChannel::FilesArrived, channel_, [this](const QStringList& paths) {
            std::lock_guard lock(mutex_);
            received_.append(paths);
            ++messages_;
        }, Qt::DirectConnection);
        // Blocks until Listen has run on the channel's thread, so listening_ is set before the
        // constructor returns and can later be read without the lock.
        QMetaObject::invokeMethod(channel_, [this] { listening_ = channel_->Listen(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningProgram() {
        // The channel is deleted on its own thread, and only then is the thread stopped and
        // joined.
        QMetaObject::invokeMethod(channel_, [this] { delete channel_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool Listening() const { return listening_; }
    QStringList Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    int Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    QThread thread_;
    InstanceChannel* channel_ = nullptr;
    bool listening_ = false;
    std::mutex mutex_;
    QStringList received_;
    int messages_ = 0;
};

class InstanceChannelTest : public ::testing::Test {
protected:
    // Makes sure the application exists before any channel is created.
    void SetUp() override { App(); }
    // Resets the uid override after each test, so it never carries over into the next one.
    void TearDown() override { InstanceChannel::OwnUid = nullptr; }
    QString SocketPath() const { return QString::fromStdString((dir_ / "korvane.socket").string()); }

    test::TempDir dir_;
};

TEST_F(InstanceChannelTest, SecondLaunchHandsItsFilesOver) {
    RunningProgram running(SocketPath());
    ASSERT_TRUE(running.Listening());

    InstanceChannel second(SocketPath());
    // Includes a path with a space and a line break and another with non-ASCII characters; each
    // must arrive unchanged and in order.
    const QStringList files = {"/music/b.mp3", "/music/a b\nc.mp3", QString::fromUtf8("/m\xC3\xBCsic/\xC3\xA9.m4a")};
    EXPECT_EQ(second.Start(files), InstanceChannel::Role::HandedOver);
    EXPECT_EQ(running.Received(), files);
    EXPECT_FALSE(second.IsListening());
}

TEST_F(InstanceChannelTest, RelativePathsArriveAbsolute) {
    RunningProgram running(SocketPath());
    InstanceChannel second(SocketPath());
    // HandOver returns true once the running program has the files, and the relative name arrives
    // resolved against the current directory.
    ASSERT_TRUE(second.HandOver({"song.mp3"}));
    ASSERT_EQ(running.Received().size(), 1);
    EXPECT_EQ(running.Received()[0], QDir::currentPath() + "/song.mp3");
}

TEST_F(InstanceChannelTest, FirstLaunchListensAndReplacesAStaleSocket) {
    // A socket file left behind by a program that crashed: bound, never listened on.
    {
        InstanceChannel dead(SocketPath());
        ASSERT_TRUE(dead.Listen());
    }
    // Whatever the dead channel left behind, a regular file now stands at the socket path, and
    // Start must still come out listening.
    test::WriteFileBytes(dir_ / "korvane.socket", "left over");
    InstanceChannel first(SocketPath());
    EXPECT_EQ(first.Start({"/x.mp3"}), InstanceChannel::Role::Listening);
    EXPECT_TRUE(first.IsListening());
}

TEST_F(InstanceChannelTest, ListenRefusesWhileAnotherProgramAnswers) {
    RunningProgram running(SocketPath());
    InstanceChannel other(SocketPath());
    // The running program's answer makes Listen refuse, and the running program keeps listening.
    EXPECT_FALSE(other.Listen());
    EXPECT_TRUE(running.Listening());
}

TEST_F(InstanceChannelTest, NoSocketPlaceMeansAlone) {
    // An empty path, or a file where the socket's folder must be, leaves the program running
    // alone.
    InstanceChannel channel{QString()};
    EXPECT_EQ(channel.Start({"/x.mp3"}), InstanceChannel::Role::Alone);
    // A regular file standing where the socket's folder must be.
    test::WriteFileBytes(dir_ / "file", "");
    InstanceChannel blocked(QString::fromStdString((dir_ / "file" / "korvane.socket").string()));
    EXPECT_EQ(blocked.Start({}), InstanceChannel::Role::Alone);
}

TEST_F(InstanceChannelTest, PeersOfOtherUsersAreRefused) {
    RunningProgram running(SocketPath());
    // The running program takes itself for another user, so our launch is a stranger.
    InstanceChannel::OwnUid = [] { return ::geteuid() + 1; };
    InstanceChannel stranger(SocketPath());
    EXPECT_FALSE(stranger.HandOver({"/x.mp3"}, 1000));
    EXPECT_EQ(running.Messages(), 0);
}

TEST_F(InstanceChannelTest, MalformedMessagesAreDropped) {
    RunningProgram running(SocketPath());
    const QByteArray messages[] = {
        QByteArray("GET / HTTP/1.0\r\n\r\n"),
        QByteArray("KRVN\xFF\xFF\xFF\xFF", 8),                          // too many files
        QByteArray("KRVN\x00\x00\x00\x01\x7F\xFF\xFF\xFF", 12),         // a path longer than allowed
        QByteArray("KRVN\x00\x00\x00\x01\x00\x00\x00\x02/ab", 15),      // more bytes than announced
    };
    // Each message goes over a connection of its own; receiving nothing back means no receipt was
    // sent.
    for (const QByteArray& message : messages) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        // The program hangs up without a receipt.
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(3000);
        EXPECT_EQ(socket.readAll(), QByteArray()) << message.toHex().toStdString();
    }
    EXPECT_EQ(running.Messages(), 0);
    // And it still answers a proper launch.
    InstanceChannel second(SocketPath());
    EXPECT_TRUE(second.HandOver({"/ok.mp3"}));
    // The running program still receives a proper launch, and none of the malformed messages was
    // counted.
    EXPECT_EQ(running.Received(), QStringList{"/ok.mp3"});
}

// Launches started at the same instant, each on a thread of its own with an event loop (the one
// that becomes the running program answers the others from it).
TEST_F(InstanceChannelTest, LaunchesAtTheSameInstantLeaveExactlyOneRunning) {
    // Eight launches over five rounds; each round must end with one Listening, seven HandedOver
    // and seven files received.
    constexpr int kLaunches = 8;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        test::TempDir dir;
        const QString path = QString::fromStdString((dir / "korvane.socket").string());
        std::latch ready(kLaunches);
        std::mutex mutex;
        std::vector<InstanceChannel::Role> roles;
        QStringList received;
        std::vector<std::unique_ptr<QThread>> threads;
        std::vector<InstanceChannel*> channels;
        for (int i = 0; i < kLaunches; ++i) {
            threads.push_back(std::make_unique<QThread>());
            threads.back()->start();
            auto* channel = new InstanceChannel(path);
            channel->moveToThread(threads.back().get());
            channels.push_back(channel);
            QObject::connect(channel, &InstanceChannel::FilesArrived, channel, [&](const QStringList& paths) {
                std::lock_guard lock(mutex);
                received.append(paths);
            }, Qt::DirectConnection);
            // Queued to the channel's thread; the latch holds every launch until all eight have
            // arrived, so all of them call Start together.
            QMetaObject::invokeMethod(channel, [&, channel, i] {
                ready.arrive_and_wait();
                const InstanceChannel::Role role = channel->Start({"/launch" + QString::number(i) + ".mp3"});
                std::lock_guard lock(mutex);
                roles.push_back(role);
            });
        }
        const auto settled = [&] {
            std::lock_guard lock(mutex);
            return static_cast<int>(roles.size()) == kLaunches && received.size() == kLaunches - 1;
        };
        // Polls for up to 20000 ms in 10 ms steps; the checks run even if it times out, so a hang
        // shows up as wrong counts.
        for (int waited = 0; waited < 20000 && !settled(); waited += 10) QThread::msleep(10);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(std::count(roles.begin(), roles.end(), InstanceChannel::Role::Listening), 1);
            EXPECT_EQ(std::count(roles.begin(), roles.end(), InstanceChannel::Role::HandedOver), kLaunches - 1);
            EXPECT_EQ(received.size(), kLaunches - 1);
        }
        for (int i = 0; i < kLaunches; ++i) {
            // Each channel is deleted on its own thread before that thread is stopped and joined.
            QMetaObject::invokeMethod(channels[static_cast<std::size_t>(i)], [channel = channels[static_cast<std::size_t>(i)]] {
                delete channel;
            }, Qt::BlockingQueuedConnection);
            threads[static_cast<std::size_t>(i)]->quit();
            threads[static_cast<std::size_t>(i)]->wait();
        }
    }
}

TEST(InstanceChannelPath, RuntimeDirectoryOrAPrivateTemporaryFolder) {
    test::TempDir dir;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.Path().string()));
    // With XDG_RUNTIME_DIR set, the socket lies directly inside it.
    EXPECT_EQ(InstanceChannel::DefaultSocketPath(), QString::fromStdString((dir / "korvane.socket").string()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = InstanceChannel::DefaultSocketPath();
    // Without it, the path falls back to a per-user folder named with the effective uid.
    EXPECT_TRUE(fallback.endsWith("/korvane-" + QString::number(::geteuid()) + "/korvane.socket")) << fallback.toStdString();
    // The saved value is put back only when it was not empty.
    if (!saved.isEmpty()) qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
