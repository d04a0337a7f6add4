/*
 * Plays the mini game through its real window and checks board, labels, painted pixels and
 * messages together. The fixture shows the form, then a test lays a known pattern with SetField,
 * clicks at a computed pixel and reads the result back from the paint box's image. Board changes
 * made by a test reach that image through FormPaint, so a pattern or a resize is followed by it
 * before pixels are read. Pauses and messages go through the services object, which the form goes
 * on using after construction, so a test can exchange ShowMessage right up to the click.
 */
#include "minigame/HiddenForm.h"
#include "minigame/PaintBox.h"
#include "support/TestServices.h"
#include "support/FieldFill.h"

#include <QLabel>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Size = TMiniBoard::FieldSize;

// The centre of a cell's diamond at the design size (cells of 22 pixels).
QPoint CellCentre(int column, int row)
{
    const TPoint origin = TMiniBoard::CellOrigin(column, row, 22);
    return {origin.X + 11, origin.Y + 11};
}

// How a cell value looks on screen: empty white, then green, blue and red.
QColor PaletteColour(int value)
{
    static const std::array<QColor, 4> shown{QColor(255, 255, 255), QColor(0, 128, 0), QColor(0, 0, 255),
                                             QColor(255, 0, 0)};
    // at() throws for a value outside 0 to 3, so a wrong cell value fails the test instead of
    // reading past the table.
    return shown.at(static_cast<std::size_t>(value));
}

class HiddenFormTest : public testing::Test {
protected:
    HiddenFormTest()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Every cell holds the colour its pattern gives; the board and the screen
    // both show the result.
    template <typename Pattern>
    void SetField(Pattern pattern)
    {
        FillField(form.Board(), pattern);
        // FillField is given the board and not the window, so this repaint brings the new cells
        // into the image that PixelAt reads.
        form.FormPaint();
    }

    QColor PixelAt(QPoint point) const { return form.PaintBox1->Image().pixelColor(point); }

    void Click(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        // Sent to the paint box and not to the form, so click positions and PixelAt share one
        // coordinate system.
        QTest::mouseClick(form.PaintBox1, button, {}, point);
    }

    // Declared before the form because members are built in this order and destroyed in reverse:
    // the form receives Services in its constructor and is gone before Services is.
    TTestServices Services;
    std::vector<std::string>& Messages = Services.Messages;
    THiddenForm form{Services};
};

TEST(HiddenFormStart, IsCreatedHiddenWithAThreeColourField)
{
    const TTestServices services;
    THiddenForm form(services);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("HiddenForm"));
    EXPECT_EQ(form.size(), QSize(314, 317));
    EXPECT_EQ(form.Score->text(), QStringLiteral("0"));
    EXPECT_EQ(form.Level->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Score->pos(), QPoint(272, 8));
    EXPECT_EQ(form.Level->pos(), QPoint(272, 24));
    // Counts the cells by value, with index 0 for empty ones. at() throws on a value above 3.
    std::vector<int> seen(4);
    for (int column = 0; column < Size; ++column)
        for (int row = 0; row < Size; ++row)
            ++seen.at(form.Board().Cell(column, row));
    EXPECT_EQ(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(HiddenFormTest, PaintBoxFillsTheWindow)
{
    form.resize(400, 380);
    EXPECT_EQ(form.PaintBox1->geometry(), QRect(0, 0, 400, 380));
}

TEST_F(HiddenFormTest, DiamondsShowTheGreyOutlineAndThePaletteFill)
{
    // Gives the sampled cells the values 0, 1, 3, 3 and 1; for (5, 9) that is (5 + 18) % 4 = 3.
    SetField([](int column, int row) { return (column + 2 * row) % 4; });
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{0, 0}, {13, 0}, {5, 9}, {13, 13}, {1, 0}}) {
        const TPoint origin = TMiniBoard::CellOrigin(column, row, 22);
        const int value = form.Board().Cell(column, row);
        EXPECT_EQ(PixelAt(CellCentre(column, row)), PaletteColour(value)) << column << "," << row;
        // Three pixels below the top corner is already fill; the next two checks take the top and
        // the right corner of the same diamond.
        EXPECT_EQ(PixelAt({origin.X + 11, origin.Y + 3}), PaletteColour(value)) << column << "," << row;
        EXPECT_EQ(PixelAt({origin.X + 11, origin.Y}), QColor(212, 212, 212)) << column << "," << row;
        EXPECT_EQ(PixelAt({origin.X + 22, origin.Y + 11}), QColor(212, 212, 212)) << column << "," << row;
    }
}

TEST_F(HiddenFormTest, AWiderWindowEnlargesTheCells)
{
    SetField([](int, int) { return 2; });
    // The width decides the cell size: 420 / 14 = 30, although a height of 317 would hold 14 cells
    // of 22 at most. The field stands on its corner, so its rightmost diamond is centred at x =
    // 420 - 15 and half the field's height, 7 * 30 = 210, with its top corner 15 pixels higher.
    form.resize(14 * 30, 317);
    form.FormPaint();
    // The right corner of the field lies at 14 cells of 30 pixels.
    EXPECT_EQ(PixelAt({14 * 30 - 15, 7 * 30}), PaletteColour(2));
    EXPECT_EQ(PixelAt({14 * 30 - 15, 7 * 30 - 15}), QColor(212, 212, 212));
}

