#pragma once

#include "Reactive/Rx.h"
#include "Widgets/Button.h"
#include "Widgets/Label.h"
#include "Widgets/ViewController.h"

#include <QString>
#include <QUrl>

// Shown when something outside the app could not be opened: no mail program took a support
// mail, or no browser took a link. It says where to go instead (the address and the subject, or
// the link) and "Copy" puts the address or the link on the clipboard, the button reading "Copied"
// for copiedSeconds. It is presented over whatever shows on top; "OK", the backdrop and Escape
// close it.
class OpenFailurePopup : public ui::ViewController {
    Q_OBJECT
public:
    enum class Kind { mail, link };
    static constexpr double copiedSeconds = 1.5;
    struct Content {
        Kind kind = Kind::link;
        QString address;  // the mail address, or the link
        QString subject;  // a mail's subject
    };
    static Content mail(const QString& address, const QString& subject);
    static Content link(const QUrl& url);

    explicit OpenFailurePopup(Content content, QWidget* parent = nullptr);

    // Presents a popup over the top-most screen shown from `from`, its card springing in.
    static OpenFailurePopup* present(ui::ViewController* from, Content content);

    ui::Lazy<ui::Button> opacityButton{this};
    ui::Lazy<ui::View> frameView{this};
    ui::Lazy<ui::Label> titleLabel{this};
    ui::Lazy<ui::Label> subtitleLabel{this};
    ui::Lazy<ui::Label> addressLabel{this};
    ui::Lazy<ui::Label> subjectLabel{this};
    ui::Lazy<ui::Button> copyButton{this};
    ui::Lazy<ui::Button> okButton{this};

    const Content& content() const { return shown; }
    // "Copy": the address or the link goes on the clipboard.
    void copy();
    void close();

private:
    void setupViews();
    void setupLayout();
    void setupRx();

    Content shown;
    rx::Disposable copiedTitleReset;
    rx::DisposeBag disposeBag;
};
