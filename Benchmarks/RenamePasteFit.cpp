// Pasting a long text into the rename popup, whose title is limited to 60 characters: the part
// that fits goes in and the rest is cut. 16,000 characters against 2,000: the fitting part is
// found in one pass over the character boundaries, so the time follows the pasted length
// at most (8x the characters) and does not grow with its square. Target: at most 8x.

#include "BenchSupport.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Popup/UpdateTitleChatPopup.h"

#include "Foundation/Log.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QString pasteOf(int characters) {
    QString text;
    for (int i = 0; text.size() < characters; ++i) text += QStringLiteral("word%1 ").arg(i);
    return text.left(characters);
}

// One paste after the title "Trip", timed until the part that fits has gone in (on the next turn
// of the event loop), in microseconds. The title is reset, which drops what the previous paste
// left, and what this paste left posted runs, outside the timing: neither lands inside the timing
// of a paste of the other length.
double pasteMicros(UpdateTitleChatPopup& popup, const QString& paste) {
    ui::TextView* view = popup.titleChatTextView;
    view->setText(QStringLiteral("Trip"));
    view->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    const double micros = benchsupport::micros([&] {
        view->insertPlainText(paste);
        QCoreApplication::processEvents();
        if (view->text().size() != 60) std::abort();
    });
    QCoreApplication::processEvents();
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("OXU_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    oxulog::setSink([](std::string_view) {});
    ModelManagerImpl manager(UserDefaultService::shared());
    UpdateTitleChatPopup popup(manager, 60);
    popup.resize(400, 700);
    popup.show();
    const QString shortPaste = pasteOf(2000), longPaste = pasteOf(16000);
    for (int i = 0; i < 15; ++i) pasteMicros(popup, shortPaste);  // warm up
    // The two lengths take turns, and turns at going first, so that load falls on both alike.
    const auto [small, large] = benchsupport::medianSideBySide(
        15, [&] { return pasteMicros(popup, shortPaste); }, [&] { return pasteMicros(popup, longPaste); });
    std::printf("paste 2,000 characters:   median %.1f us\n", small);
    std::printf("paste 16,000 characters:  median %.1f us  ratio %.2f (target <= 8)\n", large, large / small);
    return 0;
}
