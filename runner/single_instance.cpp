#include "single_instance.h"

#include "platform/base/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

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

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketFolder)
    : lock_(QDir(dataFolder).filePath(QStringLiteral("kestrune.lock"))),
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
    if (askRunningToShow(std::chrono::seconds(2)))
        return Claim::handedOver;
    // The holder does not answer: it is closing (or still starting). Wait for it to let go.
    if (lock_.tryLock(static_cast<int>(wait.count()))) {
        listen();
        return Claim::first;
    }
    if (askRunningToShow(std::chrono::seconds(2)))
        return Claim::handedOver;
    return Claim::alreadyRunning;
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
