#include "single_instance.h"

#include "platform/base/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace kestrune::host {

namespace {

const QByteArray showRequest = "show\n";
const QByteArray shownAnswer = "shown\n";

// The same folder, however it was written, gives the same socket; a short name, as a socket's
// path is limited to about a hundred bytes.
QString socketName(const QString& dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash((canonical.isEmpty() ? dataFolder : canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("kestrune-") + QString::fromLatin1(hash.toHex().left(16)) + QStringLiteral(".socket");
}

// Why nothing can be written in `folder`: a small file is made and written as the lock file is,
// and removed again. The system's own error is what tells a read-only folder from a full disk.
DatabaseProblem folderProblemOf(const QString& folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".kestrune-probe-XXXXXX")));
    int error = 0;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
    } else {
        const char bytes[64] = {};
        const ssize_t written = ::write(fd, bytes, sizeof bytes);
        if (written != static_cast<ssize_t>(sizeof bytes))
            error = written < 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(name.constData());
    }
    if (error == 0)
        return DatabaseProblem{DatabaseProblem::Kind::folderUnwritable, folder,
                               QStringLiteral("The lock file could not be made")};
    return DatabaseProblem::ofFolder(folder, error);
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketFolder)
    : folder_(dataFolder),
      lock_(QDir(dataFolder).filePath(QStringLiteral("kestrune.lock"))),
      socketPath_(QDir(socketFolder).filePath(socketName(dataFolder)))
{
    // Held for the whole session, however long: only a holder that is gone makes it stale.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds wait)
{
    if (lock_.tryLock(0)) {
        listen();
        return Claim::first;
    }
    // Only a lock file that is there already is another process's.
    if (lock_.error() != QLockFile::LockFailedError)
        return unwritable();
    if (askRunningToShow(std::chrono::seconds(2)))
        return Claim::handedOver;
    // The holder does not answer: it is closing (or still starting). Wait for it to let go.
    if (lock_.tryLock(static_cast<int>(wait.count()))) {
        listen();
        return Claim::first;
    }
    if (lock_.error() != QLockFile::LockFailedError)
        return unwritable();
    if (askRunningToShow(std::chrono::seconds(2)))
        return Claim::handedOver;
    return Claim::alreadyRunning;
}

SingleInstance::Claim SingleInstance::unwritable()
{
    folderProblem_ = folderProblemOf(folder_);
    log::console(
        QStringLiteral("[Host] Nothing can be written in the data folder %1: %2").arg(folder_, folderProblem_.detail));
    return Claim::unwritable;
}

void SingleInstance::showOnLaterStarts(QWindow* window)
{
    window_ = window;
}

void SingleInstance::stopAnswering()
{
    server_.close();
}

bool SingleInstance::askRunningToShow(std::chrono::milliseconds timeout) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    const int ms = static_cast<int>(timeout.count());
    if (!socket.waitForConnected(ms))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(ms))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < shownAnswer.size() && socket.waitForReadyRead(ms))
        answer += socket.read(shownAnswer.size() - answer.size());
    return answer == shownAnswer;
}

void SingleInstance::listen()
{
    // The lock is ours, so a socket file left behind is from a process that is gone.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_))
        log::console(QStringLiteral("[Host] Later starts cannot reach this one at ") + socketPath_
                     + QStringLiteral(": ") + server_.errorString());
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Anything but a short request is not a later start of ours.
                if (socket->bytesAvailable() > showRequest.size())
                    socket->disconnectFromServer();
                return;
            }
            if (socket->readLine() != showRequest) {
                socket->disconnectFromServer();
                return;
            }
            if (window_) {
                if (window_->windowState() & Qt::WindowMinimized)
                    window_->showNormal();
                else
                    window_->show();
                window_->raise();
                window_->requestActivate();
            }
            emit shownForLaterStart();
            socket->write(shownAnswer);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

}  // namespace kestrune::host
