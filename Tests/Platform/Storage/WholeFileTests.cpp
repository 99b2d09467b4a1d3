#include "FullDisk.h"
#include "TestEnvironment.h"

#include "Foundation/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A file written for the person is there whole or not at all: a disk that fills during the
// write leaves no cut file, no temporary file, and a file that was there before as it was.
TEST(WholeFile, AFullDiskLeavesNoCutFileAndTheOldOneUnchanged) {
    struct Case {
        const char* name;
        qint64 size;      // bytes to write
        rlim_t room;      // the bytes a file can hold before the disk is full (0: any number)
        bool existing;    // a file is already at the path
    };
    const Case cases[] = {
        {"room for everything", 5000, 0, false},
        {"replaces an existing file", 5000, 0, true},
        {"full before the end of a small file", 100, 20, false},
        {"full before the end of a small file, over an existing one", 100, 20, true},
        {"full halfway through a large file", 200000, 70000, false},
        {"full after the first byte", 100, 1, false},
    };
    QDir folder(TestEnvironment::home() + QStringLiteral("/whole-file"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        const QString path = folder.filePath(QStringLiteral("saved.txt"));
        const QByteArray before("what was there before");
        if (c.existing) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        QByteArray bytes(c.size, '\0');
        for (qint64 i = 0; i < c.size; ++i) bytes[i] = char('a' + i % 26);

        std::optional<FullDisk> disk;
        if (c.room > 0) disk.emplace(c.room);
        const VoidResult written = wholefile::write(path, bytes);
        disk.reset();

        const bool fits = c.room == 0;
        EXPECT_EQ(written.ok(), fits) << (written.ok() ? "" : written.error().message);
        if (fits) EXPECT_EQ(contentsOf(path), bytes);
        else if (c.existing) EXPECT_EQ(contentsOf(path), before);
        else EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
                  QFile::exists(path) ? QStringList{QStringLiteral("saved.txt")} : QStringList{})
            << "no temporary file is left";
    }
}

TEST(WholeFile, APictureIsWrittenAsAPngThatReadsBack) {
    const QString path = TestEnvironment::home() + QStringLiteral("/picture.png");
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(wholefile::writePng(path, picture).ok());
    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(8, 8));
    EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));

    EXPECT_FALSE(wholefile::writePng(TestEnvironment::home() + QStringLiteral("/none.png"), QImage()).ok());
    EXPECT_FALSE(QFile::exists(TestEnvironment::home() + QStringLiteral("/none.png")));
    {
        FullDisk disk(40);
        EXPECT_FALSE(wholefile::writePng(path, picture).ok());
    }
    EXPECT_EQ(QImage(path).size(), QSize(8, 8)) << "the picture already there is kept";
}
