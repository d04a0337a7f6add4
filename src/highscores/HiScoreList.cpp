/*
 * Fills the list box with the four tables as text lines and draws them in columns under the
 * header. A row is stored as comma text, which the drawing splits again; a line without a comma is
 * a heading. The tables shown are those read last, so ReadTables must run first for the same
 * colour count.
 */
#include "highscores/HiScore.h"

#include "highscores/HeaderControl.h"
#include "highscores/ServerAddress.h"
#include "platform/AnsiText.h"
#include "platform/UrlLink.h"
#include "rules/CommaText.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstdio>
#include <string>

namespace {

// The list is owner-drawn: every line goes through ListBox1DrawItem.
class LineDrawer : public QStyledItemDelegate {
public:
    // The form is the parent and deletes the drawer, since a view does not take ownership of its
    // delegate.
    explicit LineDrawer(TForm3& form) : QStyledItemDelegate(&form), FForm(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        FForm.ListBox1DrawItem(*painter, index.row(), option);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 16};
    }

private:
    TForm3& FForm;
};

// A doubled quote keeps a name with quotes one field of the comma text.
std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char character : name) {
        quoted += character;
        if (character == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::string RowText(int position, const THighScoreEntry& row)
{
    char levelScoreDate[48];
    // Level 2 and score 350 give ,2,350 and then the quoted date; the size passed cuts an overlong
    // text instead of overrunning the buffer.
    std::snprintf(levelScoreDate, sizeof levelScoreDate, ",%d,%d,\"%04d-%02d-%02d\"", row.Level, row.Score,
                  row.Year, row.Month, row.Day);
    return std::to_string(position) + "," + QuotedName(FieldText(row.Name)) + levelScoreDate;
}

void DrawText(QPainter& canvas, int x, int y, const std::string& text)
{
    // The empty rectangle only fixes the top left corner; without TextDontClip it would clip the
    // text away.
    canvas.drawText(QRect(x, y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                    FromAnsi(text));
}

}

void TForm3::InstallLineDrawer()
{
    ListBox1->setItemDelegate(new LineDrawer(*this));
}

void TForm3::ShowTables(int colourCount)
{
    // Counts 3 to 10 are items 0 to 7, so 5 selects item 2; other counts clear the selection.
    ComboBox1->setCurrentIndex(colourCount >= 3 && colourCount <= 10 ? colourCount - 3 : -1);
    ViewHighscore->SetUrl(ServerPrefix() + std::to_string(colourCount));
    ListBox1->clear();
    const THighScoreTables& tables = FTables;
    ListBox1->addItem(QStringLiteral("Highscores"));
    AddRows(tables.Total);
    ListBox1->addItem(QStringLiteral("Level 1 Top Scores"));
    AddRows(tables.Level1);
    ListBox1->addItem(QStringLiteral("Level 2 Top Scores"));
    AddRows(tables.Level2);
    ListBox1->addItem(QStringLiteral("Level 3 Top Scores"));
    AddRows(tables.Level3);
}

void TForm3::AddRows(std::span<const THighScoreEntry> table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        ListBox1->addItem(FromAnsi(RowText(static_cast<int>(i) + 1, table[i])));
}

void TForm3::ListBox1DrawItem(QPainter& canvas, int index, const QStyleOptionViewItem& item)
{
    const bool selected = item.state & QStyle::State_Selected;
    const QRect& rect = item.rect;
    canvas.save();
    canvas.fillRect(rect, item.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    canvas.setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QFont lineFont = ListBox1->font();
    const std::string text = ToAnsi(ListBox1->item(index)->text());
    // RowText puts commas into every row, so a heading must be worded without one.
    const bool isRow = text.find(',') != std::string::npos;
    lineFont.setBold(!isRow);
    canvas.setFont(lineFont);
    if (!isRow) {
        DrawText(canvas, rect.left(), rect.top(), text);
    } else {
        const CommaText fields(text);
        // Position, name, level, score and date each start at the left edge of their header
        // section, so a dragged edge moves the column at the next repaint.
        for (int field = 0; field < fields.Count() && field < 5; ++field)
            DrawText(canvas, rect.left() + HeaderControl1->SectionLeft(field), rect.top(), fields.Item(field));
    }
    canvas.restore();
}