TEST_F(HiddenFormTest, ANarrowerWindowLeavesNoOldDiamondsBeyondTheField)
{
    SetField([](int, int) { return 2; });
    // Proves that the old field did cover this pixel; otherwise the background check below could
    // pass with nothing erased.
    ASSERT_EQ(PixelAt({100, 250}), PaletteColour(2));
    form.resize(200, 317);
    form.FormPaint();
    // Cells of 14 pixels: the field ends at row 196, the old one reached 308.
    EXPECT_EQ(PixelAt({100, 250}), form.PaintBox1->palette().color(QPalette::Window));
    const TPoint origin = TMiniBoard::CellOrigin(6, 6, 14);
    EXPECT_EQ(PixelAt({origin.X + 7, origin.Y + 7}), PaletteColour(2));
}

class AnyButton : public HiddenFormTest, public testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(AnyButton, PlaysAndShowsTheScore)
{
    // One pair of colour 1 lies under columns 0 and 1 of a chess board of 2 and 3. Both columns
    // fall by one row, which makes column 1 match column 2, so moves remain and the game does not
    // end here.
    SetField([](int column, int row) { return column < 2 && row == 13 ? 1 : 2 + (column + row) % 2; });
    Click(CellCentre(0, 13), GetParam());
    EXPECT_EQ(form.Board().Removed(), 2);
    EXPECT_EQ(form.Score->text(), QStringLiteral("1"));
    // The bricks above the pair fell, then row 0 slid into the gap they left.
    EXPECT_EQ(PixelAt(CellCentre(12, 0)), PaletteColour(0));
    EXPECT_EQ(PixelAt(CellCentre(13, 0)), PaletteColour(0));
    EXPECT_EQ(PixelAt(CellCentre(0, 0)), PaletteColour(form.Board().Cell(0, 0)));
    // A frame's wait through the services after the fall and each of the two slides.
    EXPECT_EQ(Services.Pauses, (std::vector<int>{16, 16, 16}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, AnyButton, testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

TEST_F(HiddenFormTest, ClearedFieldShowsNextLevelOverTheNewField)
{
    SetField([](int, int) { return 3; });
    // Gets one entry per message, taken while the message is up, so comparing with {true} checks
    // the state at that moment and that there was a single message.
    std::vector<bool> newFieldShown;
    // Replaces the handler that records messages, so it has to store the text itself for the check
    // on Messages.
    Services.ShowMessage = [&](const std::string& text) {
        Messages.push_back(text);
        // The new field is already dealt and painted at this point, while Level still reads 1; it
        // turns to 2 after the handler returns.
        newFieldShown.push_back(form.Board().Removed() == 0
                                && PixelAt(CellCentre(4, 4)) == PaletteColour(form.Board().Cell(4, 4))
                                && form.Level->text() == QStringLiteral("1"));
    };
    Click(CellCentre(4, 4));
    EXPECT_EQ(Messages, std::vector<std::string>{"Next Level!"});
    EXPECT_EQ(newFieldShown, std::vector<bool>{true});
    EXPECT_EQ(form.Level->text(), QStringLiteral("2"));
    // All 196 bricks go as one group, which scores (196 - 1) squared = 38025, just as a pair
    // scores (2 - 1) squared = 1.
    EXPECT_EQ(form.Score->text(), QStringLiteral("38025"));
    EXPECT_EQ(form.Board().Score(), 195 * 195);
}

TEST_F(HiddenFormTest, FieldWithoutPairsEndsAtTheNextClickWherEverItHits)
{
    SetField([](int column, int row) { return 1 + (column + row) % 2; });
    std::vector<bool> oldFieldShown;
    Services.ShowMessage = [&](const std::string& text) {
        Messages.push_back(text);
        oldFieldShown.push_back(PixelAt(CellCentre(0, 0)) == PaletteColour(1)
                                && PixelAt(CellCentre(1, 0)) == PaletteColour(2));
    };
    // A point outside the field: its centre is (154, 154) and its points are at most 154 away,
    // counted as dx + dy, but here that is 152 + 152 = 304.
    Click({2, 2});
    EXPECT_EQ(Messages, std::vector<std::string>{"Game Over! Score: 0"});
    EXPECT_EQ(oldFieldShown, std::vector<bool>{true});
    EXPECT_EQ(form.Board().Removed(), 0);
    EXPECT_EQ(PixelAt(CellCentre(7, 7)), PaletteColour(form.Board().Cell(7, 7)));
}

TEST_F(HiddenFormTest, GameOverTellsTheScoreAndStartsAgainAtLevelOne)
{
    SetField([](int, int) { return 3; });
    Click(CellCentre(0, 0));
    ASSERT_EQ(form.Level->text(), QStringLiteral("2"));
    // Exchanges the cells but keeps score and level. The pair at (12, 0) and (13, 0) has nothing
    // above it to fall and nothing beyond it to slide, so its removal leaves a chess board without
    // moves, and this one click ends the game with 38025 + 1.
    SetField([](int column, int row) { return row == 0 && column > 11 ? 3 : 1 + (column + row) % 2; });
    Click(CellCentre(13, 0));
    EXPECT_EQ(Messages, (std::vector<std::string>{"Next Level!", "Game Over! Score: 38026"}));
    EXPECT_EQ(form.Score->text(), QStringLiteral("0"));
    EXPECT_EQ(form.Level->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Board().Score(), 0);
}

TEST_F(HiddenFormTest, ClosingOnlyHidesAndKeepsTheGame)
{
    SetField([](int column, int row) { return column < 2 && row == 13 ? 1 : 2 + (column + row) % 2; });
    Click(CellCentre(0, 13));
    form.close();
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_EQ(form.Score->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Board().Score(), 1);
}

}
