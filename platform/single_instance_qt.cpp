#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/single_instance.h"
#include "platform/user_runtime_dir.h"

namespace platform {

namespace {

const QByteArray kWakeRequest = "wake\n";
constexpr int kConnectTries = 20;  // the first copy may still be setting up its socket
constexpr int kTryMilliseconds = 100;

}  // namespace

struct SingleInstance::State {
    std::string name;
    std::string folder;
    std::function<void()> on_wake;
    std::string error;
    int lock_fd = -1;
    std::unique_ptr<QLocalServer> server;

    ~State() {
        if (server) server->close();
        if (lock_fd >= 0) ::close(lock_fd);  // releases the lock
    }

    std::string Path(const char* suffix) const { return folder + "/" + name + suffix; }

    // True when this process now holds the lock; false with error empty when another does.
    bool TakeLock() {
        const std::string path = Path(".lock");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "Cannot open the lock file \"" + path + "\": " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                error = "Cannot lock \"" + path + "\": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        lock_fd = fd;
        // The holder's process id, for people looking at the folder; nothing reads it.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
        }
        return true;
    }

    bool Listen() {
        const QString path = QString::fromStdString(Path(".socket"));
        server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket left behind by a copy that was killed; ours now, since we hold the lock.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            error = "Cannot listen on \"" + path.toStdString() +
                    "\": " + server->errorString().toStdString();
            server.reset();
            return false;
        }
        QObject::connect(server.get(), &QLocalServer::newConnection, [this] { Accept(); });
        return true;
    }

    bool ListenOrRelease() {
        if (Listen()) return true;
        ::close(lock_fd);
        lock_fd = -1;
        return false;
    }

    void Accept() {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QLocalSocket::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    // Nothing but one short line is expected; drop a peer that floods.
                    if (socket->bytesAvailable() > 64) socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine();
                socket->disconnectFromServer();
                if (line == kWakeRequest && on_wake) on_wake();
            });
        }
    }

    bool SendWake() {
        const QString path = QString::fromStdString(Path(".socket"));
        for (int i = 0; i < kConnectTries; ++i) {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (socket.waitForConnected(kTryMilliseconds)) {
                socket.write(kWakeRequest);
                const bool sent = socket.waitForBytesWritten(1000);
                socket.disconnectFromServer();
                if (sent) return true;
            } else {
                QThread::msleep(kTryMilliseconds);
            }
        }
        error = "The running copy does not answer on \"" + path.toStdString() + "\"";
        return false;
    }
};

SingleInstance::SingleInstance(std::string name, std::string folder)
    : state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->folder = std::move(folder);
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::SetWakeHandler(std::function<void()> handler) {
    state_->on_wake = std::move(handler);
}

const std::string& SingleInstance::Error() const {
    return state_->error;
}

SingleInstance::Role SingleInstance::Acquire() {
    State& s = *state_;
    s.error.clear();
    if (s.lock_fd >= 0) return Role::First;
    if (s.folder.empty()) {
        s.folder = UserRuntimeDir(s.error);
        if (s.folder.empty()) return Role::Failed;
    }
    if (s.TakeLock()) return s.ListenOrRelease() ? Role::First : Role::Failed;
    if (!s.error.empty()) return Role::Failed;
    if (s.SendWake()) return Role::Second;
    // The holder did not answer: it may just have ended, leaving the lock free.
    const std::string no_answer = s.error;
    s.error.clear();
    if (s.TakeLock()) return s.ListenOrRelease() ? Role::First : Role::Failed;
    // It still runs (hung, or busy for seconds); two copies must not run, so this one ends.
    s.error = no_answer;
    return Role::Second;
}

}  // namespace platform
