#pragma once

#include "Services/AudioService.h"
#include "Views/Components/AppColor.h"
#include "Widgets/Button.h"
#include "Widgets/Layout/ConstraintLayout.h"
#include "Widgets/Screen.h"
#include "Widgets/View.h"

#include "Screenshots.h"
#include "VirtualTime.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace popuptest {

// Records the samples asked for instead of playing them; a requested sample counts as playing
// until its owner stops it.
class RecordingAudioService : public AudioService {
public:
    std::vector<std::string> requested;
    void playSound(const std::string& name, const std::string& extension) override {
        requested.push_back(name + "." + extension);
        setAudioPlayer(std::make_unique<AudioPlayer>(QByteArray()));
    }
    bool isPlaying() const { return audioPlayer() != nullptr; }
};

// A phone-sized screen: the popups are added to it full size, as the base screen hosts them.
struct Stage {
    std::unique_ptr<ui::Window> window = std::make_unique<ui::Window>();
    ui::View* root = new ui::View;

    Stage() {
        root->setBackgroundColor(AppColor::screenBackground);
        window->setRootView(root);
        window->resize(int(ui::Screen::designWidth), int(ui::Screen::designHeight));
        window->show();
    }
    // Adds a full-screen popup on top.
    template <class Popup>
    Popup* host(Popup* popup) {
        ui::addSubview(root, popup);
        ui::layout(popup).edges().equalTo(root);
        settle();
        return popup;
    }
    void settle() {
        QCoreApplication::sendPostedEvents();
        ui::layoutIfNeeded(root);
        QCoreApplication::processEvents();
    }
};

inline void tap(ui::Button* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Grabs the window once real-time animations have settled; with OXU_SCREENSHOTS=<dir> the
// picture is written there too.
inline QImage shoot(QWidget* window, const QString& name, int settleMs = 700) {
    QTest::qWait(settleMs);
    QCoreApplication::sendPostedEvents();
    const QImage image = window->grab().toImage();
    saveScreenshot(image, name);
    return image;
}

}  // namespace popuptest
