#pragma once
// A folder on a disk that holds only so many bytes, for runs that must meet a full disk. Where the
// process may mount (root, in a mount namespace of its own, so nothing outlives the test binary)
// it is a tmpfs of that size. Elsewhere it is an ordinary folder, and SQLite files opened while the
// object lives fail their writes with SQLITE_FULL once the files written through it would grow
// beyond that size together: the same answer the engine gets from a full disk.
//
// Header only: the binaries that include it link SQLite through the database module.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace kestrune::test {

namespace small_disk_detail {

// The SQLite files written through the double and their sizes; one double at a time.
struct Budget {
    std::mutex mutex;
    sqlite3_int64 limit = 0;
    std::map<std::string, sqlite3_int64> sizes;
    sqlite3_vfs* real = nullptr;

    sqlite3_int64 total() const
    {
        sqlite3_int64 sum = 0;
        for (const auto& [name, size] : sizes)
            sum += size;
        return sum;
    }
};

inline Budget& budget()
{
    static Budget b;
    return b;
}

// Our file: the real one's methods, with writes and truncation counted.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string name;
};

inline sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

inline int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    auto* file = reinterpret_cast<File*>(f);
    {
        Budget& b = budget();
        std::lock_guard lock(b.mutex);
        sqlite3_int64& size = b.sizes[file->name];
        const sqlite3_int64 end = offset + amount;
        if (end > size) {
            if (b.total() - size + end > b.limit)
                return SQLITE_FULL;
            size = end;
        }
    }
    return file->real->pMethods->xWrite(file->real, data, amount, offset);
}

inline int truncate(sqlite3_file* f, sqlite3_int64 size)
{
    auto* file = reinterpret_cast<File*>(f);
    {
        Budget& b = budget();
        std::lock_guard lock(b.mutex);
        sqlite3_int64& stored = b.sizes[file->name];
        stored = std::min(stored, size);
    }
    return file->real->pMethods->xTruncate(file->real, size);
}

inline int close(sqlite3_file* f)
{
    auto* file = reinterpret_cast<File*>(f);
    const int code = file->real->pMethods->xClose(file->real);
    file->name.~basic_string();
    return code;
}

inline const sqlite3_io_methods& methods()
{
    static const sqlite3_io_methods m = [] {
        sqlite3_io_methods io{};
        io.iVersion = 3;
        io.xClose = close;
        io.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), d, n, o);
        };
        io.xWrite = write;
        io.xTruncate = truncate;
        io.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
        io.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
        io.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        io.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        io.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        io.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        io.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        io.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        io.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
            return real(f)->pMethods->xShmMap(real(f), p, s, e, m);
        };
        io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        io.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        io.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        return io;
    }();
    return m;
}

inline int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    sqlite3_vfs* realVfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int code = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    if (code != SQLITE_OK || !file->real->pMethods)
        return code;
    new (&file->name) std::string(name ? name : "");
    sqlite3_int64 size = 0;
    file->real->pMethods->xFileSize(file->real, &size);
    {
        Budget& b = budget();
        std::lock_guard lock(b.mutex);
        b.sizes[file->name] = size;
    }
    file->base.pMethods = &methods();
    return SQLITE_OK;
}

}  // namespace small_disk_detail

// A mount namespace of this thread's own (the database worker and child processes, started later,
// inherit it), in which nothing propagates back to the machine's. False where the process may not.
inline bool enterOwnMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray target = QDir(dir_.path()).absolutePath().toLocal8Bit();
        tmpfs_ = enterOwnMountNamespace()
                 && ::mount("tmpfs", target.constData(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
        if (tmpfs_)
            return;
        using namespace small_disk_detail;
        Budget& b = budget();
        b.limit = bytes;
        b.sizes.clear();
        b.real = sqlite3_vfs_find(nullptr);
        vfs_ = *b.real;
        vfs_.zName = "small_disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + b.real->szOsFile;
        vfs_.pAppData = b.real;
        vfs_.xOpen = small_disk_detail::open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SmallDisk()
    {
        if (tmpfs_)
            ::umount2(QDir(dir_.path()).absolutePath().toLocal8Bit().constData(), MNT_DETACH);
        else
            sqlite3_vfs_unregister(&vfs_);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return dir_.path(); }
    // A real tmpfs, not the double.
    bool isTmpfs() const { return tmpfs_; }

    // On the tmpfs: a file ("filler") that takes all the room left, for every other file; and its
    // removal, which gives the room back.
    void fill() const
    {
        QFile filler(QDir(dir_.path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {}
    }
    void makeRoom() const { QFile::remove(QDir(dir_.path()).filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir dir_;
    bool tmpfs_ = false;
    sqlite3_vfs vfs_{};
};

}  // namespace kestrune::test
