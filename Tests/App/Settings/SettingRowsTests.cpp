/*
 * Checks how the settings tab reads its rows from JSON files in its resource folder and lays out
 * the result. loadSettingRows calls its handler with every row in file order, or not at all when
 * the file is missing, is not a JSON array, or has any row that fails to decode. An empty array
 * still calls the handler, with no rows. The page test then shows the bundled rows, and a page
 * built from a temporary folder of broken files.
 */
#include "SettingsFixture.h"

#include "Views/Components/AboutItemView.h"
#include "Views/Components/AppItemView.h"
#include "Views/Components/DesignScale.h"
#include "Widgets/ShareSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Since gtest's ASSERT returns only from this helper, a failed open skips the write but lets the
// test go on.
void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Collects titles only from rows that are SettingItemView; any other row in the stack is skipped.
std::vector<QString> titlesOf(const ui::StackView* stack) {
    std::vector<QString> titles;
    for (QWidget* row : stack->arrangedSubviews())
        if (auto* item = qobject_cast<SettingItemView*>(row)) titles.push_back(item->titleLabel->text());
    return titles;
}
}  // namespace

class SettingRows : public SettingsFixture {};

TEST_F(SettingRows, AFileGivesItsRowsInOrderOrNothingAtAll) {
    QTemporaryDir folder;
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::vector<SettingModel> rows;
        bool handled;
    };
    // One bad row rejects the whole file, not just that row. An id must be a string. Unknown keys
    // such as "extra" are ignored.
    const Case cases[] = {
        {"missing", nullptr, {}, false},
        {"not_array", R"({"id":"1","name":"A","thumb":"t"})", {}, false},
        {"not_json", "[{", {}, false},
        {"row_without_id", R"([{"id":"1","name":"A","thumb":"a"},{"name":"B","thumb":"b"}])", {}, false},
        {"number_id", R"([{"id":1,"name":"A","thumb":"a"}])", {}, false},
        {"empty", "[]", {}, true},
        {"valid", R"([{"id":"2","name":"Second","thumb":"b","extra":true},{"id":"1","name":"First","thumb":"a"}])",
         {{"2", "Second", "b"}, {"1", "First", "a"}}, true},
    };
    // One screen serves all cases. Each case reads its own file name, so earlier files cannot
    // affect it; the missing case has no file written.
    TabSettingViewController screen;
    screen.resourceFolder = folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) write(folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json")), c.text);
        bool handled = false;
        std::vector<SettingModel> rows;
        screen.loadSettingRows(QString::fromLatin1(c.name), [&](const std::vector<SettingModel>& got) {
            handled = true;
            rows = got;
        });
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(SettingRows, ThePageShowsTheBundledRowsAndAnUndecodableFileLeavesItsSectionEmpty) {
    auto* bundled = showSettings();
    // The bundled files give three app rows and five About rows, each About row with an icon.
    EXPECT_EQ(titlesOf(bundled->appStackView).size(), 3u);
    EXPECT_EQ(titlesOf(bundled->aboutStackView),
              (std::vector<QString>{"Share OXU", "Terms of Use", "Privacy Policy", "Contact Us", "Email Support"}));
    EXPECT_EQ(bundled->versionLabel->text(), QStringLiteral("Version ") + QString::fromStdString(appVersion()));
    for (QWidget* row : bundled->aboutStackView->arrangedSubviews())
        EXPECT_TRUE(qobject_cast<AboutItemView*>(row)->iconImageView->hasImage());
    screenshot(QStringLiteral("settings-tab"));
    bundled->scrollView->setContentOffset(10000);
    screenshot(QStringLiteral("settings-tab-scrolled"));

    // "data_app" without an id on a row, "data_about" with an icon that does not exist: the
    // apps title sits over an empty list, and the About row still shows, without an icon.
    QTemporaryDir folder;
    // A row with no id rejects the whole app file. The About row decodes, but its icon name
    // matches no image.
    write(folder.filePath(QStringLiteral("data_app.json")), R"([{"name":"No id","thumb":"app_lingo_cards"}])");
    write(folder.filePath(QStringLiteral("data_about.json")), R"([{"id":"x","name":"Only row","thumb":"no.such.symbol"}])");
    auto* broken = showSettings([&](TabSettingViewController* screen) { screen->resourceFolder = folder.path(); });
    EXPECT_TRUE(broken->appStackView->arrangedSubviews().empty());
    EXPECT_EQ(broken->appStackView->height(), 0);
    // With no app rows the stack is 0 high, and the About title sits 20 design-scaled points below
    // it, rounded to whole pixels.
    EXPECT_EQ(broken->aboutLabel->y(), broken->appStackView->y() + qRound(20 * designScale()));
    ASSERT_EQ(titlesOf(broken->aboutStackView), std::vector<QString>{"Only row"});
    auto* row = qobject_cast<AboutItemView*>(broken->aboutStackView->arrangedSubviews().front());
    EXPECT_FALSE(row->iconImageView->hasImage());
    click(row->button);
    settle();
    // Tapping the first About row presents a share sheet even though its id and name differ from
    // the bundled ones.
    EXPECT_NE(qobject_cast<ui::ShareSheet*>(broken->presentedViewController()), nullptr);  // the first row shares
    screenshot(QStringLiteral("settings-tab-empty-apps"));
}
