/*
 * Replays a fixed script of presses on a TGame and a TMiniGame that share one random source and
 * one animation player, and compares the resulting text with a recorded file line by line. The
 * canvas and both views turn each call they record into a text token and feed it to one shared
 * stream, which keeps only a running hash and a count. After each step the script writes scores,
 * levels, both fields and the stream's state to the transcript, then resets the stream. A changed
 * line therefore points at the first step whose deal, drawing or score differs.
 */
#include "rules/TGame.h"
#include "rules/TMiniGame.h"
#include "support/AnimationPlayers.h"
#include "support/FieldFill.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// Two seeded games of both boards, played by fixed rules of which cell to
// press, against what the build before the animations' clock dealt and drew
// for the same seeds (SeededGame.txt): every field, score and level, and a
// hash of every drawing call, pause, sound, caption, note and message in order.
namespace {

// One stream for the canvases, the pauses and the views, hashed.
struct TStream {
    // Line assigns a fresh TStream after each step, which brings this start value back, so the
    // hash of one step does not depend on the steps before it.
    std::uint64_t Hash = 1469598103934665603ull;
    int Count = 0;
    void Add(const std::string& token)
    {
        // The semicolon closes each token, so that "ab" then "c" hashes differently from "a" then
        // "bc".
        for (const char c : token + ";") {
            // Through unsigned char a byte above 127 changes only the low eight bits; a signed
            // char would be sign-extended over the whole word.
            Hash ^= static_cast<unsigned char>(c);
            // Unsigned multiplication wraps modulo 2^64, which is defined behaviour. Multiplying
            // after each byte makes the result depend on the order of the bytes, and so on the
            // order of the calls.
            Hash *= 1099511628211ull;
        }
        ++Count;
    }
};

std::string Rect(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + ","
        + std::to_string(r.Bottom);
}

class TenPixelBricks : public IImageList {
public:
    // MainPress counts on ten-pixel bricks when it turns a cell into a point.
    int Width() const override { return 10; }
    int Height() const override { return 10; }
    int Count() const override { return 11; }
};

class StreamCanvas : public ICanvas {
public:
    explicit StreamCanvas(TStream& stream) : FStream(stream) {}
    // The bitmap itself leaves no trace in the token; only the two rectangles count.
    void CopyRect(const TRect& d, const IBitmap&, const TRect& s) override
    {
        FStream.Add("copy " + Rect(d) + " " + Rect(s));
    }
    void DrawImage(const IImageList&, int index, int x, int y) override
    {
        FStream.Add("image " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void FillRect(const TRect& rect, TColor colour) override
    {
        FStream.Add("fill " + Rect(rect) + " " + std::to_string(colour));
    }
    // Not recorded, so the number and place of flushes can change without changing the transcript.
    void Flush() override {}

private:
    TStream& FStream;
};

class StreamView : public IGameView {
public:
    explicit StreamView(TStream& stream) : FStream(stream) {}
    // Play and MainClear write this directly before they call the game, so that a deal during that
    // call already finds the new count.
    int Colours = 5;
    int ColourCount() const override { return Colours; }
    void PlaySound(TGameSound sound) override { FStream.Add("sound " + std::to_string(sound)); }
    void SetCaption(TNumberLabel label, const std::string& caption) override
    {
        FStream.Add("caption " + std::to_string(label) + " " + caption);
    }
    void DrawNumberLabel(TNumberLabel label) override { FStream.Add("label " + std::to_string(label)); }
    void ShowNote(const std::string& message, bool gameOver) override
    {
        FStream.Add("note " + message + (gameOver ? " over" : ""));
    }
    void ApplyLevelActions(std::int32_t level) override { FStream.Add("actions " + std::to_string(level)); }
    void CheckHighScore(const TGameResult& r, std::int32_t level, int colourCount) override
    {
        FStream.Add("result " + std::to_string(r.Total) + " " + std::to_string(r.Level1) + " "
                    + std::to_string(r.Level2) + " " + std::to_string(r.Level3) + " " + std::to_string(level)
                    + " " + std::to_string(colourCount));
    }

private:
    TStream& FStream;
};

class StreamMiniView : public IMiniGameView, public IPaintBox, public IPenCanvas {
public:
    explicit StreamMiniView(TStream& stream) : FStream(stream) {}
    IPaintBox& PaintBox() override { return *this; }
    void ShowScore(const std::string& caption) override { FStream.Add("mini score " + caption); }
    void ShowLevel(const std::string& caption) override { FStream.Add("mini level " + caption); }
    void ShowMessage(const std::string& text) override { FStream.Add("mini message " + text); }
    int Width() const override { return 314; }
    IPenCanvas& Canvas() override { return *this; }
    void SetPen(TColor colour, int width) override
    {
        FStream.Add("pen " + std::to_string(colour) + " " + std::to_string(width));
    }
    void SetBrush(TColor colour) override { FStream.Add("brush " + std::to_string(colour)); }
    void Polygon(const std::vector<TPoint>& points) override
    {
        std::string token = "polygon";
        for (const TPoint& p : points)
            token += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
        FStream.Add(token);
    }
    void Flush() override {}

private:
    TStream& FStream;
};

class TSeededGames {
public:
    // One source serves both boards, so a deal on one shifts the numbers the other gets next.
    // Moving a single press in the script changes the fields that follow on both.
    explicit TSeededGames(unsigned seed) : FRandom(seed)
    {
        // Pauses go into the same stream as the drawing calls, so a pause that moves to the other
        // side of a drawing changes the hash. The lambda holds this, so the object must stay where
        // it was built.
        FPlayer.OnPause = [this](int milliseconds) { FStream.Add("pause " + std::to_string(milliseconds)); };
        // A board without brick pictures ignores clicks, so this has to come before the first
        // press.
        FGame.Board().SetGraphics(nullptr, &FBricks, 0, 0, 0, 0);
        FTranscript << "seed " << seed << "\n";
    }

    // Runs the whole script once: a first game with some mini presses between, a new game with
    // more colours, a run of cleared fields, then both boards played on until they end or reach
    // their limit.
    std::string Play()
    {
        FGame.StartFirstGame();
        FMini.Start();
        Line("start");
        int press = 0;
        // A mini press follows each fourth main press, at 3, 7, 11 and so on up to 23, unless the
        // main game ends earlier.
        for (; press < 24 && !FGame.IsGameOver(); ++press) {
            MainPress(press);
            if (press % 4 == 3)
                MiniPress(press);
        }
        FView.Colours = 10;
        FGame.NewGame();
        Line("new game");
        // The colour count runs from 3 to 10 and then from 3 to 6 over the twelve clears; the mini
        // field is cleared after clears 2, 5, 8 and 11.
        for (int clear = 0; clear < 12; ++clear) {
            MainClear(3 + clear % 8);
            if (clear % 3 == 2)
                MiniClear();
        }
        // The press number carries on from the first loop, so the search does not go back to the
        // same start cells. The bound of 400 ends the loop even if the game does not.
        while (!FGame.IsGameOver() && press < 400)
            MainPress(press++);
        for (int k = 0; k < 120; ++k) {
            const int before = FMini.Board().Score();
            MiniPress(k);
            // A lost mini game starts again at once with score 0, so a fall from a positive score
            // to 0 is the sign that it ended.
            if (FMini.Board().Score() == 0 && before > 0)
                break;
        }
        return FTranscript.str();
    }

private:
    // Gives one character per cell, column by column from the top. Colour 10 comes out as ':', the
    // character after '9', so the text keeps one place per cell.
    std::string MainField() const
    {
        std::string field;
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row)
                field += static_cast<char>('0' + FGame.Board().Cell(column, row));
        return field;
    }

    std::string MiniField()
    {
        std::string field;
        for (int column = 0; column < TMiniBoard::FieldSize; ++column)
            for (int row = 0; row < TMiniBoard::FieldSize; ++row)
                field += static_cast<char>('0' + FMini.Board().Cell(column, row));
        return field;
    }

    // Closes one step: it must run after the press has played out, so that the step's drawing
    // calls and pauses are in the stream it prints.
    void Line(const std::string& step)
    {
        const TBoard& board = FGame.Board();
        // Sixteen hexadecimal digits and the terminating NUL.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(FStream.Hash));
        FTranscript << step << " main " << board.Score() << " " << board.LastScore() << " " << board.Removed()
                    << " level " << FGame.Level() << " mini " << FMini.Board().Score() << " "
                    << FMini.Board().Removed() << " level " << FMini.Level() << " stream " << FStream.Count << " "
                    << hash << "\nfield " << MainField() << "\nmini " << MiniField() << "\n";
        // Assigned in place, so the references that the canvas and the views hold to this stream
        // stay valid.
        FStream = {};
    }

    // Tells whether a press here would remove something: the cell holds a brick and one of its
    // four neighbours has the same colour. The edge checks come first in each pair, so no index
    // leaves the field.
    bool MainGroup(int column, int row) const
    {
        const TBoard& board = FGame.Board();
        const int colour = board.Cell(column, row);
        return colour != 0
            && ((column > 0 && board.Cell(column - 1, row) == colour)
                || (row > 0 && board.Cell(column, row - 1) == colour)
                || (column + 1 < TBoard::FieldColumns && board.Cell(column + 1, row) == colour)
                || (row + 1 < TBoard::FieldRows && board.Cell(column, row + 1) == colour));
    }

    bool MiniGroup(int column, int row)
    {
        TMiniBoard& board = FMini.Board();
        const int colour = board.Cell(column, row);
        return colour != 0
            && ((column > 0 && board.Cell(column - 1, row) == colour)
                || (row > 0 && board.Cell(column, row - 1) == colour) || board.Cell(column + 1, row) == colour
                || board.Cell(column, row + 1) == colour);
    }

    // The k-th press: the first group from a cell that moves on with k.
    void MainPress(int k)
    {
        // Tries each cell once, wrapping round at the end. For k = 6 the search starts at 318 %
        // 280 = 38, which with 14 rows is column 2, row 10.
        for (int i = 0; i < TBoard::FieldCells; ++i) {
            const int cell = (k * 53 + i) % TBoard::FieldCells;
            const int column = cell / TBoard::FieldRows, row = cell % TBoard::FieldRows;
            if (MainGroup(column, row)) {
                FGame.FieldPress(column * 10 + 5, row * 10 + 5);
                Line("press " + std::to_string(column) + "," + std::to_string(row));
                return;
            }
        }
        // With no group left the bottom left cell is pressed all the same, so the game still gets
        // a click and the transcript its line.
        FGame.FieldPress(5, 135);
        Line("press 0,13");
    }

    void MainClear(int colours)
    {
        FView.Colours = colours;
        // A field of one colour is a single group, so the press on cell 4,4 that follows removes
        // all of it.
        FillField(FGame.Board(), AllOf(1));
        FGame.FieldPress(45, 45);
        Line("clear " + std::to_string(colours));
    }

    void MiniClick(int column, int row)
    {
        // Half of the 22-pixel cell size is added to the corner, which puts the click in the
        // middle of the cell.
        const TPoint origin = TMiniBoard::CellOrigin(column, row, 22);
        FMini.Press(origin.X + 11, origin.Y + 11);
    }

    void MiniPress(int k)
    {
        for (int i = 0; i < TMiniBoard::FieldCells; ++i) {
            // The same search with another stride: for k = 7 it starts at 217 % 196 = 21, which is
            // column 1, row 7.
            const int cell = (k * 31 + i) % TMiniBoard::FieldCells;
            const int column = cell / TMiniBoard::FieldSize, row = cell % TMiniBoard::FieldSize;
            if (MiniGroup(column, row)) {
                MiniClick(column, row);
                Line("mini press " + std::to_string(column) + "," + std::to_string(row));
                return;
            }
        }
        // The click matters though it removes nothing: the mini game tests for its end after a
        // click, and the last loop of Play waits for that end.
        MiniClick(6, 6);
        Line("mini press 6,6");
    }

    void MiniClear()
    {
        FillField(FMini.Board(), AllOf(2));
        MiniClick(4, 4);
        Line("mini clear");
    }

    // Members are built in this order: the stream, the player, the pictures and the random source
    // must exist before the views and games that take references to them.
    TStream FStream;
    std::ostringstream FTranscript;
    TRandomSource FRandom;
    // Plays an animation to its end within the press, so Line finds all its drawing in the stream.
    TPlayAtOnce FPlayer;
    TenPixelBricks FBricks;
    StreamCanvas FCanvas{FStream};
    StreamView FView{FStream};
    StreamMiniView FMiniView{FStream};
    TGame FGame{FView, FCanvas, FPlayer, FRandom};
    TMiniGame FMini{FMiniView, FPlayer, FRandom};
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SeededGames, DealDrawAndScoreAsTheyAlwaysDid)
{
    // The folder macro must expand to a string literal, since it is joined to the path at compile
    // time.
    std::ifstream file(BLOKKARI_SOURCE_DIR "/tests/rules/SeededGame.txt");
    ASSERT_TRUE(file) << "the recorded games";
    std::stringstream recorded;
    recorded << file.rdbuf();
    const std::vector<std::string> expected = Lines(recorded.str());
    // Each object has its own stream and random source, so it does not matter which operand the
    // compiler evaluates first; the text of the first seed still comes first, as the file needs.
    const std::vector<std::string> played = Lines(TSeededGames(20240609).Play() + TSeededGames(7).Play());
    // Checked before the loop, which indexes both lists by the size of the expected one.
    ASSERT_EQ(played.size(), expected.size());
    // Stops at the first difference, because a changed deal would carry into the steps after it.
    // The number in the message counts from one, like a line of the recorded file.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(played[i], expected[i]) << "line " << i + 1;
}

}
