/*
 * Loads and stores a small JSON record in the data folder. Reading falls back to the empty record
 * when the file is missing, too large or not a JSON object, while writing throws, so a caller
 * learns that nothing was recorded. No copy is kept in memory: a caller that changes one field
 * reads the record, alters it and writes the whole back.
 */
#include "features/settings/data/local_data_record.h"

#include "platform/base/log.h"
#include "platform/base/paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kestrune {

namespace {

using Json = nlohmann::ordered_json;

// Far more than the record ever holds: a larger file is not ours.
constexpr qint64 largestRecord = 64 * 1024;

std::optional<QString> recordPath()
{
    const auto folder = paths::dataDirectory();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QString::fromLatin1(localDataRecordFileName));
}

void logProblem(const QString& what)
{
    log::console(QStringLiteral("[Local data] ") + what);
}

}  // namespace

LocalDataRecord readLocalDataRecord()
{
    const auto path = recordPath();
    if (!path || !QFile::exists(*path))
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestRecord) {
        logProblem(QStringLiteral("Cannot read ") + *path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    // With exceptions turned off, malformed text yields a discarded value. That is not an object,
    // so the check below catches it along with a valid array or number.
    const Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object()) {
        logProblem(QStringLiteral("Cannot understand ") + *path);
        return {};
    }
    LocalDataRecord record;
    if (const auto owner = json.find("owner"); owner != json.end() && owner->is_string() && !owner->empty())
        record.owner = QString::fromStdString(owner->get<std::string>());
    // Each field is judged on its own: {"disconnecting": 1} leaves the flag false, yet a valid
    // owner beside it is still taken.
    if (const auto disconnecting = json.find("disconnecting");
        disconnecting != json.end() && disconnecting->is_boolean())
        record.disconnecting = disconnecting->get<bool>();
    return record;
}

void writeLocalDataRecord(const LocalDataRecord& record)
{
    const auto path = recordPath();
    if (!path)
        throw std::runtime_error("Unable to get application documents directory");
    if (!record.owner && !record.disconnecting) {
        if (QFile::exists(*path) && !QFile::remove(*path))
            throw std::runtime_error(("Cannot remove " + *path).toStdString());
        return;
    }
    Json json = Json::object();
    if (record.owner)
        json["owner"] = record.owner->toStdString();
    if (record.disconnecting)
        json["disconnecting"] = true;
    const std::string text = json.dump();

    // The text goes to a temporary file that commit() renames over the old one, so a failure
    // before that leaves the earlier record whole.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("Cannot write " + *path + ": " + file.errorString()).toStdString());
    // The login is the user's own business: nobody else on the machine reads it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(text.data(), static_cast<qint64>(text.size()));
    // Also false when the write above failed, so that result needs no check of its own.
    if (!file.commit())
        throw std::runtime_error(("Cannot write " + *path + ": " + file.errorString()).toStdString());
}

}  // namespace kestrune
