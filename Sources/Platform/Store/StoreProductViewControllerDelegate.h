#pragma once

class StoreProductViewController;

// Told when the user closes a store product sheet; the delegate dismisses it.
class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController* controller) = 0;
};
