#include "ChatScreenFixture.h"

#include <QBuffer>

namespace {

std::string pngBase64(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

}  // namespace

// A conversation with both kinds of bubble, a photo, a generated picture and the pending row.
TEST_F(ChatScreenFixture, ScreenshotOfAConversation) {
    const std::string pictureURL = makePicture("a yellow tram climbing a hill at sunset");
    storeChat("c1", {message("1", "user", "Can you help me plan a weekend in Lisbon?"),
                     message("2", "assistant",
                             "Of course! Day one: wander through Alfama, ride tram 28 and have grilled sardines for lunch. "
                             "In the evening, listen to fado in a small tavern."),
                     message("3", "user", "What is this building?", pngBase64(240, 160, QColor(96, 140, 190))),
                     message("4", "assistant", "A tiled facade: the azulejos keep Lisbon's houses cool."),
                     message("5", "user", "Draw me a tram on a hill at sunset"),
                     message("6", "assistant", "a yellow tram climbing a hill at sunset", pictureURL)});
    open("c1");
    typeAndSend("<b>Thanks!</b> Any tips for Sintra?");
    ASSERT_TRUE(waitFor([&] { return replyWaitsItsDelay(); }));
    advance(0.5);
    ASSERT_TRUE(probe().isProcessing());
    // The generated picture comes from the backend through the image loader.
    waitUntil([&] {
        settle();
        auto* cell = dynamic_cast<ChatCell*>(table()->cellForRow(ui::IndexPath{0, 5}));
        return cell && cell->assistantImageMessageImageView.isBuilt() &&
               !cell->assistantImageMessageImageView->image().isNull();
    }, 5000);
    table()->scrollToRow(ui::IndexPath{1, 0}, ui::ScrollPosition::bottom, false);
    settle();
    EXPECT_TRUE(rowVisible(1, 0)) << "the pending row shows at the bottom";
    screenshot("chatscreen_conversation");

    table()->scrollToRow(ui::IndexPath{0, 2}, ui::ScrollPosition::top, false);
    settle();
    screenshot("chatscreen_photo");

    // The same conversation in a large desktop window: the messages and the bar in the centred
    // column, the pending row at the bottom.
    window->resize(1920, 1080);
    settle();
    table()->scrollToRow(ui::IndexPath{1, 0}, ui::ScrollPosition::bottom, false);
    settle();
    EXPECT_TRUE(rowVisible(1, 0));
    EXPECT_LE(table()->width(), 1920 / 2) << "the messages keep to a column";
    screenshot("chatscreen_conversation-1920x1080");
}
