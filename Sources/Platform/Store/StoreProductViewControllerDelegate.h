#pragma once

#include "Foundation/Error.h"

#include <QUrl>

class StoreProductViewController;

// Told when the user closes a store product sheet (the delegate dismisses it), and when the
// item's page could not be opened outside the app (the delegate tells the user).
class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController* controller) = 0;
    virtual void productViewControllerDidFailToOpen(StoreProductViewController* controller, const QUrl& page,
                                                    const Error& error) = 0;
};
