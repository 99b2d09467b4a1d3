#pragma once

#include "ViewController.h"

#include "Foundation/Result.h"

#include <QImage>

#include <functional>

namespace ui {

// What is shared: a text or a picture.
struct ShareItem {
    QString text;
    QImage image;
    bool isImage() const { return !image.isNull(); }
};

// The share sheet: a bottom card offering "Copy" (to the clipboard) and "Save" (to a file the
// user picks), and "Cancel".
class ShareSheet : public ViewController {
    Q_OBJECT
public:
    explicit ShareSheet(ShareItem item, QWidget* parent = nullptr);

    // Shows the sheet over the screen.
    static ShareSheet* share(ViewController* from, ShareItem item);
    // Where "Save" writes: asked with a suggested file name; an empty answer cancels. Defaults to
    // a save dialog; tests install their own.
    using SaveLocation = std::function<QString(const QString& suggestedName)>;
    static void setSaveLocationProvider(SaveLocation provider);

    void copy();
    // Returns the saved file's path, or empty when cancelled; an error when the file could not be
    // written whole (nothing is then left at the path, and a file that was there is unchanged).
    // After a failed "Save" the sheet stays open and says so.
    Result<QString> save();

Q_SIGNALS:
    void finished(const QString& action);

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ShareItem item;
    View* card;
};

}  // namespace ui
