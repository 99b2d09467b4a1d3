#pragma once

#include "Bases/BaseViewController.h"
#include "SelectLogoButton.h"
#include "Views/Components/MainHeader.h"
#include "Widgets/CollectionView.h"

#include <string>
#include <vector>

// "App Icon": a grid of the app's icons with the stored choice selected, and "Select", which
// switches the app's icon to the selected one. Leaving without Select changes nothing.
class LogoViewController : public BaseViewController, public ui::CollectionViewDataSource {
    Q_OBJECT
public:
    explicit LogoViewController(QWidget* parent = nullptr);

    ui::Lazy<MainHeader> headerView{this};
    ui::CollectionView* iconAppCollectionView = nullptr;
    ui::Lazy<SelectLogoButton> selectButton{this};

    const std::vector<std::string> appIconUseList;
    const std::vector<std::string> appIconShowList{"app_icon_1", "app_icon_2"};

    const std::string& iconPicked() const { return picked; }
    bool isFisrtLoad() const { return firstLoad; }

    // Select: switches to the picked icon; the choice is stored once the switch has worked.
    void applyPickedIcon();

    int numberOfItems(ui::CollectionView&, int section) override;
    ui::CollectionViewCell* cellForItem(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
    void didSelectItem(ui::CollectionView&, const ui::IndexPath& indexPath) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    static constexpr double previewSpacing = 15;  // points, between previews and between rows
    // The side of a square preview, in points.
    static double previewSide();
    void setupLayout();
    void selectStoredIcon();

    bool firstLoad = true;
    std::string picked;
};
