#include "platform/base/paths.h"

#include "platform/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

namespace kestrune::paths {
namespace {
std::mutex mutex;
bool overridden = false;
std::optional<QString> overrideValue;

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates every missing folder of `path` for the owner alone, as the XDG base directory rules ask
// for the folders under $HOME; folders that already exist keep their permissions.
bool makeOwnerOnlyPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    QStringList missing;
    QString at = clean;
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString& folder : std::as_const(missing)) {
        // Another process may make it meanwhile.
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

}  // namespace

std::optional<QString> dataDirectory()
{
    {
        std::lock_guard lock(mutex);
        if (overridden)
            return overrideValue;
    }
    // A fresh account has no ~/Documents, and the user's documents are no place for our files.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return std::nullopt;
    if (!makeOwnerOnlyPath(dir)) {
        log::console(QStringLiteral("[Paths] Cannot create the data folder ") + dir);
        return std::nullopt;
    }
    return dir;
}

void overrideDataDirectory(std::optional<QString> directory)
{
    std::lock_guard lock(mutex);
    overridden = true;
    overrideValue = std::move(directory);
}

void clearDataDirectoryOverride()
{
    std::lock_guard lock(mutex);
    overridden = false;
    overrideValue.reset();
}

}  // namespace kestrune::paths
