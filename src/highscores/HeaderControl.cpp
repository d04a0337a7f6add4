/*
 * Keeps the captions in an item model the header owns and the widths in the header view itself.
 * The captions must be set first, because they create the sections that the widths then go to.
 */
#include "highscores/HeaderControl.h"

HeaderControl::HeaderControl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setModel(&FSections);
    setSectionsClickable(true);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(0);
    setAttribute(Qt::WA_Hover);
}

QStringList HeaderControl::SectionTexts() const
{
    QStringList texts;
    for (int i = 0; i < FSections.columnCount(); ++i)
        texts << FSections.headerData(i, Qt::Horizontal).toString();
    return texts;
}

void HeaderControl::setSectionTexts(const QStringList& texts)
{
    FSections.setColumnCount(static_cast<int>(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        FSections.setHeaderData(i, Qt::Horizontal, texts[i]);
}

QStringList HeaderControl::SectionWidths() const
{
    QStringList widths;
    for (int i = 0; i < count(); ++i)
        widths << QString::number(sectionSize(i));
    return widths;
}

void HeaderControl::setSectionWidths(const QStringList& widths)
{
    // Widths beyond the existing sections are dropped; with too few, the remaining sections keep
    // theirs.
    for (int i = 0; i < widths.size() && i < count(); ++i)
        resizeSection(i, widths[i].toInt());
}

int HeaderControl::SectionLeft(int index) const
{
    int left = 0;
    // Widths 30, 120 and 50 put section 2 at 150; an index past the end gives 200.
    for (int i = 0; i < index && i < count(); ++i)
        left += sectionSize(i);
    return left;
}
