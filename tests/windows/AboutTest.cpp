/*
 * Tests the skin list, icons, links and typed code of the About box on real folders and bitmaps.
 * AboutTest moves into a fresh current folder before it builds the form. A test writes skins there
 * by relative paths, may name the one in use in FCurrentSkin, and calls FormActivate, which fills
 * the list, its icons and the selection. HiddenCodeTest adds the mini-game window, shown on the
 * form's HiddenCodeTyped signal, and sends key presses to the form or its list.
 */
#include "BuildSettings.h"
#include "about/About.h"
#include "minigame/HiddenForm.h"
#include "platform/UrlLink.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The description file alone makes a folder count as a skin; a test adds an icon where it needs
// one.
void MakeSkin(const fs::path& folder)
{
    fs::create_directories(folder);
    WriteText(folder / "blokkari.ini", "[Skin]\r\n");
}

std::vector<std::string> Items(const TForm2& form)
{
    std::vector<std::string> items;
    for (int row = 0; row < form.SkinList->count(); ++row)
        items.push_back(form.SkinList->item(row)->text().toStdString());
    return items;
}

class AboutTest : public testing::Test {
protected:
    // The order of the members matters: the folder must be current before the form is given its
    // path, and the form goes first at the end, while the services it refers to still exist.
    TempCurrentFolder folder;
    TTestServices services;
    TForm2 form{services, PortableFolders(folder.Path())};
};

TEST_F(AboutTest, FormHasItsDesignedLook)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("About Blokkari"));
    EXPECT_EQ(form.size(), QSize(345, 317));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(form.Label6->text(), QStringLiteral("Download more skins at the\nBlokkari homepage."));
    EXPECT_EQ(form.SkinList->geometry(), QRect(48, 200, 121, 73));
    EXPECT_EQ(form.SpeedButton1->geometry(), QRect(48, 290, 81, 18));
    EXPECT_FALSE(form.SpeedButton1->icon().isNull());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(form.EmptyImage->pixmap().size(), QSize(32, 16));
    // isHidden tells that the label itself was hidden; isVisible would be false for any child
    // here, as the form is not shown.
    EXPECT_TRUE(form.EmptyImage->isHidden());
    EXPECT_TRUE(form.FCurrentSkin.empty());
}

TEST_F(AboutTest, OnlyTheSkinListTakesTheFocus)
{
    std::vector<QString> focusable;
    // Direct children of a scroll area, such as the list's viewport, are its inner parts and do
    // not count as controls.
    for (const QWidget* child : form.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && !child->parentWidget()->inherits("QAbstractScrollArea"))
            focusable.push_back(child->objectName());
    EXPECT_EQ(focusable, std::vector<QString>{QStringLiteral("SkinList")});
}

