/*
 * Builds the picker sheet (a top row of search field and buttons, the emoji grid, the category bar
 * and one choice bubble) and wires them together. Picks from the grid, the random and reset
 * buttons and the bubble's emoji forms end in select(), which tells the delegate and closes the
 * sheet unless the delegate keeps it open. viewDidLoad runs setupViews, setupLayout, setupRx and
 * showCategories in that order, and each resize after the grid exists lays out again. The grid
 * shows either the category sections, built once and cached, or one search-results section; the
 * searching flag decides whether the category bar follows its scrolling. Long presses and the tone
 * button fill pendingChoices, and the bubble's chosen index is read against it.
 */
#include "EmojiPickerViewController.h"

#include "EmojiCategoryBar.h"
#include "EmojiGlyphCache.h"
#include "EmojiRoundButton.h"
#include "EmojiSearchField.h"

#include "Widgets/FocusRing.h"
#include "Widgets/KeyScrolling.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

constexpr int sheetRadius = 16;
constexpr int margin = 16;
constexpr int topRowY = 22;
constexpr int topRowHeight = 38;
constexpr int toolbarHeight = 50;

// "raised hand", the emoji that shows the tone choice.
const QString toneSampleText = QString::fromUcs4(U"\u270B");

// The font is copied so that the appearance's family is kept while size and weight are set for
// each use.
QFont sized(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace

EmojiPickerViewController::EmojiPickerViewController(EmojiPickerConfiguration configuration, EmojiPickerTexts texts,
                                                     EmojiPickerAppearance appearance,
                                                     std::shared_ptr<const EmojiCatalogue> catalogue, QWidget* parent)
    : ui::ViewController(parent),
      config(std::move(configuration)),
      text(std::move(texts)),
      appearance(std::move(appearance)),
      emojiCatalogue(catalogue ? std::move(catalogue) : EmojiCatalogue::shared()) {
    modalPresentationStyle = ui::PresentationStyle::pageSheet;
    // Without tone choice the tone is always none. Otherwise it is the owner's saved tone, else
    // the default.
    tone = config.offerSkinTones ? config.selectedSkinTone.value_or(config.defaultSkinTone) : EmojiSkinTone::none;
    setBackgroundColor(Qt::transparent);
    setFocusPolicy(Qt::StrongFocus);
}

// The delegate is held as a QObject and cast at each use, so an object that does not implement
// EmojiPickerDelegate reads as none; the picker then just closes after a pick.
void EmojiPickerViewController::setDelegate(QObject* delegate) { delegateObject = delegate; }

EmojiPickerDelegate* EmojiPickerViewController::delegate() const {
    return dynamic_cast<EmojiPickerDelegate*>(delegateObject.data());
}

void EmojiPickerViewController::viewDidLoad() {
    setupViews();
    setupLayout();
    setupRx();
    showCategories();
}

void EmojiPickerViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The keys are in the sheet from the start (its search field, else its grid): typing
    // searches, and Esc closes the sheet.
    setFocus();
}

