#pragma once
// A folder in which nothing can be written until the test makes it writable again. Where the
// process may mount (root, in a mount namespace of its own, as SmallDisk does) it is a small tmpfs
// mounted read-only, which binds root too; elsewhere an ordinary folder without write permission.

#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace kestrune::test {

class ReadOnlyFolder {
public:
    // `inside`: a path under the folder that exists before it turns read-only.
    explicit ReadOnlyFolder(const QString& inside)
        : target_(QDir(dir_.path()).absolutePath().toLocal8Bit()), inside_(QDir(dir_.path()).filePath(inside))
    {
        tmpfs_ = enterOwnMountNamespace()
                 && ::mount("tmpfs", target_.constData(), "tmpfs", 0, "size=4194304,mode=0700") == 0;
        QDir().mkpath(inside_);
        if (tmpfs_)
            ::mount("tmpfs", target_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4194304,mode=0700");
        else
            QFile::setPermissions(inside_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder()
    {
        makeWritable();
        if (tmpfs_)
            ::umount2(target_.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString path() const { return dir_.path(); }
    // The folder made before it turned read-only.
    QString inside() const { return inside_; }
    // Writes in it are refused (false for root where it may not mount).
    bool refusesWrites() const
    {
        QFile probe(QDir(inside_).filePath(QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }
    void makeWritable()
    {
        if (tmpfs_)
            ::mount("tmpfs", target_.constData(), "tmpfs", MS_REMOUNT, "size=4194304,mode=0700");
        else
            QFile::setPermissions(inside_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir dir_;
    QByteArray target_;
    QString inside_;
    bool tmpfs_ = false;
};

}  // namespace kestrune::test
