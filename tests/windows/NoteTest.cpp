/*
 * Checks the borderless note window: it takes the size of the picture loaded into it, appears
 * centred when it was hidden, stays where it is when already visible, and goes away on a click.
 * LoadPicture gets the bytes of a bitmap written into the test's own folder, and ShowNote then
 * displays it.
 */
#include "mainwindow/Mess.h"
#include "rules/Exception.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NoteTest : public testing::Test {
protected:
    NoteTest() { WriteBitmap("wide.bmp", SolidStrip({Qt::yellow}, 300, 100)); }

    TempCurrentFolder folder;
    TNote note;
};

TEST_F(NoteTest, StartsHiddenWithTheResourceSize)
{
    EXPECT_FALSE(note.isVisible());
    EXPECT_EQ(note.size(), QSize(245, 135));
    EXPECT_EQ(note.windowTitle(), "Note!");
    EXPECT_TRUE(note.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(note.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(NoteTest, TakesThePictureSizeAndAppearsCentred)
{
    note.LoadPicture(FileBytes("wide.bmp"));
    note.ShowNote();
    EXPECT_EQ(note.size(), QSize(300, 100));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // One pixel of tolerance, because halving sizes in whole pixels can round either way.
    EXPECT_LE(std::abs(note.geometry().center().x() - centre.x()), 1);
    EXPECT_LE(std::abs(note.geometry().center().y() - centre.y()), 1);
    EXPECT_EQ(note.Image1->pixmap().toImage().pixelColor(150, 50), QColor(Qt::yellow));
}

TEST_F(NoteTest, AVisibleNoteKeepsItsPlaceForTheNextPicture)
{
    WriteBitmap("small.bmp", SolidStrip({Qt::blue}, 100, 50));
    note.LoadPicture(FileBytes("wide.bmp"));
    note.ShowNote();
    note.move(10, 20);
    note.LoadPicture(FileBytes("small.bmp"));
    note.ShowNote();
    EXPECT_EQ(note.pos(), QPoint(10, 20));
    EXPECT_EQ(note.size(), QSize(100, 50));
}

TEST_F(NoteTest, AClickAnywhereHidesIt)
{
    note.LoadPicture(FileBytes("wide.bmp"));
    note.ShowNote();
    // Right of the initial width of 245, so this point lies in the window only because the picture
    // widened it to 300.
    QTest::mouseClick(&note, Qt::LeftButton, {}, QPoint(250, 80));
    EXPECT_FALSE(note.isVisible());
}

TEST_F(NoteTest, AMissingOrBrokenPictureRaises)
{
    WriteText("broken.bmp", "not a bitmap");
    EXPECT_THROW(note.LoadPicture(FileBytes("missing.bmp")), Exception);
    EXPECT_THROW(note.LoadPicture(FileBytes("broken.bmp")), Exception);
    // A failed load must leave the window at its initial size.
    EXPECT_EQ(note.size(), QSize(245, 135));
}

}