void EmojiPickerViewController::setupViews() {
    const QColor& sheet = appearance.sheetBackground;
    searchField = new EmojiSearchField(this);
    searchField->setPlaceholder(text.searchPlaceholder);
    searchField->setColors(appearance.fieldBackground, appearance.primaryText, appearance.placeholder);
    searchField->setFont(sized(appearance.font, 15, QFont::Normal));
    searchField->setVisible(config.displaySearchBar);

    toneButton = new EmojiRoundButton(EmojiRoundButton::Kind::glyph, this);
    toneButton->setColors(appearance.fieldBackground, appearance.secondaryText);
    toneButton->setToolTip(QStringLiteral("Skin tone"));
    toneButton->setAccessibleName(QStringLiteral("Skin tone"));
    toneButton->setVisible(config.offerSkinTones);
    // The whole catalogue is scanned for the tone sample; when it is found, toneSample uses its
    // toned forms.
    for (const EmojiGroup& group : emojiCatalogue->groups())
        for (const Emoji& emoji : group.emoji)
            if (emoji.text == toneSampleText) toneSampleEmoji = &emoji;
    toneButton->setGlyph(toneSample(tone));

    closeButton = new EmojiRoundButton(EmojiRoundButton::Kind::cross, this);
    closeButton->setColors(appearance.fieldBackground, appearance.secondaryText);
    closeButton->setAccessibleName(QStringLiteral("Close"));
    closeButton->setVisible(config.displayCloseButton);

    auto textButton = [&](const QString& title, bool shown) {
        auto* button = new QPushButton(title, this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(sized(appearance.font, 15, QFont::DemiBold));
        // Reached with Tab, not taken by a click, and ringed while it has the keys, as the app's buttons are.
        button->setFocusPolicy(Qt::TabFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0 4px; }"
                                             "QPushButton:focus { border: 2px solid %2; border-radius: 6px; }")
                                  .arg(appearance.accent.name(), ui::focusRingColor().name()));
        button->setVisible(shown);
        return button;
    };
    randomButton = textButton(text.randomButtonTitle, config.displayRandomButton);
    resetButton = textButton(text.resetButtonTitle, config.displayResetButton);

    grid = new EmojiGridView(this);
    EmojiGridView::Colors gridColors;
    gridColors.background = sheet;
    gridColors.title = appearance.secondaryText;
    gridColors.highlight = appearance.highlight;
    gridColors.emptyText = appearance.secondaryText;
    // The placeholder circles are the secondary text colour at alpha 22.
    QColor placeholder = appearance.secondaryText;
    placeholder.setAlpha(22);
    gridColors.placeholder = placeholder;
    grid->setColors(gridColors);
    grid->setTitleFont(sized(appearance.font, 13, QFont::DemiBold));
    grid->setSkinTone(tone);
    grid->setEmptyText(text.noResultsTitle);

    categoryBar = new EmojiCategoryBar(this);
    categoryBar->setColors(sheet, appearance.highlight);
    categoryBar->setVisible(config.displayToolbar);

    choicePopup = new EmojiChoicePopup(this);
    EmojiChoicePopup::Colors popupColors;
    popupColors.bubble = sheet.lighter(104);
    popupColors.text = appearance.secondaryText;
    popupColors.selection = appearance.highlight;
    choicePopup->setColors(popupColors);
    choicePopup->setFont(sized(appearance.font, 12, QFont::Medium));
    choicePopup->setGlyphCache(&EmojiGlyphCache::shared());

    // The sheet is no stop of its own: the focus it is given (on opening, after its bubble)
    // goes where the keys are used and the focus shows.
    setFocusProxy(config.displaySearchBar ? static_cast<QWidget*>(searchField->lineEdit()) : grid);
}

void EmojiPickerViewController::setupLayout() {
    const int w = width();
    const int h = height();
    // The top row is laid out from right to left. Close, tone, reset and random each take their
    // width plus spacing from right, and the search field gets what is left. With a width of 400
    // and only close and tone shown, the search field is 300 - 16 = 284 wide.
    int right = w - margin;
    // isVisibleTo reflects the setVisible flags even before the sheet is shown, when isVisible
    // would still be false.
    if (closeButton->isVisibleTo(this)) {
        closeButton->setGeometry(right - 30, topRowY + (topRowHeight - 30) / 2, 30, 30);
        right -= 30 + 10;
    }
    if (toneButton->isVisibleTo(this)) {
        toneButton->setGeometry(right - 36, topRowY + (topRowHeight - 36) / 2, 36, 36);
        right -= 36 + 8;
    }
    for (QPushButton* button : {resetButton, randomButton}) {
        if (!button->isVisibleTo(this)) continue;
        const int bw = button->sizeHint().width();
        button->setGeometry(right - bw, topRowY, bw, topRowHeight);
        right -= bw + 8;
    }
    searchField->setGeometry(margin, topRowY, std::max(0, right - margin), topRowHeight);
    const int gridTop = topRowY + topRowHeight + 6;
    // The grid runs down to the bar, or to the bottom when the bar is hidden.
    const int bottom = categoryBar->isVisibleTo(this) ? h - toolbarHeight : h;
    grid->setGeometry(0, gridTop, w, std::max(0, bottom - gridTop));
    categoryBar->setGeometry(0, h - toolbarHeight, w, toolbarHeight - 6);
    // The bubble was placed for the old geometry, so it is closed.
    if (choicePopup->isVisible()) choicePopup->close();
}

