#pragma once
// What is known of the local data, kept beside it in the data folder (a small file readable by
// its owner alone), so that it outlives the keychain: whose data it is, and whether a Disconnect
// that clears it has begun and not yet finished.

#include <QString>

#include <optional>

namespace kestrune {

struct LocalDataRecord {
    // The GitHub login (or the demo login) the data was made under; nothing when unknown.
    std::optional<QString> owner;
    // A Disconnect has begun: the next start finishes it before showing anything.
    bool disconnecting = false;
};

// The name of the record's file in the data folder.
inline constexpr auto localDataRecordFileName = "local_data.json";

// The record in the data folder; an empty one when there is none. A record that cannot be read
// or understood is logged and taken as empty (the owner is then unknown and the user is asked).
LocalDataRecord readLocalDataRecord();

// Replaces the record (atomically, owner only); an empty record removes the file. Raises
// std::runtime_error when it cannot be written.
void writeLocalDataRecord(const LocalDataRecord& record);

}  // namespace kestrune
