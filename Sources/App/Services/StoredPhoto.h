#pragma once

#include "Models/MessageImage.h"
#include "Storage/ObjectStore/Database.h"

#include <cstdint>
#include <memory>

// A photo that stays in the history file until something shows or sends it. Message rows are
// never reused within a process (see ChatHistoryStore), so once the row is gone (its message cut
// or its chat deleted) the photo reads as nothing, never as another message's picture.
class StoredPhoto : public ImageSource {
public:
    StoredPhoto(std::shared_ptr<objectstore::Database> database, std::int64_t messageRow, std::size_t size)
        : database(std::move(database)), messageRow(messageRow), size(size) {}

    std::optional<std::string> read() const override;

    // The message image for this photo, keyed by file and row.
    static MessageImage image(const std::shared_ptr<objectstore::Database>& database, std::int64_t messageRow,
                              std::size_t size);

private:
    std::shared_ptr<objectstore::Database> database;
    std::int64_t messageRow;
    std::size_t size;
};