void EmojiPickerViewController::setupRx() {
    connect(searchField, &EmojiSearchField::textChanged, this, &EmojiPickerViewController::search);
    connect(closeButton, &QAbstractButton::clicked, this, &EmojiPickerViewController::close);
    connect(toneButton, &QAbstractButton::clicked, this, &EmojiPickerViewController::openSkinToneChoice);
    connect(randomButton, &QPushButton::clicked, this, &EmojiPickerViewController::pickRandom);
    connect(resetButton, &QPushButton::clicked, this, [this] { select(std::nullopt); });
    connect(grid, &EmojiGridView::emojiClicked, this, [this](const Emoji* emoji, QRect) { pick(*emoji); });
    connect(grid, &EmojiGridView::emojiLongPressed, this, [this](const Emoji* emoji, QRect cell) {
        // The cell rect is mapped into the sheet's coordinates, where the bubble is placed.
        longPress(*emoji, QRect(grid->mapTo(this, cell.topLeft()), cell.size()));
    });
    connect(grid, &EmojiGridView::currentSectionChanged, this, [this](int section) {
        // During a search the bar stays unselected.
        if (!searching) categoryBar->setSelectedIndex(section);
    });
    connect(categoryBar, &EmojiCategoryBar::itemClicked, this, [this](int index) {
        // The bar's indices are category sections, so a search in progress is cleared before
        // scrolling.
        if (searching) searchField->setText({});
        grid->scrollToSection(index);
        categoryBar->setSelectedIndex(index);
    });
    connect(choicePopup, &EmojiChoicePopup::chosen, this, [this](int index) {
        // The index is checked against the choices of the latest long press or tone choice.
        if (index < 0 || index >= int(pendingChoices.size())) return;
        // Tone choices are built in tone order, so the index is the tone.
        if (choosingTone) return setSkinTone(EmojiSkinTone(index));
        const EmojiChoicePopup::Choice choice = pendingChoices[std::size_t(index)];
        // A form in one tone (or none) becomes the tone shown from now on.
        if (pendingEmoji && pendingEmoji->hasSkinTones()) {
            // The tone whose form matches the chosen text becomes the shown tone; if none matches,
            // the tone stays.
            for (int t = 0; t <= 5; ++t) {
                if (pendingEmoji->textWithTone(EmojiSkinTone(t)) != choice.text) continue;
                setSkinTone(EmojiSkinTone(t));
                break;
            }
        }
        select(EmojiPick{choice.text, choice.name});
    });
}

QString EmojiPickerViewController::categoryTitle(EmojiCategory category) const {
    auto it = text.categoryTitles.find(category);
    return it != text.categoryTitles.end() ? it->second : emojiCategoryGroupName(category);
}

void EmojiPickerViewController::showCategories() {
    // Sections and bar items are built on the first call only, and later calls reuse them.
    if (categorySections.empty()) {
        std::vector<QString> symbols;
        std::vector<QString> titles;
        for (EmojiCategory category : config.categories) {
            const EmojiGroup* group = emojiCatalogue->group(category);
            // Categories missing from the catalogue are skipped in both lists, so bar index and
            // section index stay equal.
            if (!group) continue;
            EmojiGridSection section{categoryTitle(category), {}};
            section.emoji.reserve(group->emoji.size());
            for (const Emoji& emoji : group->emoji) section.emoji.push_back(&emoji);
            categorySections.push_back(std::move(section));
            symbols.push_back(group->emoji.front().text);
            titles.push_back(categoryTitle(category));
        }
        categoryBar->setItems(std::move(symbols), std::move(titles));
    }
    searching = false;
    grid->setSections(categorySections);
    // The bar selects the first category, or none when there are no sections.
    categoryBar->setSelectedIndex(categorySections.empty() ? -1 : 0);
}

void EmojiPickerViewController::search(const QString& query) {
    // search can be called before viewDidLoad has built the grid.
    if (!grid) return;
    // The bubble's choices belong to the grid being replaced.
    choicePopup->close();
    // A blank or whitespace-only query goes back to the categories.
    if (query.trimmed().isEmpty()) return showCategories();
    searching = true;
    std::vector<const Emoji*> found;
    for (const Emoji* emoji : emojiCatalogue->searchIndex().search(query))
        if (std::find(config.categories.begin(), config.categories.end(), emoji->category) != config.categories.end())
            found.push_back(emoji);
    std::vector<EmojiGridSection> sections;
    // No results means no sections, so the grid shows its empty text.
    if (!found.empty()) sections.push_back({text.searchResultsTitle, std::move(found)});
    grid->setSections(std::move(sections));
    categoryBar->setSelectedIndex(-1);
}

QString EmojiPickerViewController::toneSample(EmojiSkinTone value) const {
    if (toneSampleEmoji) return toneSampleEmoji->textWithTone(value);
    return toneSampleText;
}

void EmojiPickerViewController::setSkinTone(EmojiSkinTone value) {
    if (!config.offerSkinTones) return;
    // The grid and button are always refreshed, but the owner hears only of a real change.
    const bool changed = value != tone;
    tone = value;
    if (grid) grid->setSkinTone(tone);
    if (toneButton) toneButton->setGlyph(toneSample(tone));
    if (changed)
        if (EmojiPickerDelegate* owner = delegate()) owner->emojiPickerDidChangeSkinTone(*this, tone);
}

void EmojiPickerViewController::pick(const Emoji& emoji) {
    const EmojiSkinTone shown = config.offerSkinTones ? tone : EmojiSkinTone::none;
    select(EmojiPick{emoji.textWithTone(shown), emoji.nameWithTone(shown)});
}

