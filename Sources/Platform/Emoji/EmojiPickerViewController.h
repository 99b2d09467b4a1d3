#pragma once

#include "EmojiCatalogue.h"
#include "EmojiChoicePopup.h"
#include "EmojiGridView.h"
#include "EmojiPickerConfiguration.h"
#include "EmojiPickerDelegate.h"
#include "Widgets/ViewController.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class EmojiCategoryBar;
class EmojiRoundButton;
class EmojiSearchField;
class QPushButton;

// A sheet for choosing one emoji: a search field, the skin-tone choice and a close button on
// top, the grid of the catalogue by category in the middle, the category bar below. A click on
// an emoji picks it (in the chosen tone when it takes one); a long press previews it or offers
// its toned forms. Presented modally (it asks for the sheet style); the owner hears the pick
// and tone changes through its delegate.
class EmojiPickerViewController : public ui::ViewController {
    Q_OBJECT
public:
    explicit EmojiPickerViewController(EmojiPickerConfiguration configuration = {}, EmojiPickerTexts texts = {},
                                       EmojiPickerAppearance appearance = {},
                                       std::shared_ptr<const EmojiCatalogue> catalogue = nullptr, QWidget* parent = nullptr);

    // The owner: an object that implements EmojiPickerDelegate, held weakly.
    void setDelegate(QObject* delegate);
    EmojiPickerDelegate* delegate() const;

    const EmojiPickerConfiguration& configuration() const { return config; }
    const EmojiPickerTexts& texts() const { return text; }
    const EmojiCatalogue& catalogue() const { return *emojiCatalogue; }
    EmojiSkinTone skinTone() const { return tone; }
    // Changes the tone the grid shows and tells the delegate.
    void setSkinTone(EmojiSkinTone tone);
    // Shows the matches of a query, or the categories again for an empty one.
    void search(const QString& query);
    bool isSearching() const { return searching; }
    // Picks an emoji as a click on it does (in the chosen tone when it takes one).
    void pick(const Emoji& emoji);
    // Opens what a long press opens for the emoji: its toned forms, or its preview.
    void longPress(const Emoji& emoji, QRect cellRect);
    void openSkinToneChoice();
    void close();

    // The picker's parts, for its owner's tests.
    EmojiSearchField* searchField = nullptr;
    EmojiRoundButton* toneButton = nullptr;
    EmojiRoundButton* closeButton = nullptr;
    QPushButton* randomButton = nullptr;
    QPushButton* resetButton = nullptr;
    EmojiGridView* grid = nullptr;
    EmojiCategoryBar* categoryBar = nullptr;
    EmojiChoicePopup* choicePopup = nullptr;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupViews();
    void setupLayout();
    void setupRx();
    void showCategories();
    QString categoryTitle(EmojiCategory category) const;
    QString toneSample(EmojiSkinTone tone) const;
    void select(const std::optional<EmojiPick>& pick);
    void pickRandom();

    EmojiPickerConfiguration config;
    EmojiPickerTexts text;
    EmojiPickerAppearance appearance;
    std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
    QPointer<QObject> delegateObject;
    EmojiSkinTone tone = EmojiSkinTone::none;
    std::vector<EmojiGridSection> categorySections;
    std::vector<EmojiChoicePopup::Choice> pendingChoices;
    bool searching = false;
    bool choosingTone = false;
    const Emoji* pendingEmoji = nullptr;
    const Emoji* toneSampleEmoji = nullptr;
};
