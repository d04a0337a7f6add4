#pragma once

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStringList>

// A header control: a row of captioned sections whose edges the player drags.
// The form resource gives the captions and widths.
class HeaderControl : public QHeaderView {
    Q_OBJECT
    Q_PROPERTY(QStringList sectionTexts READ SectionTexts WRITE setSectionTexts)
    Q_PROPERTY(QStringList sectionWidths READ SectionWidths WRITE setSectionWidths)
public:
    explicit HeaderControl(QWidget* parent = nullptr);

    QStringList SectionTexts() const;
    void setSectionTexts(const QStringList& texts);
    QStringList SectionWidths() const;
    void setSectionWidths(const QStringList& widths);

    // The left edge of section index: the widths of the sections before it.
    int SectionLeft(int index) const;

private:
    QStandardItemModel FSections;
};