void EmojiPickerViewController::longPress(const Emoji& emoji, QRect cellRect) {
    if (!config.previewOnLongPress) return;
    choosingTone = false;
    pendingEmoji = &emoji;
    pendingChoices.clear();
    // A single preview is shown when tones are off or the emoji has none; its only choice is index
    // 0.
    if (!config.offerSkinTones || !emoji.hasSkinTones()) {
        pendingChoices.push_back({emoji.text, emoji.name});
        choicePopup->showPreview(pendingChoices.front(), cellRect);
        return;
    }
    // The base form comes first and then the variants, so the bubble's indices match
    // pendingChoices.
    pendingChoices.push_back({emoji.text, emoji.name});
    for (const EmojiVariant& variant : emoji.variants) pendingChoices.push_back({variant.text, variant.name});
    const QString& current = emoji.textWithTone(tone);
    int selected = 0;
    // The form shown under the current tone is outlined, or index 0 when none matches.
    for (int i = 0; i < int(pendingChoices.size()); ++i)
        if (pendingChoices[std::size_t(i)].text == current) selected = i;
    choicePopup->showChoices(pendingChoices, selected, 6, cellRect);
}

void EmojiPickerViewController::openSkinToneChoice() {
    if (!config.offerSkinTones) return;
    choosingTone = true;
    pendingEmoji = nullptr;
    pendingChoices.clear();
    for (int t = 0; t <= 5; ++t) {
        const auto value = EmojiSkinTone(t);
        // The tone's label is the text after the first colon of the sample's toned name, trimmed
        // and capitalised. A name with no colon, or no sample, gives an empty label.
        QString name = toneSampleEmoji ? toneSampleEmoji->nameWithTone(value) : QString();
        const int colon = name.indexOf(QLatin1Char(':'));
        name = colon >= 0 ? name.mid(colon + 1).trimmed() : QString();
        if (!name.isEmpty()) name[0] = name[0].toUpper();
        pendingChoices.push_back({toneSample(value), name});
    }
    // The current tone's index is outlined, and the bubble opens next to the tone button.
    choicePopup->showChoices(pendingChoices, int(tone), 6, QRect(toneButton->geometry()));
}

void EmojiPickerViewController::pickRandom() {
    std::vector<const Emoji*> offered;
    // The candidates are all category sections, even during a search; pick then applies the
    // current tone.
    for (const EmojiGridSection& section : categorySections) offered.insert(offered.end(), section.emoji.begin(), section.emoji.end());
    if (offered.empty()) return;
    // bounded(n) yields 0 to n - 1, which is a valid index since the list is non-empty.
    pick(*offered[std::size_t(QRandomGenerator::global()->bounded(int(offered.size())))]);
}

void EmojiPickerViewController::select(const std::optional<EmojiPick>& chosen) {
    EmojiPickerDelegate* owner = delegate();
    if (owner) owner->emojiPickerDidSelect(*this, chosen);
    // Without a delegate the sheet always closes.
    if (!owner || owner->emojiPickerShouldDismissAfterSelection(*this)) close();
}

void EmojiPickerViewController::close() {
    // The bubble is hidden before the sheet is dismissed.
    choicePopup->hide();
    dismiss(true);
}

void EmojiPickerViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sheet: rounded at the top only, with a grabber.
    QPainterPath sheet;
    const QRectF r = rect();
    // The path uses right() + 1 and bottom() + 1 because QRect's right and bottom are the last
    // pixel inside, so the sheet reaches the edges.
    sheet.moveTo(r.left(), r.bottom() + 1);
    sheet.lineTo(r.left(), r.top() + sheetRadius);
    sheet.quadTo(r.left(), r.top(), r.left() + sheetRadius, r.top());
    sheet.lineTo(r.right() + 1 - sheetRadius, r.top());
    sheet.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + sheetRadius);
    sheet.lineTo(r.right() + 1, r.bottom() + 1);
    sheet.closeSubpath();
    painter.fillPath(sheet, appearance.sheetBackground);
    QColor grabber = appearance.secondaryText;
    grabber.setAlpha(70);
    QPainterPath handle;
    // A 36 × 5 grabber is centred near the top.
    handle.addRoundedRect(QRectF(r.center().x() - 18, 7, 36, 5), 2.5, 2.5);
    painter.fillPath(handle, grabber);
    if (categoryBar && categoryBar->isVisibleTo(this)) {
        // A one-point separator sits just above the category bar.
        painter.fillRect(QRectF(0, categoryBar->y() - 1, width(), 1), appearance.separator);
    }
}

void EmojiPickerViewController::resizeEvent(QResizeEvent* event) {
    ui::ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the views.
    if (grid) setupLayout();
}

void EmojiPickerViewController::keyPressEvent(QKeyEvent* event) {
    // Escape closes the sheet from any child that passes the key up.
    if (event->key() == Qt::Key_Escape) return close();
    // The sheet holds the keys from the start (for Escape): the paging keys are the grid's.
    if (grid && ui::scrollByKey(grid, event)) return;
    // Keys the grid does not take go to the base class.
    ui::ViewController::keyPressEvent(event);
}
