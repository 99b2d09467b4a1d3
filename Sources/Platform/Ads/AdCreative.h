#pragma once

#include <QColor>
#include <QString>

#include <vector>

// One house-ad creative: a picture from the resources and its texts.
struct AdCreative {
    QString imagePath;  // a resource path (":/Ads/...")
    QString headline;
    QString body;
    QString callToAction;
    QColor accent;

    // The creatives listed in ":/Ads/creatives.json"; one plain built-in creative when that
    // file is missing or unreadable, so that an ad always has something to show.
    static const std::vector<AdCreative>& all();
};