TEST_F(AboutTest, HomepageLinkOpensTheGamesWebSite)
{
    QTest::mouseClick(form.ProUrlLabel3, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(services.OpenedUrls, std::vector<std::string>{BuildSettings::HomepageUrl});
    EXPECT_EQ(form.ProUrlLabel1->Url(), BuildSettings::AuthorUrl);
}

TEST_F(AboutTest, ListsFoldersWithADescriptionFileSortedAndSelectsTheSkinInUse)
{
    MakeSkin("default");
    MakeSkin("Zebra");
    MakeSkin("alpine");
    // This and the next two entries must stay out of the list: a name with a leading dot, a folder
    // without a description file, and a plain file.
    MakeSkin(".hidden");
    fs::create_directories("plain");
    WriteText("notes.txt", "not a skin");
    form.FCurrentSkin = "alpine";
    form.FormActivate();
    // Capitals sort before small letters: 'Z' is 90 and 'a' is 97, so Zebra leads.
    EXPECT_EQ(Items(form), (std::vector<std::string>{"Zebra", "alpine", "default"}));
    EXPECT_EQ(form.SelectedSkin(), std::optional<std::string>("alpine"));
}

TEST_F(AboutTest, FolderNamedLikeTheSkinInUseInOtherCaseIsListedButNotSelected)
{
    MakeSkin("Default");
    form.FCurrentSkin = "default";
    form.FormActivate();
    EXPECT_EQ(Items(form), std::vector<std::string>{"Default"});
    EXPECT_EQ(form.SelectedSkin(), std::nullopt);
}

TEST_F(AboutTest, SkinInUseWithoutAFolderLeavesNoSelection)
{
    MakeSkin("default");
    form.FCurrentSkin = "gone";
    form.FormActivate();
    EXPECT_EQ(Items(form), std::vector<std::string>{"default"});
    EXPECT_EQ(form.SelectedSkin(), std::nullopt);
}

TEST_F(AboutTest, CurrentDirectoryHoldingADescriptionFileIsListedAsDot)
{
    WriteText("blokkari.ini", "[Skin]\r\n");
    MakeSkin("default");
    form.FCurrentSkin = ".";
    form.FormActivate();
    EXPECT_EQ(Items(form), (std::vector<std::string>{".", "default"}));
    EXPECT_EQ(form.SelectedSkin(), std::optional<std::string>("."));
}

TEST_F(AboutTest, ParentHoldingADescriptionFileIsListedAsDotDot)
{
    WriteText("blokkari.ini", "[Skin]\r\n");
    fs::create_directories("inner");
    // The game folder here is inner, which has no description file of its own, so ".." is listed
    // and "." is not.
    TForm2 inner{services, PortableFolders(folder.Path() / "inner")};
    inner.FormActivate();
    EXPECT_EQ(Items(inner), std::vector<std::string>{".."});
}

TEST_F(AboutTest, EachActivationRebuildsTheListAndForgetsTheUsersChoice)
{
    MakeSkin("one");
    MakeSkin("two");
    form.FormActivate();
    // No skin in use was named, so this choice comes from the row alone and the next activation
    // has nothing to select.
    form.SkinList->setCurrentRow(1);
    ASSERT_EQ(form.SelectedSkin(), std::optional<std::string>("two"));
    form.FormActivate();
    EXPECT_EQ(Items(form), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(form.SelectedSkin(), std::nullopt);
    // Two and not four: the icons of the first activation are cleared along with its items.
    EXPECT_EQ(form.ImageList1.Count(), 2);
}

TEST_F(AboutTest, BecomingTheActiveWindowRebuildsTheList)
{
    MakeSkin("default");
    form.FCurrentSkin = "default";
    form.show();
    form.activateWindow();
    // Activation arrives through the event loop, so the list can be checked only after this wait.
    // FormActivate is not called by the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(Items(form), std::vector<std::string>{"default"});
    EXPECT_EQ(form.SelectedSkin(), std::optional<std::string>("default"));
}

QColor PixelOf(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Every skin gets exactly one icon, paired with its item: its own, scaled
// when of another size, or the empty icon when it has none or a broken one.
TEST_F(AboutTest, EveryItemGetsExactlyOneIcon)
{
    MakeSkin("a-own");
    WriteBitmap("a-own/sm_icon.bmp", SolidStrip({QColor(200, 0, 0)}, 32, 16));
    MakeSkin("b-none");
    MakeSkin("c-large");
    // Two pieces of 32 by 32 make a picture of 64 by 32, twice the icon's size each way. The file
    // name also differs in case and must still be found.
    WriteBitmap("c-large/SM_Icon.bmp", SolidStrip({QColor(0, 0, 200), QColor(0, 0, 200)}, 32, 32));
    MakeSkin("d-broken");
    WriteText("d-broken/sm_icon.bmp", "not a bitmap");
    form.FormActivate();
    ASSERT_EQ(form.ImageList1.Count(), 4);
    const QImage empty = form.EmptyImage->pixmap().toImage();
    // The icons follow the sorted names, so a-own to d-broken have the indexes 0 to 3.
    EXPECT_EQ(PixelOf(form.ImageList1.Picture(0).Image(), 10, 8), QColor(200, 0, 0));
    // Both sides are brought to one format, because QImage treats pictures of different formats as
    // unequal.
    EXPECT_EQ(form.ImageList1.Picture(1).Image().convertToFormat(QImage::Format_RGB32),
              empty.convertToFormat(QImage::Format_RGB32));
    // The far corner of a 32 by 16 icon: blue here shows that the scaled picture reaches it.
    EXPECT_EQ(PixelOf(form.ImageList1.Picture(2).Image(), 31, 15), QColor(0, 0, 200));
    EXPECT_EQ(form.ImageList1.Picture(3).Image().convertToFormat(QImage::Format_RGB32),
              empty.convertToFormat(QImage::Format_RGB32));
}

// The icon sits at the item's top-left corner with white see-through; the
// text starts 34 pixels in, on the highlighted background of the selection.
TEST_F(AboutTest, ItemShowsItsIconAndTextOnTheListsBackground)
{
    QImage icon = SolidStrip({QColor(0, 160, 0)}, 32, 16);
    icon.setPixelColor(5, 5, Qt::white);
    MakeSkin("Skin");
    WriteBitmap("Skin/sm_icon.bmp", icon);
    form.FCurrentSkin = "Skin";
    form.FormActivate();
    const QRect item = form.SkinList->visualItemRect(form.SkinList->item(0));
    // The offsets below count on this height, so the test stops if it is wrong.
    ASSERT_EQ(item.height(), TForm2::ItemHeight);
    const QImage shown = form.SkinList->viewport()->grab().toImage();
    // A spot with background only: column 33 lies between the icon's last column, 31, and the
    // text's first, 34, and row 17 is below the icon's last row, 15.
    const QColor highlight = PixelOf(shown, item.left() + 33, item.top() + 17);
    // On a white background the see-through pixel at 5, 5 would look the same as a painted white
    // one.
    EXPECT_NE(highlight, QColor(Qt::white));
    EXPECT_EQ(PixelOf(shown, item.left() + 1, item.top() + 1), QColor(0, 160, 0));
    EXPECT_EQ(PixelOf(shown, item.left() + 31, item.top() + 15), QColor(0, 160, 0));
    EXPECT_EQ(PixelOf(shown, item.left() + 5, item.top() + 5), highlight);
    EXPECT_EQ(PixelOf(shown, item.left() + 1, item.top() + 16), highlight);
    int textPixels = 0;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        // Column 31 is the icon's last: green in rows 0 to 15 and background below them.
        EXPECT_EQ(PixelOf(shown, item.left() + 31, y), y - item.top() < 16 ? QColor(0, 160, 0) : highlight);
        EXPECT_EQ(PixelOf(shown, item.left() + 32, y), highlight);
        EXPECT_EQ(PixelOf(shown, item.left() + 33, y), highlight);
        // Any pixel that differs from the background within these 30 columns counts as text, so
        // the check does not depend on the shapes of the letters.
        for (int x = item.left() + 34; x < item.left() + 64; ++x)
            textPixels += PixelOf(shown, x, y) != highlight;
    }
    EXPECT_GT(textPixels, 0);
}

// The box wired to the mini-game as the program wires it.
class HiddenCodeTest : public AboutTest {
protected:
    HiddenCodeTest()
    {
        // The mini-game is the connection's context, so the connection ends when it is destroyed,
        // which happens before the form goes.
        QObject::connect(&form, &TForm2::HiddenCodeTyped, &hidden, [this] { hidden.setVisible(true); });
    }

    // Keys go to the list, the one control that takes the focus, and the form has to count them
    // from there.
    void Type(const char* text) { QTest::keyClicks(form.SkinList, text); }

    THiddenForm hidden{services};
};

TEST_F(HiddenCodeTest, TheCodeOpensTheMiniGame)
{
    // Nine of the ten letters; the window may open only on the last.
    Type("quiblomar");
    EXPECT_FALSE(hidden.isVisible());
    Type("k");
    EXPECT_TRUE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, WrongLetterInBetweenRestartsTheCount)
{
    // The x discards the four letters counted so far, and "lomark" cannot begin a new count.
    Type("quibxlomark");
    EXPECT_FALSE(hidden.isVisible());
    Type("quiblomark");
    EXPECT_TRUE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, MismatchIsNotRetriedAsTheFirstLetter)
{
    // The second q comes where u is due. It resets the count without starting a new one, so the
    // letters after it fail as well.
    Type("qquiblomark");
    EXPECT_FALSE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, LettersAreComparedExactly)
{
    Type("QUIBLOMARK");
    EXPECT_FALSE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, TypedAgainAfterOpeningOpensAgain)
{
    Type("quiblomark");
    ASSERT_TRUE(hidden.isVisible());
    // Hidden by hand, so only a second complete code can make it visible again.
    hidden.hide();
    Type("quiblomark");
    EXPECT_TRUE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, EscapeHidesTheBoxAndKeepsTheCount)
{
    form.show();
    Type("quib");
    // Four letters come before Escape and six after it; they make ten only if the count outlives
    // the hiding.
    QTest::keyClick(form.SkinList, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    form.show();
    Type("lomark");
    EXPECT_TRUE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, KeysTypedWithoutAFocusedControlCountToo)
{
    // With no control to take the focus, the keys are sent to the form itself.
    form.SkinList->setFocusPolicy(Qt::NoFocus);
    QTest::keyClicks(&form, "quiblomark");
    EXPECT_TRUE(hidden.isVisible());
}

TEST_F(HiddenCodeTest, TypedLettersStillReachTheSkinList)
{
    MakeSkin("alpha");
    MakeSkin("beta");
    form.FormActivate();
    form.show();
    // The list's own keyboard search jumps to the item that begins with b, which works only if the
    // form passes the key on.
    Type("b");
    EXPECT_EQ(form.SelectedSkin(), std::optional<std::string>("beta"));
}

TEST_F(AboutTest, CloseButtonAndCloseBoxHideTheBox)
{
    form.show();
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    form.show();
    // close() returns true when the form accepts the close event, so the close box is not refused.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

}
