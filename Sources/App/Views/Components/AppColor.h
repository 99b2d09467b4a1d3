#pragma once

#include <QColor>

// The palette: fourteen opaque colours. Several share a value but each is named for its role,
// and a view uses the one for the role it draws.
struct AppColor {
    inline static const QColor popupBackground{250, 245, 234};
    inline static const QColor surface{245, 238, 223};
    inline static const QColor separator{226, 213, 189};
    inline static const QColor accent{218, 119, 87};
    inline static const QColor primaryText{0, 0, 0};
    inline static const QColor secondaryText{103, 91, 91};
    inline static const QColor placeholder{153, 138, 138};
    inline static const QColor dragHandle{148, 148, 152};
    inline static const QColor screenBackground{250, 245, 234};
    inline static const QColor cellBackground{245, 238, 223};
    inline static const QColor line{242, 232, 213};
    inline static const QColor messageBorder{133, 133, 133};
    inline static const QColor titleText{0, 0, 0};
    inline static const QColor subtitleText{103, 91, 91};
};
