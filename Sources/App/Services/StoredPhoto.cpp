/*
 * Reads a photo's stored image text from its message row only when asked, and wraps it as a
 * MessageImage. read() returns nothing when the file cannot be read, the row is gone, or the
 * stored text's length differs from the size recorded for the photo.
 */
#include "StoredPhoto.h"

#include "Foundation/Log.h"

std::optional<std::string> StoredPhoto::read() const {
    std::optional<std::string> text;
    auto done = database->read([&](objectstore::Database& db) -> VoidResult {
        auto select = db.prepare("SELECT image FROM message WHERE row = ?");
        if (!select) return select.error();
        select.value().bind(1, messageRow);
        auto step = select.value().step();
        if (!step) return step.error();
        if (step.value()) text = select.value().optionalText(0);
        return Unit{};
    });
    if (!done) {
        oxulog::warning("===> chat history unreadable: " + done.error().message);
        return std::nullopt;
    }
    // A text of any other length than the recorded size is treated as not this photo and reads as
    // nothing.
    if (!text || text->size() != size) return std::nullopt;
    return text;
}

MessageImage StoredPhoto::image(const std::shared_ptr<objectstore::Database>& database, std::int64_t messageRow,
                                std::size_t size) {
    // The key joins the file path and the row, so row 42 gives a key ending in "#42" for that
    // file.
    return MessageImage(std::make_shared<const StoredPhoto>(database, messageRow, size), size,
                        "stored:" + database->path() + "#" + std::to_string(messageRow));
}
