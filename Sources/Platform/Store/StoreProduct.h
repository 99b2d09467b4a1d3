#pragma once

#include <QString>
#include <QUrl>

// An item of the store: what its product sheet shows.
struct StoreProduct {
    QString identifier;  // digits only
    QString name;
    QString seller;
    QString summary;
    QString iconImage;  // a named image of the icon registry; empty: a plain tile
    QUrl pageUrl;       // the item's https page
};
