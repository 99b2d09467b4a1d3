#pragma once

#include "StoreProduct.h"
#include "StoreProductViewControllerDelegate.h"

#include "Foundation/Error.h"
#include "Foundation/Result.h"
#include "Widgets/Button.h"
#include "Widgets/ImageView.h"
#include "Widgets/Label.h"
#include "Widgets/View.h"
#include "Widgets/ViewController.h"

#include <QPointer>

#include <functional>
#include <optional>

// The store's product sheet: loads an item by its identifier (digits only) from the stand-in
// store, then shows its icon, name, seller and summary with "Open in browser" (the item's https
// page) and "Done", which tells the delegate. The presenter presents it once it has loaded.
class StoreProductViewController : public ui::ViewController {
    Q_OBJECT
public:
    using LoadCompletion = std::function<void(bool loaded, const std::optional<Error>& error)>;

    explicit StoreProductViewController(QWidget* parent = nullptr);

    // The delegate must be a QObject; it is held weakly.
    void setDelegate(StoreProductViewControllerDelegate* delegate);
    StoreProductViewControllerDelegate* delegate() const;

    // Answers on the main queue while the sheet exists.
    void loadProduct(const QString& identifier, LoadCompletion completion);
    const std::optional<StoreProduct>& product() const { return loadedProduct; }

    ui::Button* doneButton = nullptr;
    ui::Button* openButton = nullptr;

    // "Open in browser": hands the item's page to the desktop; when nothing took it the
    // delegate hears of it, later, while the sheet exists.
    void openInBrowser();
    // "Done".
    void finish();

private:
    void setupViews();
    void show(const StoreProduct& product);

    ui::View* column = nullptr;  // an empty view the content lines up with
    ui::ImageView* iconView = nullptr;
    ui::Label* nameLabel = nullptr;
    ui::Label* sellerLabel = nullptr;
    ui::Label* summaryLabel = nullptr;
    std::optional<StoreProduct> loadedProduct;
    QPointer<QObject> delegateObject;
    StoreProductViewControllerDelegate* delegateInterface = nullptr;
};
