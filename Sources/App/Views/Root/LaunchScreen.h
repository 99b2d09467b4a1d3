#pragma once

#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"

// The still launch look the window shows for its first frame, while the start-up opens the
// history and builds the root screen: the launch picture (painted) and the maker's line at the
// foot, exactly where the root screen draws them, so the hand-over cannot be seen.
class LaunchScreen : public ui::View {
    Q_OBJECT
public:
    explicit LaunchScreen(QWidget* parent = nullptr);

    ui::Lazy<ui::Label> writtenLabel{this};
    ui::Lazy<ui::Label> modelLabel{this};

    // The same views styled and placed the same way in `owner` (the root screen uses this too;
    // a null background leaves the picture to the owner).
    static void setupLaunchLook(ui::View* owner, ui::ImageView* background, ui::Label* written, ui::Label* model);

protected:
    void paintEvent(QPaintEvent* event) override;
};
